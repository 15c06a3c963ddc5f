/*
 * Checks that parse_key_script turns typed characters and names in braces into a list of press,
 * wait and release events, or into an error message. The key values come from fake_key, so the
 * expected numbers depend on its small table alone.
 */
#include <gtest/gtest.h>

#include "app/key_script.h"

namespace vexo {
namespace {

int fake_key(std::string_view name) {
    if (name == "a") return 9;
    if (name == "1") return 44;
    // A blank in a script is looked up under this name, not as the character itself.
    if (name == "space") return 30;
    if (name == "return") return 40;
    if (name == "shift") return 256;
    if (name == "+") return 39;
    return -1;
}

using ev = scripted_event;

TEST(KeyScript, TypesEachKeyDownForTheGapThenUp) {
    const auto r = parse_key_script("a {return}", 2, fake_key);
    ASSERT_EQ(r.error, "");
    const std::vector<std::pair<ev::kind_type, int>> want = {
        {ev::press, 9},  {ev::wait, 2}, {ev::release, 9},  {ev::press, 30},
        {ev::wait, 2},   {ev::release, 30}, {ev::press, 40}, {ev::wait, 2}, {ev::release, 40}};
    // ASSERT ends the test when the lengths differ, so the loop cannot index past the end of
    // r.events.
    ASSERT_EQ(r.events.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(r.events[i].kind, want[i].first) << i;
        EXPECT_EQ(r.events[i].value, want[i].second) << i;
    }
}

TEST(KeyScript, HoldsWaitsAndIgnoresLineBreaks) {
    // With a gap of 0 no wait stands between press and release. Capitals find the lower-case
    // names, and a + alone in braces is the key itself, not the start of a hold.
    const auto r = parse_key_script("{+shift}A{-shift}\n{WAIT 5}{+}", 0, fake_key);
    ASSERT_EQ(r.error, "");
    const std::vector<std::pair<ev::kind_type, int>> want = {{ev::press, 256}, {ev::press, 9},
                                                             {ev::release, 9}, {ev::release, 256},
                                                             {ev::wait, 5},    {ev::press, 39},
                                                             {ev::release, 39}};
    ASSERT_EQ(r.events.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(r.events[i].kind, want[i].first) << i;
        EXPECT_EQ(r.events[i].value, want[i].second) << i;
    }
}

TEST(KeyScript, RefusesMalformedScriptsNamingThePosition) {
    struct bad_case {
        const char* script;
        const char* error;
    } cases[] = {
        {"a{return", "key script, character 2: \"{\" without \"}\""},
        {"aa}", "key script, character 3: \"}\" without \"{\""},
        {"{nosuch}", "key script, character 1: unknown key {nosuch}"},
        {"a{wait x}", "key script, character 2: {wait N} needs a number of frames"},
        {"{wait -3}", "key script, character 1: {wait N} needs a number of frames"},
        {"a#", "key script, character 2: no key types \"#\""},
    };
    // Positions count from 1 and a bad item in braces is reported at its opening brace, so a{wait
    // x} fails at character 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto r = parse_key_script(c.script, 3, fake_key);
        EXPECT_EQ(r.error, c.error);
    }
}

} // namespace
} // namespace vexo
