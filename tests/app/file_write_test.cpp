#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

#include "app/file_write.h"
#include "app/images.h"
#include "app/run_options.h"
#include "app/settings.h"
#include "app/temp_dir.h"
#include "cpu/z80.h"

namespace vexo {
namespace {

using testing_support::temp_dir;

class FileWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        file_write = default_file_write_ops();
        z80_memory = {};
    }
    void TearDown() override {
        file_write = default_file_write_ops();
        z80_memory = {};
    }
    temp_dir dir;
};

// Each step of a write failing in turn, the way a full disk or a broken medium fails it.
struct fault {
    const char* name;
    // A complete table: the steps that are not made to fail still do real work on the disk.
    file_write_ops ops;
};

std::vector<fault> faults() {
    std::vector<fault> list;
    file_write_ops ops = default_file_write_ops();
    ops.create = [](const char*) { return errno = EACCES, -1; };
    list.push_back({"create", ops});
    ops = default_file_write_ops();
    // Half of the bytes go out, then the disk is full.
    ops.write = [](int fd, const void* data, std::size_t size) -> long {
        static bool half_done = false;
        if (!half_done && size > 1) {
            half_done = true;
            return default_file_write_ops().write(fd, data, size / 2);
        }
        half_done = false;
        errno = ENOSPC;
        return -1;
    };
    list.push_back({"short write, then no space", ops});
    ops = default_file_write_ops();
    ops.write = [](int, const void*, std::size_t) -> long { return 0; };
    list.push_back({"write makes no progress", ops});
    ops = default_file_write_ops();
    ops.sync = [](int) { return errno = EIO, -1; };
    list.push_back({"sync", ops});
    ops = default_file_write_ops();
    ops.close = [](int fd) {
        default_file_write_ops().close(fd);
        return errno = EIO, -1;
    };
    list.push_back({"close", ops});
    ops = default_file_write_ops();
    ops.rename = [](const char*, const char*) { return errno = EXDEV, -1; };
    list.push_back({"rename", ops});
    return list;
}

TEST_F(FileWrite, EveryFailedStepLeavesTheOldFileAndReportsZero) {
    const std::string old_content = ":0100000042BD\n:00000001FF\n";
    for (const fault& f : faults()) {
        SCOPED_TRACE(f.name);
        const std::string ram = dir.write("ram.txt", old_content);
        const std::string bin = dir.write("out.bin", "old");
        z80_memory[0x1234] = 0x99;
        file_write = f.ops;
        EXPECT_EQ(save_ram_image(ram.c_str()), 0);
        const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
        EXPECT_EQ(write_binary(bin.c_str(), bytes, 6), 0);
        EXPECT_EQ(hex_write_file(dir.file("new.txt").c_str(), bytes, 0, 6), 0);
        file_write = default_file_write_ops();
        EXPECT_EQ(temp_dir::read(ram), old_content);
        EXPECT_EQ(temp_dir::read(bin), "old");
        EXPECT_EQ(dir.entry_count(), 2u) << "a temporary file was left behind, or new.txt appeared";
    }
}

// A whole RAM image as a run leaves it, and different contents in RAM for the next save.
class RamImageSave : public FileWrite {
  protected:
    void SetUp() override {
        FileWrite::SetUp();
        for (std::size_t a = 0; a < 0x8000; ++a) z80_memory[a] = static_cast<uint8_t>(a * 7 + 1);
        path = dir.file("ram.txt");
        ASSERT_EQ(save_ram_image(path.c_str()), 0x7FC0);
        saved = temp_dir::read(path);
        for (std::size_t a = 0; a < 0x8000; ++a) z80_memory[a] = static_cast<uint8_t>(a * 3);
    }
    // The file holds the image saved first, every line of it.
    void expect_first_image() const {
        EXPECT_EQ(temp_dir::read(path), saved);
        const auto now = z80_memory;
        z80_memory = {};
        load_ram_image(path.c_str());
        for (std::size_t a = 0x40; a < 0x8000; ++a)
            ASSERT_EQ(z80_memory[a], static_cast<uint8_t>(a * 7 + 1)) << std::hex << a;
        z80_memory = now;
    }
    std::string path;
    std::string saved;
};

// The save at the end of a run, failing at each step: the image of the run before is still
// there, whole, and the failure is not reported (a RAM image that cannot be written ends the run
// as usual), so the program's exit status stays 0.
TEST_F(RamImageSave, FailingAtAnyStepAtTheEndOfARunKeepsTheImageBefore) {
    const settings_state settings_before = settings;
    settings.ram_path = path;
    for (const fault& f : faults()) {
        SCOPED_TRACE(f.name);
        file_write = f.ops;
        testing::internal::CaptureStderr();
        const bool reported_fine = finish_run();
        const std::string err = testing::internal::GetCapturedStderr();
        file_write = default_file_write_ops();
        EXPECT_TRUE(reported_fine);
        EXPECT_EQ(err, "");
        expect_first_image();
        EXPECT_EQ(dir.entry_count(), 1u) << "a temporary file was left behind";
    }
    settings = settings_before;
}

// A crash half way through writing: the new bytes are only in the temporary file, which the
// crash leaves behind; the image itself is the old one, whole.
TEST_F(RamImageSave, ACrashInTheMiddleOfTheSaveLeavesTheOldImage) {
    EXPECT_EXIT(
        {
            file_write.write = [](int fd, const void* data, std::size_t size) -> long {
                default_file_write_ops().write(fd, data, size / 2);
                std::raise(SIGKILL);
                return -1;
            };
            save_ram_image(path.c_str());
        },
        testing::KilledBySignal(SIGKILL), "");
    expect_first_image();
    EXPECT_EQ(dir.entry_count(), 2u) << "the crash leaves its temporary file";
}

// A real short write: the file size limit stops the kernel part way through, as a full disk
// does. The save reports 0 and leaves the old image and no temporary file.
TEST_F(RamImageSave, AFullDiskPartWayThroughFailsTheSave) {
    ASSERT_GT(saved.size(), 60000u);
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of ending us
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 40000;
            setrlimit(RLIMIT_FSIZE, &limit);
            std::_Exit(save_ram_image(path.c_str()) == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    expect_first_image();
    EXPECT_EQ(dir.entry_count(), 1u);
}

TEST_F(FileWrite, ReplacesTheFileAndKeepsItsPermissions) {
    const std::string path = dir.write("ram.txt", "old");
    // The mode is set explicitly because the one a new file gets depends on the umask of whoever
    // runs the tests.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const uint8_t bytes[] = {'n', 'e', 'w'};
    EXPECT_EQ(write_binary(path.c_str(), bytes, 3), 3);
    EXPECT_EQ(temp_dir::read(path), "new");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The contents arrive in a new file that is renamed into place, so the old mode survives only
    // if the writer carries it over.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.entry_count(), 1u);
}

TEST_F(FileWrite, InterruptedWritesAreResumed) {
    file_write.write = [](int fd, const void* data, std::size_t size) -> long {
        static int calls = 0;
        if (++calls % 2) return errno = EINTR, -1;
        return default_file_write_ops().write(fd, data, size < 7 ? size : 7); // a few bytes at a time
    };
    const std::string path = dir.file("out.bin");
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(write_binary(path.c_str(), bytes, 20), 20);
    EXPECT_EQ(temp_dir::read(path), std::string(reinterpret_cast<const char*>(bytes), 20));
}

TEST_F(FileWrite, RelativePathsWriteIntoTheCurrentDirectory) {
    const std::filesystem::path before = std::filesystem::current_path();
    // The current directory belongs to the whole process, so it is put back before anything else
    // is checked. The write is checked with EXPECT, which lets the restoring line run even if it
    // fails.
    std::filesystem::current_path(dir.path());
    const uint8_t bytes[] = {'x'};
    EXPECT_EQ(write_binary("here.bin", bytes, 1), 1);
    std::filesystem::current_path(before);
    EXPECT_EQ(temp_dir::read(dir.file("here.bin")), "x");
    EXPECT_EQ(dir.entry_count(), 1u);
}

TEST(RamImage, SavedFromAddress0x40As2045LinesAndLoadedBack) {
    temp_dir dir;
    for (std::size_t a = 0; a < 0x8000; ++a) z80_memory[a] = static_cast<uint8_t>(a * 13 + 5);
    const std::string path = dir.file("ram.txt");
    EXPECT_EQ(save_ram_image(path.c_str()), 0x7FC0);
    const std::string text = temp_dir::read(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2045);
    EXPECT_EQ(text.substr(0, 9), ":10004000");
    EXPECT_EQ(text.substr(text.size() - 12), ":00000001FF\n");

    const auto saved = z80_memory;
    z80_memory = {};
    load_ram_image(path.c_str());
    EXPECT_TRUE(std::equal(z80_memory.begin() + 0x40, z80_memory.begin() + 0x8000, saved.begin() + 0x40));
    EXPECT_EQ(z80_memory[0x3F], 0); // the restart area is never saved

    // Records for the ROM windows are not stored; a missing image changes nothing.
    dir.write("rom-area.txt", ":0280000011224B\n:00000001FF\n");
    load_ram_image(dir.file("rom-area.txt").c_str());
    EXPECT_EQ(z80_memory[0x8000], 0);
    load_ram_image(dir.file("missing.txt").c_str());
    load_ram_image("");
    EXPECT_TRUE(std::equal(z80_memory.begin() + 0x40, z80_memory.begin() + 0x8000, saved.begin() + 0x40));
    EXPECT_EQ(save_ram_image(""), 0);
    z80_memory = {};
}

} // namespace
} // namespace vexo
