// The browser's name list, the path edits and the program-text filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "tools/file_chooser.h"
#include "tools_fixture.h"
#include "frontends/sdl/program.h"

namespace vexo {
namespace {

// Names lie end to end, each closed by a NUL, and an empty name ends the list: "abc\0d\0\0" gives
// abc and d. Stepping by length plus one lands on the next name, so a list without its final NUL
// would be read past its end.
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
    // All 5 bytes are in use and d would need 2 more, for its letter and its NUL; the refusal must
    // leave abc readable.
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
        {"abc/def/", "abc/def/", "abc/"},
        {"a/b/", "a/b/", "a/"},
        {"ab/", "ab/", ""},
        {"x/", "x/", "x/../"},
        {"../", "../", "../../"},
        {"", "", "../"},
        {"abc/def/name.txt", "abc/def/", "abc/"},
        {"name.txt", "", "../"},
        {"/abs/", "/abs/", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char path[tool_path_size];
        std::strcpy(path, c.path);
        strip_name(path);
        EXPECT_STREQ(path, c.stripped);
        // strip_name edited the buffer in place, so dir_up needs the whole path copied in again.
        std::strcpy(path, c.path);
        dir_up(path);
        EXPECT_STREQ(path, c.up);
    }
}

TEST(PathText, DirUpNeverGrowsPastTheLimit) {
    char path[tool_path_size];
    // Builds the longest run of ../ within the limit. dir_up cannot shorten such a path, and one
    // more step would need 3 characters that are not there, so the length has to stay.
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

namespace vexo {
namespace {

class DirectoryList : public ToolsFixture {
  protected:
    std::vector<std::string> listed(const std::string& typed, int* count = nullptr,
                                    int size = name_list_size, bool program_text_only = false) {
        // Filled with x instead of zeros, so names_of finds an end only where list_dir wrote the
        // NULs itself.
        std::vector<char> list(static_cast<std::size_t>(size), 'x');
        const int n = list_dir(list.data(), size, typed.c_str(), program_text_only);
        if (count) *count = n;
        // A negative count means failure, and the buffer is then not read. The result looks like a
        // directory without matches, so a caller that must tell the two apart passes count.
        return n < 0 ? std::vector<std::string>{} : names_of(list.data());
    }
    // The closing slash matters: without it the directory's own name would be taken as a prefix to
    // search for.
    std::string dir() const { return temp_dir().string() + "/"; }
};

TEST_F(DirectoryList, DirectoriesFirstAndHiddenEntriesLeftOut) {
    write_file("b.txt", "x");
    write_file("A.TXT", "x");
    write_file(".hidden", "x");
    std::filesystem::create_directory(temp_dir() / "sub");
    std::filesystem::create_directory(temp_dir() / "Zed");
    std::filesystem::create_directory(temp_dir() / ".git");
    int count = 0;
    EXPECT_EQ(listed(dir(), &count), (std::vector<std::string>{"../", "sub/", "Zed/", "A.TXT", "b.txt"}));
    EXPECT_EQ(count, 5);
}

TEST_F(DirectoryList, TypedTextAfterTheLastSlashSelectsByPrefix) {
    write_file("main.cpp", "");
    write_file("Makefile", "");
    write_file("other.txt", "");
    std::filesystem::create_directory(temp_dir() / "maps");
    EXPECT_EQ(listed(dir() + "ma"), (std::vector<std::string>{"maps/", "main.cpp", "Makefile"}));
    EXPECT_EQ(listed(dir() + "zz"), std::vector<std::string>{});
}

TEST_F(DirectoryList, FilterKeepsProgramTextOnly) {
    write_file("prog.bas", "10 PRINT\n");
    write_file("notes.txt", "hello\n");
    std::filesystem::create_directory(temp_dir() / "sub");
    EXPECT_EQ(listed(dir(), nullptr, name_list_size, true), (std::vector<std::string>{"../", "sub/", "prog.bas"}));
}

TEST_F(DirectoryList, UnreadableDirectoryAndFullList) {
    int count = 0;
    listed(dir() + "missing/", &count);
    EXPECT_EQ(count, -1);

    // Counting from 100 makes each name 7 characters, 8 bytes with its NUL. In 64 bytes, "../"
    // takes 4, seven files take 56 and the final empty name 1, 61 in all, so an eighth file cannot
    // fit.
    for (int i = 0; i < 40; ++i) write_file("file" + std::to_string(100 + i), "");
    // The listing stops at the first name that does not fit; what fits is kept, in order.
    const std::vector<std::string> names = listed(dir(), &count, 64);
    EXPECT_EQ(count, static_cast<int>(names.size()));
    std::size_t used = 1;
    for (const auto& name : names) used += name.size() + 1;
    EXPECT_LE(used, 64u);
    EXPECT_GT(used + 8, 64u) << "a further 7-character name would have fitted";
    EXPECT_TRUE(std::is_sorted(names.begin() + (names.front() == "../" ? 1 : 0), names.end()));
}

TEST_F(DirectoryList, LongNamesStayInsideTheList) {
    const std::string long_name(255, 'n');
    write_file(long_name, "");
    int count = 0;
    // The 255-character name needs 257 bytes with its NUL and the end mark, so a list of 100 has
    // to leave it out whole, not cut it short.
    EXPECT_EQ(listed(dir(), &count, 100), std::vector<std::string>{"../"});
    EXPECT_EQ(count, 1);
    EXPECT_EQ(listed(dir()), (std::vector<std::string>{"../", long_name}));
}

} // namespace
} // namespace vexo
