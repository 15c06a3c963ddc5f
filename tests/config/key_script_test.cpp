/*
 * Feeds small key scripts to parse_key_script and compares the events or the error message that
 * come back. Key names are resolved through fake_key, handed in as the last argument, so the
 * expected codes depend on no real machine's keyboard. Scripts meant to parse are checked for an
 * empty error before their events are looked at.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "config/key_script.h"

namespace vexo {
namespace {

// Gives -1 for a name it does not know, which the parser reports as an unknown key or as a
// character no key types.
int fake_key(std::string_view name) {
    if (name == "a") return 9;
    if (name == "1") return 44;
    if (name == "space") return 30;
    if (name == "return") return 40;
    if (name == "shift") return 256;
    if (name == "+") return 39;
    return -1;
}

using ev = scripted_event;
using event_list = std::vector<std::pair<ev::kind_type, int>>;

// Leaves out the typed string, so text events need checks of their own.
event_list events_of(const key_script_result& r) {
    event_list out;
    for (const scripted_event& e : r.events) out.emplace_back(e.kind, e.value);
    return out;
}

TEST(KeyScript, TypesEachKeyDownForTheGapThenUp) {
    const auto r = parse_key_script("a {return}", 2, fake_key);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(events_of(r), (event_list{{ev::press, 9},
                                        {ev::wait, 2},
                                        {ev::release, 9},
                                        {ev::press, 30},
                                        {ev::wait, 2},
                                        {ev::release, 30},
                                        {ev::press, 40},
                                        {ev::wait, 2},
                                        {ev::release, 40}}));
}

TEST(KeyScript, HoldsWaitsAndIgnoresLineBreaks) {
    // The A is looked up as "a" and brings no shift with it; {+shift} and {-shift} do the holding.
    // A gap of 0 puts no wait between press and release, and {+} alone is the plus key.
    const auto r = parse_key_script("{+shift}A{-shift}\n{WAIT 5}{+}", 0, fake_key);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(events_of(r), (event_list{{ev::press, 256},
                                        {ev::press, 9},
                                        {ev::release, 9},
                                        {ev::release, 256},
                                        {ev::wait, 5},
                                        {ev::press, 39},
                                        {ev::release, 39}}));
}

// {text "..."}: one event for the typer, its escapes read, braces and blanks inside it kept.
TEST(KeyScript, TextGoesToTheTyperWhole) {
    // The a makes events 0 to 2, the two texts 3 and 4, and the 1 makes 5 to 7, hence 8. In a
    // text, \n arrives as a carriage return and \t as a blank. fake_key has no S or h, so its -1
    // does not refuse a text's characters.
    const auto r =
        parse_key_script("a{text \"Say \\\"{hi}\\\" \\\\o/\\n\\tx\ny\"}{ TEXT\"\" }1", 2, fake_key);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.events.size(), 8u);
    EXPECT_EQ(r.events[3].kind, ev::text);
    EXPECT_EQ(r.events[3].typed, "Say \"{hi}\" \\o/\r xy") << "a line break in the script is no text";
    EXPECT_EQ(r.events[3].value, 2) << "the gap of its keys";
    EXPECT_EQ(r.events[4].kind, ev::text);
    EXPECT_EQ(r.events[4].typed, "");
    EXPECT_EQ(r.events[5].kind, ev::press);
    EXPECT_EQ(r.events[5].value, 44);
}

TEST(KeyScript, RefusesMalformedScriptsNamingThePosition) {
    // Positions count bytes from 1. A text that is not closed is reported at its opening brace, a
    // bad character inside it at its own byte: in the caf case the quote is byte 7 and c, a, f are
    // 8 to 10, so 0xC3 is 11.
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
        {"{text \"ab", "key script, character 1: {text \"...\"} without its closing quote"},
        {"{text \"ab\\\"}", "key script, character 1: {text \"...\"} without its closing quote"},
        {"{text \"ab\" x}", "key script, character 1: {text \"...\"} without \"}\" after the quote"},
        {"a{text \"a\\qb\"}", "key script, character 10: {text} knows the escapes \\\" \\\\ \\n and \\t"},
        {"{text \"a`\"}", "key script, character 9: no key types \"`\""},
        {"{text \"caf\xC3\xA9\"}", "key script, character 11: no key types 0xC3"},
        {"{text \"\x01\"}", "key script, character 8: no key types 0x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto r = parse_key_script(c.script, 3, fake_key);
        EXPECT_EQ(r.error, c.error);
    }
}

} // namespace
} // namespace vexo
