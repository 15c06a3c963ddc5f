/*
 * Checks the platform functions against the real system: the running program's path, files and
 * links made in a scratch directory, and the queue of window messages. The directory tests build a
 * known tree, gather what the callback is given and compare it with what was made. Return values
 * are checked apart from callback counts, because a listing can end early and still succeed. The
 * message queue is a global, so its test empties it before use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "support/temp_dir.h"
#include "platform/platform.h"
#include "frontends/sdl/window_messages.h"

namespace vexo {
namespace {

using testing_support::temp_dir;

TEST(ProgramDirectory, IsTheDirectoryOfTheRunningFile) {
    const char* program = std::getenv("VEXO_BIN"); // built into the same directory as this test
    if (program == nullptr) GTEST_SKIP() << "VEXO_BIN is set by ctest";
    const std::string directory = program_directory();
    // The expected path has its symbolic links resolved, so program_directory must give the
    // resolved directory too, not the path the program was started by.
    EXPECT_EQ(directory, std::filesystem::canonical(program).parent_path().string());
    EXPECT_NE(directory.back(), '/');
}

TEST(RandomSeed, DiffersBetweenCalls) {
    // Two equal draws in a row happen once in four billion; eight in a row would be a broken source.
    const uint32_t first = random_seed();
    // Counts the draws equal to the first. Up to seven matches pass, and only eight out of eight
    // fail.
    int same = 0;
    for (int i = 0; i < 8; ++i) same += random_seed() == first;
    EXPECT_LT(same, 8);
}

TEST(DeleteFile, RemovesOnlyWhatExists) {
    temp_dir dir;
    const std::string path = dir.write("ram.txt", "x");
    EXPECT_TRUE(delete_file(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The file is already gone, so the same call that succeeded above must now report failure.
    EXPECT_FALSE(delete_file(path.c_str()));
    EXPECT_FALSE(delete_file(""));
    EXPECT_FALSE(delete_file(nullptr));
}

TEST(ListDirectory, ReportsNamesKindsAndHiddenEntries) {
    temp_dir dir;
    dir.write("b.txt", "");
    dir.write(".secret", "");
    std::filesystem::create_directory(dir.path() / "sub");
    // A link takes the kind of its target: this one must be listed as a directory, and the link to
    // b.txt as a file.
    std::filesystem::create_directory_symlink(dir.path() / "sub", dir.path() / "link");
    std::filesystem::create_symlink(dir.path() / "b.txt", dir.path() / "file-link");

    std::map<std::string, dir_entry> seen;
    ASSERT_TRUE(list_directory(dir.path().c_str(), [&](const dir_entry& e) {
        // Checked before storing, because the map would silently overwrite an entry reported
        // twice.
        EXPECT_EQ(seen.count(e.name), 0u) << e.name;
        seen[e.name] = e;
        return true;
    }));
    EXPECT_EQ(seen.count("."), 0u);
    // Five entries were made above, and the sixth is "..", which is listed although "." is not. It
    // also counts as not hidden, despite its leading dot.
    ASSERT_EQ(seen.size(), 6u);
    struct expectation {
        const char* name;
        bool is_directory, hidden;
    } expected[] = {
        {"..", true, false},  {"b.txt", false, false}, {".secret", false, true},
        {"sub", true, false}, {"link", true, false},   {"file-link", false, false},
    };
    for (const expectation& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(seen.count(e.name), 1u);
        EXPECT_EQ(seen[e.name].is_directory, e.is_directory);
        EXPECT_EQ(seen[e.name].hidden, e.hidden);
    }
}

TEST(ListDirectory, StopsWhenAskedAndFailsOnMissingDirectories) {
    temp_dir dir;
    for (const char* name : {"a", "b", "c", "d"}) dir.write(name, "");
    int visits = 0;
    // The callback returns true at the first visit and false at the second, which ends the listing
    // with entries still left. Stopping on request is no failure, so the result stays true.
    EXPECT_TRUE(list_directory(dir.path().c_str(), [&](const dir_entry&) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);

    visits = 0;
    EXPECT_FALSE(
        list_directory((dir.path() / "missing").c_str(), [&](const dir_entry&) { return ++visits, true; }));
    // An existing path that is a regular file fails just as a missing one does, and without a call
    // to the callback.
    EXPECT_FALSE(list_directory(dir.file("a").c_str(), [&](const dir_entry&) { return ++visits, true; }));
    EXPECT_FALSE(list_directory(nullptr, [&](const dir_entry&) { return ++visits, true; }));
    EXPECT_EQ(visits, 0);
    // The empty text is the current directory, which always holds at least "..".
    EXPECT_TRUE(list_directory("", [&](const dir_entry&) { return ++visits, true; }));
    EXPECT_GT(visits, 0);
}

TEST(WindowMessages, ComeBackInTheOrderPosted) {
    window_messages = {};
    // The values 7 and 9 are marks: a take from the empty queue must leave both outputs untouched.
    uint32_t message = 7, wparam = 9;
    EXPECT_FALSE(take_window_message(&message, &wparam));
    EXPECT_EQ(message, 7u);
    EXPECT_EQ(wparam, 9u);
    post_window_message(0x464, 25);
    post_window_message(0x465, 25);
    post_window_message(0x464, 512);
    // The number 0x464 comes twice with different parameters, so merging equal numbers or sorting
    // by them would show.
    const window_message expected[] = {{0x464, 25}, {0x465, 25}, {0x464, 512}};
    for (const window_message& e : expected) {
        ASSERT_TRUE(take_window_message(&message, &wparam));
        EXPECT_EQ(message, e.message);
        EXPECT_EQ(wparam, e.wparam);
    }
    EXPECT_FALSE(take_window_message(&message, &wparam));
}

} // namespace
} // namespace vexo
