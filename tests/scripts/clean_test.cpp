// `make clean` (scripts/clean.sh) on scratch directories laid out like the build's: a small
// build.ninja and .ninja_log stand in for the real ones, beside the files CMake, CTest and the
// fuzz run leave, and the files a user keeps next to the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace vexo {
namespace {

namespace fs = std::filesystem;
using testing_support::temp_dir;

struct clean_result {
    int status = -1;
    std::string out, err;
};

// Runs the script from the scratch directory on the named directories, as the Makefile does.
clean_result run_clean(const temp_dir& scratch, const std::vector<std::string>& dirs) {
    std::vector<std::string> argument_text = {"/bin/bash", VEXO_CLEAN_SCRIPT};
    argument_text.insert(argument_text.end(), dirs.begin(), dirs.end());
    std::vector<char*> argv;
    for (std::string& a : argument_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string out_path = scratch.file("stdout.txt"), err_path = scratch.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, scratch.path().c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    clean_result result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    result.out = temp_dir::read(out_path);
    result.err = temp_dir::read(err_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return result;
}

void put(const fs::path& file, std::string_view content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// Files Ninja built. bench/ is a subproject's directory; the old test program is one an earlier
// configuration built, so only .ninja_log still names it; the library is named only in
// build.ninja, as an output the log lost.
const char* const built[] = {
    "vexo",     "test_app",      "bench/vexo-bench-cpu", "CMakeFiles/vexo.dir/main.cpp.o",
    "test_old", "libvexo_core.a"};

// CMake's, CTest's and the fuzz run's files, and the directories that hold only such files.
const char* const made[] = {"CMakeCache.txt",
                            "build.ninja",
                            ".ninja_log",
                            ".ninja_deps",
                            "compile_commands.json",
                            "cmake_install.cmake",
                            "CTestTestfile.cmake",
                            "CMakeFiles",
                            "Testing",
                            "bench",
                            "fuzz-run"};

// What a configured, built, tested and fuzzed build directory holds. The absolute entry in the
// log is inside the directory, as CMake's stamps are; the other two lead out of it.
void make_build_dir(const fs::path& dir, bool manifest_loads = true) {
    put(dir / "CMakeCache.txt", "CMAKE_MAKE_PROGRAM:FILEPATH=/nonexistent/ninja\n");
    put(dir / "CMakeFiles/3.25.1/CMakeSystem.cmake", "set(CMAKE_SYSTEM Linux)\n");
    if (manifest_loads) put(dir / "CMakeFiles/rules.ninja", "rule cxx\n  command = false\n");
    put(dir / "build.ninja", "include CMakeFiles/rules.ninja\n"
                             "build CMakeFiles/vexo.dir/main.cpp.o: cxx\n"
                             "build vexo: cxx CMakeFiles/vexo.dir/main.cpp.o\n"
                             "build test_app: cxx\n"
                             "build libvexo_core.a: cxx\n"
                             "build bench/vexo-bench-cpu: cxx\n"
                             "build all: phony vexo test_app libvexo_core.a bench/vexo-bench-cpu\n");
    const fs::path absolute = fs::absolute(dir);
    put(dir / ".ninja_log",
        "# ninja log v5\n"
        "2\t23\t0\t" +
            (absolute / "CMakeFiles/cmake.verify_globs").string() +
            "\t70cae239ab959d94\n"
            "26\t187\t1797969008180618780\tCMakeFiles/vexo.dir/main.cpp.o\t79af55306fa85b36\n"
            "187\t301\t1797969008180618781\tvexo\t1234\n"
            "187\t301\t1797969008180618781\ttest_app\t1235\n"
            "187\t301\t1797969008180618781\tbench/vexo-bench-cpu\t1236\n"
            "187\t301\t1797969008180618781\ttest_old\t1237\n"
            "187\t301\t1797969008180618781\t../outside.txt\t1238\n"
            "187\t301\t1797969008180618781\t" +
            (absolute.parent_path() / "elsewhere.txt").string() + "\t1239\n");
    for (const char* file : built) put(dir / file, "built");
    put(dir / "CMakeFiles/cmake.verify_globs", "stamp");
    put(dir / ".ninja_deps", "deps");
    put(dir / "compile_commands.json", "[]");
    put(dir / "cmake_install.cmake", "# install");
    put(dir / "CTestTestfile.cmake", "subdirs(bench)");
    put(dir / "bench/cmake_install.cmake", "# install");
    put(dir / "bench/CMakeFiles/vexo-bench-cpu.dir/cpu_bench.cpp.o", "object");
    put(dir / "Testing/Temporary/LastTest.log", "log");
    put(dir / "fuzz-run/corpus/cpu/0123abcd", "unit");
    put(dir / "fuzz-run/artifacts/cpu-crash-4567", "crash");
    put(dir / "fuzz-run/logs/cpu.log", "log");
    fs::create_directories(dir / "fuzz-run/tmp");
}

// The user's files beside the program: the configuration (the sample the build copied, edited),
// the files its "~/" paths name, and an empty directory made for screenshots.
struct user_file {
    const char* name;
    const char* content;
};
const user_file user_files[] = {{"vexoconfig.txt", "machine g815\nram_path ~/ram.txt\nrom_dir ~/roms\n"},
                                {"ram.txt", ":00000001FF\n"},
                                {"roms/base.bin", "base"},
                                {"roms/rom00.bin", "bank"}};

void add_user_files(const fs::path& dir) {
    for (const user_file& f : user_files) put(dir / f.name, f.content);
    fs::create_directories(dir / "shots");
}

// Everything of the build is gone but the names in kept, which must still be there.
void expect_cleaned(const fs::path& dir, std::initializer_list<std::string_view> kept = {}) {
    auto check = [&](std::string_view name) {
        SCOPED_TRACE(name);
        const bool keep = std::find(kept.begin(), kept.end(), name) != kept.end();
        EXPECT_EQ(fs::exists(dir / name), keep);
    };
    for (const char* name : built) check(name);
    for (const char* name : made) check(name);
}

void expect_user_files(const fs::path& dir) {
    for (const user_file& f : user_files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(temp_dir::read((dir / f.name).string()), f.content);
    }
    EXPECT_TRUE(fs::is_directory(dir / "shots"));
}

TEST(Clean, RemovesWhatTheBuildMadeAndKeepsTheUsersFiles) {
    temp_dir scratch;
    const fs::path build = scratch.path() / "build";
    make_build_dir(build);
    add_user_files(build);
    put(build / "bench/notes.txt", "mine");
    scratch.write("outside.txt", "not the build's");
    scratch.write("elsewhere.txt", "not the build's");

    const clean_result r = run_clean(scratch, {"build"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("vexoconfig.txt"), std::string::npos) << r.out;
    expect_cleaned(build, {"bench"}); // it holds the user's notes
    expect_user_files(build);
    EXPECT_EQ(temp_dir::read((build / "bench/notes.txt").string()), "mine");
    EXPECT_EQ(temp_dir::read(scratch.file("outside.txt")), "not the build's");
    EXPECT_EQ(temp_dir::read(scratch.file("elsewhere.txt")), "not the build's");
}

TEST(Clean, RemovesABuildDirectoryThatHeldNothingElse) {
    temp_dir scratch;
    make_build_dir(scratch.path() / "build");
    const clean_result r = run_clean(scratch, {"build"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(scratch.path() / "build"));
}

// The three build directories in every state make meets them in, cleaned in one run and then
// again: the second run changes nothing and still succeeds.
TEST(Clean, HandlesMissingAndHalfMadeDirectoriesAndRunsTwice) {
    temp_dir scratch;
    const fs::path root = scratch.path();
    // An interrupted configure: CMake's cache and its first files, nothing built yet.
    put(root / "build/CMakeCache.txt", "CMAKE_MAKE_PROGRAM:FILEPATH=/usr/bin/ninja\n");
    put(root / "build/CMakeFiles/3.25.1/CMakeSystem.cmake", "set(CMAKE_SYSTEM Linux)\n");
    add_user_files(root / "build");
    // A manifest Ninja cannot load (its rules file is gone): the log still names what was built.
    make_build_dir(root / "build-san", false);
    add_user_files(root / "build-san");
    // build-fuzz was never made; "mine" is a user's directory holding nothing of a build.
    put(root / "mine/cmake_install.cmake", "not CMake's");

    const std::vector<std::string> dirs = {"build", "build-san", "build-fuzz", "mine"};
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const clean_result r = run_clean(scratch, dirs);
        EXPECT_EQ(r.status, 0) << r.err;
        expect_cleaned(root / "build");
        expect_user_files(root / "build");
        // Named only in the manifest that does not load, so nothing tells it was built.
        expect_cleaned(root / "build-san", {"libvexo_core.a"});
        expect_user_files(root / "build-san");
        EXPECT_FALSE(fs::exists(root / "build-fuzz"));
        EXPECT_EQ(temp_dir::read((root / "mine/cmake_install.cmake").string()), "not CMake's");
        if (run == 1) {
            EXPECT_NE(r.err.find("build-san/build.ninja"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.out + r.err, "");
        }
    }
}

} // namespace
} // namespace vexo
