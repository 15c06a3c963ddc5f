// The "FILE:" prompt and its browser, typed at as a user would.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/model.h"
#include "frontends/sdl/input.h"
#include "base/keys.h"
#include "support/drive.h"
#include "tools/file_chooser.h"
#include "tools_fixture.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

using rows = std::vector<std::string>;

class Chooser : public ToolsFixture {
  protected:
    // The path after choosing, or "(cancelled)".
    std::string chosen(const std::string& keys, const std::string& start = "") {
        type(keys);
        char path[tool_path_size] = {};
        std::strncpy(path, start.c_str(), tool_path_limit);
        if (choose_file(m, path)) return path;
        EXPECT_STREQ(path, start.c_str()) << "a cancelled choice leaves the path alone";
        return "(cancelled)";
    }
    void make_tree() {
        write_file("b.txt", "");
        write_file("A.TXT", "");
        write_file("sub/inner.txt", "");
        std::filesystem::create_directory("Zed");
    }
    static std::string list_of(const std::vector<std::string>& names) {
        std::string list;
        for (const auto& name : names) {
            list.append(name);
            list.push_back('\0');
        }
        list.push_back('\0');
        return list;
    }
};

TEST_F(Chooser, TypedNames) {
    struct test_case {
        const char* keys;
        const char* start;
        const char* path;
        bool caps = false; // caps lock on as the typing begins
    } cases[] = {
        {"out.hex{return}", "", "out.hex"},
        {"{return}", "", ""},
        {"{backspace}d{return}", "abc", "abd"},
        {"{off}", "abc", "(cancelled)"},
        {"x{on}", "", "(cancelled)"},
        {"{backspace}", "", "(cancelled)"},
        // Letters as on a PC keyboard: SHIFT gives capitals, caps lock changes nothing; the other
        // keys type what SHIFT gives them.
        {"a{+shift}b{-shift}{capslock}c{+shift}d{-shift}{capslock}e{return}", "", "aBcDe"},
        {"a{+shift};,{-shift}/1{return}", "", "a:?/1"},
        {"../t1.txt{return}", "", "../t1.txt", true},
        {"{+shift}r{-shift}eadme{return}", "", "Readme", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        reset_keys();
        m.memory[caps_flags_address] = c.caps ? caps_lock_bit : 0;
        EXPECT_EQ(chosen(c.keys, c.start), c.path);
    }
}

TEST_F(Chooser, BrowserListsAndPicks) {
    make_tree();
    // ../ sub/ Zed/ A.TXT b.txt: the fourth row is A.TXT.
    EXPECT_EQ(chosen("{tab}{down}{down}{down}{return}"), "A.TXT");
    reset_keys();
    EXPECT_EQ(chosen("{tab}{down}{return}{down}{space}"), "sub/inner.txt") << "into sub/, past its ../";
    reset_keys();
    EXPECT_EQ(chosen("{tab}{down}{return}{return}{down}{down}{down}{down}{return}"), "b.txt")
        << "sub/ and back up";
    reset_keys();
    EXPECT_EQ(chosen("{tab}{cls}"), "(cancelled)");
    reset_keys();
    EXPECT_EQ(chosen("{tab}{off}", "x"), "(cancelled)");
    reset_keys();
    EXPECT_EQ(chosen("{tab}{tab}{backspace}b.txt{return}", "s"), "b.txt") << "TAB goes back to the prompt";
}

TEST_F(Chooser, BrowserScreen) {
    make_tree();
    type("{down}{down}{down}{return}");
    char text[tool_path_size] = "";
    EXPECT_EQ(browse_dir(m, text), key_return);
    EXPECT_STREQ(text, "A.TXT");
    EXPECT_EQ(screen(), (rows{" ../", " sub/", " Zed/",
                              "\x13"
                              "A.TXT",
                              " b.txt", ""}));
}

TEST_F(Chooser, TypedPrefixSelectsEntriesAndTheChoiceReplacesIt) {
    write_file("maps/inner.txt", "");
    write_file("main.cpp", "");
    write_file("other.txt", "");
    EXPECT_EQ(chosen("ma{tab}{return}{down}{return}"), "maps/inner.txt");
    reset_keys();
    EXPECT_EQ(chosen("ma{tab}{down}{return}"), "main.cpp");
}

TEST_F(Chooser, AnUnlistableDirectoryReturnsToThePrompt) {
    EXPECT_EQ(chosen("nodir/{tab}x{return}"), "nodir/x");
    reset_keys();
    EXPECT_EQ(chosen("{tab}zz{return}", "nothing-matches"), "nothing-matcheszz");
}

TEST_F(Chooser, PathsNeverOutgrowTheWorkingText) {
    // A 200-character directory inside which a 100-character one would pass the 259 limit.
    const std::string outer(200, 'o');
    const std::string inner(100, 'i');
    std::filesystem::create_directories(outer + "/" + inner);
    EXPECT_EQ(chosen("{tab}{down}{return}{off}", outer + "/"), "(cancelled)");
    reset_keys();
    write_file(outer + "/" + std::string(70, 'f'), "");
    EXPECT_EQ(chosen("{tab}{down}{down}{return}{off}", outer + "/"), "(cancelled)")
        << "the file is refused too";
    reset_keys();

    // A long text on the prompt takes no more typing but can be shortened.
    const std::string long_text(250, 'a');
    EXPECT_EQ(chosen("bbbb{backspace}{return}", long_text), long_text.substr(0, 249));
}

TEST_F(Chooser, PickListPages) {
    use_model(model_e200); // four rows
    std::vector<std::string> names;
    for (char digit = '0'; digit <= '9'; ++digit) names.push_back(std::string{'n', digit});
    const std::string list = list_of(names);
    struct test_case {
        const char* keys;
        const char* chosen;
    } cases[] = {
        {"{down}{down}{down}{down}{return}", "n4"}, // from the fourth row to the next page
        {"{right}{right}{right}{return}", "n8"},    // right on the last page does nothing
        {"{right}{up}{return}", "n3"},              // up from a page's top row
        {"{down}{right}{left}{return}", "n1"},
        {"{right}{right}{down}{down}{return}", "n9"}, // no further than the last name
        {"{down}{down}{down}{right}{right}{space}", "n7"},
        {"{up}{left}{return}", "n0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        reset_keys();
        type(c.keys);
        const char* picked = nullptr;
        pick_name(m, &picked, list.c_str());
        ASSERT_NE(picked, nullptr);
        EXPECT_STREQ(picked, c.chosen);
    }
    for (const char* key : {"{off}", "{tab}", "{cls}", "{on}"}) {
        SCOPED_TRACE(key);
        reset_keys();
        type(key);
        const char* picked = "x";
        pick_name(m, &picked, list.c_str());
        EXPECT_EQ(picked, nullptr);
    }
}

TEST_F(Chooser, PickListShowsThePageAndPreviewsTheNext) {
    use_model(model_e200);
    std::vector<std::string> names;
    for (char digit = '0'; digit <= '5'; ++digit)
        names.push_back(std::string("name-0") + digit + "-long.txt");
    const std::string list = list_of(names);
    type("{down}{return}");
    const char* picked = nullptr;
    EXPECT_EQ(pick_name(m, &picked, list.c_str()), key_return);
    // The marked name whole, over its row; the others cut to their columns.
    EXPECT_EQ(screen(), (rows{" name-00-long name-04-lo", "\x13name-01-long.txt", " name-02-long",
                              " name-03-long"}));
    reset_keys();
    const std::string longer = list_of({"a-name-of-thirty-characters.hex", "b.hex", "c.hex", "d.hex", "e.hex"});
    type("{return}");
    EXPECT_EQ(pick_name(m, &picked, longer.c_str()), key_return);
    EXPECT_EQ(screen(), (rows{"\x13" "a-name-of-thirty-charac", " b.hex", " c.hex", " d.hex"}));
    EXPECT_STREQ(picked, "a-name-of-thirty-characters.hex");
}

} // namespace
} // namespace vexo
