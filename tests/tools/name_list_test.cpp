// The browser's name list, the path edits and the program-text filter.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "tools/file_chooser.h"
#include "tools_fixture.h"

namespace vexo {
namespace {

std::vector<std::string> names_of(const char* list) {
    std::vector<std::string> names;
    for (const char* name = list; *name != '\0'; name += std::strlen(name) + 1) names.emplace_back(name);
    return names;
}

TEST(NameList, DirectoriesFirstThenFilesInCaseInsensitiveOrder) {
    std::vector<char> list(256, 0);
    for (const char* name : {"b.txt", "Zed/", "A.TXT", "sub/", "a.txt", "../", "_x"})
        ASSERT_TRUE(insert_sorted(list.data(), static_cast<int>(list.size()), name)) << name;
    // Equal names keep their order of arrival; "_" sorts before letters as lower case does.
    EXPECT_EQ(names_of(list.data()),
              (std::vector<std::string>{"../", "sub/", "Zed/", "_x", "A.TXT", "a.txt", "b.txt"}));
}

TEST(NameList, FullListTakesNothingMore) {
    // "abc" needs its 3 bytes, a NUL and the list's final empty name: 5 bytes.
    std::vector<char> list(5, 0);
    EXPECT_TRUE(insert_sorted(list.data(), 5, "abc"));
    EXPECT_FALSE(insert_sorted(list.data(), 5, "d"));
    EXPECT_EQ(names_of(list.data()), std::vector<std::string>{"abc"});
    std::vector<char> tight(4, 0);
    EXPECT_FALSE(insert_sorted(tight.data(), 4, "abc"));
    EXPECT_EQ(tight[0], '\0');
    EXPECT_FALSE(insert_sorted(tight.data(), 4, "")) << "an empty name would end the list";
}

TEST(PathText, StripNameAndDirUp) {
    struct test_case {
        const char* path;
        const char* stripped;
        const char* up;
    } cases[] = {
        {"abc/def/", "abc/def/", "abc/"}, {"a/b/", "a/b/", "a/"},        {"ab/", "ab/", ""},
        {"x/", "x/", "x/../"},           {"../", "../", "../../"},      {"", "", "../"},
        {"abc/def/name.txt", "abc/def/", "abc/"}, {"name.txt", "", "../"}, {"/abs/", "/abs/", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char path[tool_path_size];
        std::strcpy(path, c.path);
        strip_name(path);
        EXPECT_STREQ(path, c.stripped);
        std::strcpy(path, c.path);
        dir_up(path);
        EXPECT_STREQ(path, c.up);
    }
}

TEST(PathText, DirUpNeverGrowsPastTheLimit) {
    char path[tool_path_size];
    std::string climbing;
    while (climbing.size() + 3 <= tool_path_limit) climbing += "../";
    std::strcpy(path, climbing.c_str());
    dir_up(path);
    EXPECT_EQ(std::strlen(path), climbing.size());
}

TEST_F(ToolsFixture, ProgramTextFilter) {
    struct test_case {
        const char* name;
        std::string content;
        bool accepted;
    } cases[] = {
        {"basic.txt", "10 PRINT 1\n20 END\n", true},
        {"hex.hex", ":0300000000000000\n:00000001FF\n", true},
        {"eof.txt", "10 A\n\x1a", true},
        {"letter.txt", "REM x\n", false},
        {"late.txt", "1\n2\n3\nX\n", false},
        {"fifth.txt", "1\n2\n3\n4\nX\n", true},
        {"blank.txt", "10 A\n\n", false},
        {"long.txt", "1" + std::string(5000, 'x') + "\n2\n", true},
        {"empty.txt", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(looks_like_program_text(write_file(c.name, c.content).c_str()), c.accepted);
    }
    EXPECT_FALSE(looks_like_program_text((temp_dir() / "missing.txt").c_str()));
}

} // namespace
} // namespace vexo
