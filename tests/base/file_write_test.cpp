/*
 * Checks that saving a file either replaces it whole or leaves the old one untouched, with no
 * temporary file left over. The tests swap single steps of a write (create, write, sync, close,
 * rename, directory sync) for failing ones through file_write_ops, then read the directory back to
 * see what survived. Saves of a machine take these steps from m.sio.file_ops, while the plain
 * writers get them as an argument. Cases that would kill or restrict the process run in a child,
 * so that the parent can inspect what the child left on disk. The largest test walks a table of
 * target kinds, each prepared, written and checked in its own directory.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "base/file_write.h"
#include "base/images.h"
#include "machine/machine.h"
#include "frontends/sdl/ram_session.h"
#include "frontends/sdl/run_end.h"
#include "config/settings.h"
#include "support/temp_dir.h"
#include "cpu/z80.h"
#include "support/front_end.h"
#include "frontends/sdl/program.h"

namespace vexo {
namespace {

using testing_support::temp_dir;

// Each test saves and loads a machine of its own, m.
class FileWrite : public ::testing::Test {
  protected:
    // Derived fixtures must call this before they fill RAM, so that their contents go into an
    // initialised machine.
    void SetUp() override { machine_init(m); }
    temp_dir dir;
    machine m;
};

// Each step of a write failing in turn, the way a full disk or a broken medium fails it.
struct fault {
    // Shown through SCOPED_TRACE, so a failed expectation in a loop names the step that was
    // broken.
    const char* name;
    // A full set of operations with one step replaced. The machine is given a pointer to it, so
    // the list holding it must outlive the save.
    file_write_ops ops;
};

// ops is set back to system_file_write before each change, so every entry has exactly one broken
// step. A failing sync_directory is not in this list, because by then the rename has happened and
// the write counts as done.
std::vector<fault> faults() {
    std::vector<fault> list;
    file_write_ops ops = system_file_write;
    // The comma operator sets errno first and then yields -1, the way a system call reports
    // failure.
    ops.create = [](const char*, unsigned) { return errno = EACCES, -1; };
    list.push_back({"create", ops});
    ops = system_file_write;
    // Half of the bytes go out, then the disk is full.
    ops.write = [](int fd, const void* data, std::size_t size) -> long {
        // The flag outlives the call, so the second call knows that half has gone out. With 6
        // bytes the first call writes 3, and the next one fails with ENOSPC.
        static bool half_done = false;
        // Half of a single byte would be 0, which is the separate fault of a write that makes no
        // progress, so one byte fails straight away.
        if (!half_done && size > 1) {
            half_done = true;
            return system_file_write.write(fd, data, size / 2);
        }
        // Cleared on failure, so the next save using these operations again starts with a half
        // write.
        half_done = false;
        errno = ENOSPC;
        return -1;
    };
    list.push_back({"short write, then no space", ops});
    ops = system_file_write;
    // A zero result is not an error by errno, so a loop that looked for negative results alone
    // would spin here for ever.
    ops.write = [](int, const void*, std::size_t) -> long { return 0; };
    list.push_back({"write makes no progress", ops});
    ops = system_file_write;
    ops.sync = [](int) { return errno = EIO, -1; };
    list.push_back({"sync", ops});
    ops = system_file_write;
    ops.close = [](int fd) {
        // The descriptor is really closed before the failure is reported, otherwise each use of
        // this fault would leak one.
        system_file_write.close(fd);
        return errno = EIO, -1;
    };
    list.push_back({"close", ops});
    ops = system_file_write;
    ops.rename = [](const char*, const char*) { return errno = EXDEV, -1; };
    list.push_back({"rename", ops});
    return list;
}

// Three writers go through each fault: the RAM image, a binary file and a hex file. The first two
// have an old file to keep, and the third has none, so there the failure must leave nothing at
// all.
TEST_F(FileWrite, EveryFailedStepLeavesTheOldFileAndReportsZero) {
    const std::string old_content = ":0100000042BD\n:00000001FF\n";
    for (const fault& f : faults()) {
        SCOPED_TRACE(f.name);
        // Both files are written again for each fault, so one fault's damage cannot carry over
        // into the next round.
        const std::string ram = dir.write("ram.txt", old_content);
        const std::string bin = dir.write("out.bin", "old");
        // Makes RAM differ from the old file's single record, so a save that went through in spite
        // of the fault would show.
        m.memory[0x1234] = 0x99;
        m.sio.file_ops = &f.ops;
        EXPECT_EQ(save_ram_image(m, ram.c_str()), 0);
        // f lives in a list that goes away with the loop, so the machine must not keep pointing at
        // its operations.
        m.sio.file_ops = &system_file_write;
        const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
        EXPECT_EQ(write_binary(bin.c_str(), bytes, 6, f.ops), 0);
        EXPECT_EQ(hex_write_file(dir.file("new.txt").c_str(), bytes, 0, 6, f.ops), 0);
        EXPECT_EQ(temp_dir::read(ram), old_content);
        EXPECT_EQ(temp_dir::read(bin), "old");
        // The two entries are ram.txt and out.bin.
        EXPECT_EQ(dir.entry_count(), 2u) << "a temporary file was left behind, or new.txt appeared";
    }
}

// A whole RAM image as a run leaves it, and different contents in RAM for the next save.
class RamImageSave : public FileWrite {
  protected:
    void SetUp() override {
        FileWrite::SetUp();
        // The pattern depends on the address: cell 0x40 gets 0x40 * 7 + 1 = 0x1C1, stored as 0xC1.
        for (std::size_t a = 0; a < 0x8000; ++a) m.memory[a] = static_cast<uint8_t>(a * 7 + 1);
        path = dir.file("ram.txt");
        // The count is that of data bytes, not characters: 0x8000 - 0x40 = 0x7FC0, as the image
        // starts at 0x40.
        ASSERT_EQ(save_ram_image(m, path.c_str()), 0x7FC0);
        saved = temp_dir::read(path);
        // No cell has the same value in both patterns: they differ by a * 4 + 1, which is odd and
        // so never 0 modulo 256. Any byte of a second save that reached the file would therefore
        // be noticed.
        for (std::size_t a = 0; a < 0x8000; ++a) m.memory[a] = static_cast<uint8_t>(a * 3);
    }
    // The file holds the image saved first, every line of it.
    void expect_first_image() {
        // The text is compared first; loading it afterwards shows that it also still reads as a
        // complete image.
        EXPECT_EQ(temp_dir::read(path), saved);
        // RAM is cleared before the load so that the values can come from the file alone. It is
        // put back afterwards because the loop over faults needs RAM that differs from the image.
        const auto now = m.memory;
        m.memory = {};
        load_ram_image(m, path.c_str());
        // Cells below 0x40 are not part of an image, so they stay 0 after the load and are left
        // out.
        for (std::size_t a = 0x40; a < 0x8000; ++a)
            ASSERT_EQ(m.memory[a], static_cast<uint8_t>(a * 7 + 1)) << std::hex << a;
        m.memory = now;
    }
    // The image file, the one entry in the directory once SetUp is done.
    std::string path;
    // The exact text of the first save, kept to compare the file with after a failed one.
    std::string saved;
};

// The save at the end of a run, failing at each step: the image of the run before is still
// there, whole, and the failure is reported in one line and in the run's result.
TEST_F(RamImageSave, FailingAtAnyStepAtTheEndOfARunKeepsTheImageBefore) {
    // The end of a run saves the program's machine: it runs with this test's RAM.
    for (const fault& f : faults()) {
        SCOPED_TRACE(f.name);
        // Done anew for each fault, since finish_run works on the global program_machine and not
        // on the fixture's m.
        program_machine = m;
        machine_init(program_machine);
        // Opening the session loads the image into RAM. Without putting these other contents back,
        // the save would write the bytes the file already holds, and a lost old image would look
        // like a kept one.
        const auto ram = program_machine.memory;
        ASSERT_EQ(ram_session_open(program_machine, path), ram_open_status::loaded);
        program_machine.memory = ram; // what the run made of RAM
        // Set after the session is open, so the fault meets the save at the end of the run.
        program_machine.sio.file_ops = &f.ops;
        // Capturing has to end before the expectations below, so that stderr is back to normal
        // when they report.
        testing::internal::CaptureStderr();
        const bool reported_fine = finish_run();
        const std::string err = testing::internal::GetCapturedStderr();
        reset_program_machine();
        EXPECT_FALSE(reported_fine);
        // rfind with position 0 matches at the start alone, so this is a prefix test. What follows
        // the prefix is the reason, which differs from fault to fault.
        EXPECT_EQ(err.rfind("vexo: cannot save the RAM image " + path + ": ", 0), 0u) << err;
        // One newline means one line: the failure is neither repeated nor split.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        expect_first_image();
        EXPECT_EQ(dir.entry_count(), 1u) << "a temporary file was left behind";
    }
    reset_front_end();
}

// A crash half way through writing: the new bytes are only in the temporary file, which the
// crash leaves behind; the image itself is the old one, whole.
TEST_F(RamImageSave, ACrashInTheMiddleOfTheSaveLeavesTheOldImage) {
    // EXPECT_EXIT runs the block in a child process. The kill and the changed file_ops pointer
    // stay there, while the files it leaves on disk are visible to the parent.
    EXPECT_EXIT(
        {
            file_write_ops crashing = system_file_write;
            crashing.write = [](int fd, const void* data, std::size_t size) -> long {
                // Half of the data really reaches the temporary file, so the crash leaves a
                // truncated file and not just an empty one.
                system_file_write.write(fd, data, size / 2);
                // SIGKILL cannot be caught, so no clean-up code gets a chance to run; the return
                // below it merely satisfies the signature.
                std::raise(SIGKILL);
                return -1;
            };
            m.sio.file_ops = &crashing;
            save_ram_image(m, path.c_str());
        },
        testing::KilledBySignal(SIGKILL), "");
    expect_first_image();
    // The entries are the old image and the temporary file that nobody was left to remove.
    EXPECT_EQ(dir.entry_count(), 2u) << "the crash leaves its temporary file";
}

// A real short write: the file size limit stops the kernel part way through, as a full disk
// does. The save reports 0 and leaves the old image and no temporary file.
TEST_F(RamImageSave, AFullDiskPartWayThroughFailsTheSave) {
    // The limit of 40000 must fall inside the file for the write to be cut. The image has 2044
    // data lines of 44 characters and an end line of 12, which makes 89948.
    ASSERT_GT(saved.size(), 60000u);
    // The limit and the ignored signal hold for a whole process, so they are set in a child. It
    // turns the result of the save into its exit code: 0 if the save reported 0, else 1.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of ending us
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 40000;
            setrlimit(RLIMIT_FSIZE, &limit);
            std::_Exit(save_ram_image(m, path.c_str()) == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    expect_first_image();
    EXPECT_EQ(dir.entry_count(), 1u);
}

// Replacing by rename puts a new file in the old one's place, so the permissions survive only if
// they are carried over to it.
TEST_F(FileWrite, ReplacesTheFileAndKeepsItsPermissions) {
    const std::string path = dir.write("ram.txt", "old");
    // Under the common umask of 022 a new file would get 0644, so 0640 afterwards shows that the
    // old mode was taken over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const uint8_t bytes[] = {'n', 'e', 'w'};
    EXPECT_EQ(write_binary(path.c_str(), bytes, 3), 3);
    EXPECT_EQ(temp_dir::read(path), "new");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type, which st_mode holds as well.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.entry_count(), 1u);
}

// A write may be interrupted before it moves a byte, or accept just part of them. Neither is a
// failure: the writer has to go on from where it stopped, without losing or repeating bytes.
TEST_F(FileWrite, InterruptedWritesAreResumed) {
    file_write_ops interrupted = system_file_write;
    interrupted.write = [](int fd, const void* data, std::size_t size) -> long {
        static int calls = 0;
        // Odd calls fail with EINTR and even ones take up to 7 bytes. If the 20 bytes are handed
        // over together, they go out as 7, 7 and 6, in six calls.
        if (++calls % 2) return errno = EINTR, -1;
        return system_file_write.write(fd, data, size < 7 ? size : 7); // a few bytes at a time
    };
    const std::string path = dir.file("out.bin");
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(write_binary(path.c_str(), bytes, 20, interrupted), 20);
    EXPECT_EQ(temp_dir::read(path), std::string(reinterpret_cast<const char*>(bytes), 20));
}

// A bare name has no directory part, yet the temporary file still needs a directory to be made in,
// which must be the current one.
TEST_F(FileWrite, RelativePathsWriteIntoTheCurrentDirectory) {
    // The current directory belongs to the whole process, so it is put back before the checks and
    // before later tests run.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const uint8_t bytes[] = {'x'};
    EXPECT_EQ(write_binary("here.bin", bytes, 1), 1);
    std::filesystem::current_path(before);
    EXPECT_EQ(temp_dir::read(dir.file("here.bin")), "x");
    EXPECT_EQ(dir.entry_count(), 1u);
}

// The mode the temporary file had the moment it was made, before anything was written to it.
unsigned temporary_mode_seen = 0;

// Passes the creation on to the system and then looks at the fresh descriptor. The mode lands in a
// global of the calling process, so a case that runs in a child does not change the parent's
// value.
file_write_ops ops_noting_the_temporary_mode() {
    file_write_ops ops = system_file_write;
    ops.create = [](const char* path, unsigned mode) {
        const int fd = system_file_write.create(path, mode);
        struct stat made {};
        // Asking by descriptor gives the mode of the very file just made, whatever its name.
        if (fd >= 0 && fstat(fd, &made) == 0) temporary_mode_seen = made.st_mode & 07777;
        return fd;
    };
    return ops;
}

// The paths the temporary file was tried at; the first three are taken already.
std::vector<std::string> names_tried;

// Refuses with EEXIST until the fourth attempt. The count is the size of names_tried, so the list
// must be cleared before each use or no name would be refused.
file_write_ops ops_finding_names_taken() {
    file_write_ops ops = system_file_write;
    ops.create = [](const char* path, unsigned mode) {
        names_tried.push_back(path);
        // The name has been added already, so sizes 1 to 3 are the refused tries.
        if (names_tried.size() <= 3) return errno = EEXIST, -1;
        return system_file_write.create(path, mode);
    };
    return ops;
}

// Follows links, so for a link it gives the mode of the target. A file that cannot be examined
// gives 0, which matches none of the modes expected here.
unsigned mode_of(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the
// content is on file when this returns.
void put(const std::string& path, std::string_view content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Names starting with a dot are counted too, so a leftover temporary file shows; "." and ".." are
// not.
long entries(const std::string& directory) {
    return std::distance(std::filesystem::directory_iterator(directory),
                         std::filesystem::directory_iterator());
}

// lstat looks at the link itself, where stat would describe what it points to.
bool is_link(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Used to see that a special file is still there and was not replaced by a regular one.
bool has_type(const std::string& path, mode_t type) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

// Temporary files of this process left in a directory.
int own_temporaries(const std::string& directory) {
    // The dash after the process id belongs to the prefix: without it, id 12 would also match the
    // files of id 123.
    const std::string prefix = ".vexo-" + std::to_string(getpid()) + "-";
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(directory))
        count += e.path().filename().string().rfind(prefix, 0) == 0;
    return count;
}

// A process id that belonged to a process which has ended.
pid_t dead_pid() {
    // Waiting for the child matters: until it is reaped, an ended process still holds its id and
    // would pass for a live one.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Reads a FIFO on a thread of its own while it is written, until the writer closes it.
struct fifo_reader {
    // A blocking open would wait for a writer, which comes later on this same thread, so the test
    // would hang. The non-blocking flag is dropped afterwards, so that reads wait for data once a
    // writer is there.
    void start(const std::string& path) {
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK); // there is a reader before the write starts
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        thread = std::thread([this] {
            char buffer[4096];
            // A read of 0 ends the loop once something has been received, or once finish has asked
            // for it. Until then it means that no writer has come yet, and the loop tries again.
            for (;;) {
                const ssize_t got = read(fd, buffer, sizeof buffer);
                if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
                // Before the writer opens, a read finds no writer and returns 0 as well.
                if (got <= 0 && (!received.empty() || stop)) break;
            }
        });
    }
    // Asking to stop cuts nothing off, as the thread still drains the pipe until a read returns no
    // data. This must be called before the object goes away, because destroying a joinable
    // std::thread ends the program.
    std::string finish() {
        stop = true;
        // received belongs to the thread until this join, so it is not touched earlier.
        if (thread.joinable()) thread.join();
        if (fd >= 0) close(fd);
        fd = -1;
        return received;
    }
    int fd = -1;
    std::thread thread;
    // Set by the test's thread while the reader's thread polls it, hence atomic.
    std::atomic<bool> stop{false};
    std::string received;
};

// One kind of target: how it is made (in a fresh directory of its own), what write_file answers,
// and what must hold afterwards.
struct target_case {
    const char* name;
    std::function<std::string(const std::string& base)> prepare; // the path to write
    std::string reason;                                          // empty: the write succeeds
    // Runs in the parent even when the write was done in a child.
    std::function<void(const std::string& base, const std::string& path)> check;
    // Used by cases that name no operations of their own: an ordinary write that also records the
    // temporary file's mode.
    file_write_ops ops = ops_noting_the_temporary_mode();
    bool unprivileged = false; // written by a user other than root
    // 0 leaves the limit as it is.
    rlim_t size_limit = 0;     // a file size limit during the write, as a full disk
};

// write_file in this process, or in a child for a size limit or another user. Returns false
// when the case cannot be run here (root that cannot become another user).
bool run_case(const target_case& c, const std::string& path, const std::string& bytes, std::string* reason) {
    // Ordinary cases stay in this process, because their checks read temporary_mode_seen and
    // names_tried, and changes a child made to those would be lost.
    if (!c.unprivileged && c.size_limit == 0) {
        *reason = write_file(path.c_str(), bytes, c.ops);
        return true;
    }
    // Carries the child's answer back, as an exit code has no room for a text.
    int channel[2];
    if (pipe(channel) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // Set in the child alone, since a lowered limit would also hit later writes of the parent.
        if (c.size_limit != 0) {
            std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of ending us
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = c.size_limit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. A test not started by root is an ordinary user already and skips this. Exit code
        // 2 means the case cannot be run.
        if (c.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        const std::string answer = write_file(path.c_str(), bytes, c.ops);
        // A successful write has an empty answer; writing 0 bytes returns 0, so that counts as
        // sent too.
        const bool sent =
            write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        _exit(sent ? 0 : 1);
    }
    // The parent has to close its copy of the writing end, or the reads below would never see the
    // end of the pipe.
    close(channel[1]);
    reason->clear();
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        reason->append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Code 1 means the answer was not sent. Code 2 is let through here and becomes the false
    // result below.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 1) << "the child could not report";
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

// Every case gets a directory of its own and goes through prepare, run_case and check in that
// order. The same payload is written each time, so a case differs only in its target, its
// operations and who writes.
TEST_F(FileWrite, EachKindOfTargetIsWrittenAsItNeeds) {
    // Fixes what a new file gets: 0666 without the bits of 027 is 0640, whatever umask the tests
    // were started with.
    const mode_t umask_before = umask(027);
    // Other users must reach into the directory for the case that writes as one.
    std::filesystem::permissions(dir.path(),
                                 std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add);
    std::string payload(256 * 1024, '\0'); // more than a pipe holds at once
    // i * 31 alone would repeat every 256 bytes. The slow term i / 251 breaks that: byte 0 is 0
    // while byte 256 is 1, so a lost or swapped block changes the content.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 31 + i / 251);
    // The mode is set after the file is made, because the umask would cut it at creation.
    const auto write_old = [](const std::string& path, unsigned mode) {
        put(path, "old");
        chmod(path.c_str(), mode);
        return path;
    };
    const auto expect_payload = [&](const std::string& path) {
        // Compared inside EXPECT_TRUE, so that a mismatch does not print 256 KB twice.
        EXPECT_TRUE(temp_dir::read(path) == payload);
    };
    const auto expect_old = [](const std::string& path) { EXPECT_EQ(temp_dir::read(path), "old"); };
    // These three carry state from a case's prepare to its check. The lambdas hold them by
    // reference, so they are declared ahead of the table and outlive it.
    fifo_reader reader;
    pid_t dead = 0;
    struct stat owner_before {};

    file_write_ops rename_fails = ops_noting_the_temporary_mode();
    rename_fails.rename = [](const char*, const char*) { return errno = EXDEV, -1; };
    file_write_ops directory_sync_fails = ops_noting_the_temporary_mode();
    directory_sync_fails.sync_directory = [](const char*) { return errno = EIO, -1; };

    const std::vector<target_case> cases = {
        {"a new regular file: its mode is what the umask leaves of 0666",
         [](const std::string& base) { return base + "/new.txt"; }, "",
         [&](const std::string&, const std::string& path) {
             expect_payload(path);
             EXPECT_EQ(mode_of(path), 0640u);
             // Bits outside 0640 must be absent, fewer are fine: 0600 passes, 0644 fails.
             EXPECT_EQ(temporary_mode_seen & ~0640u, 0u) << std::oct << temporary_mode_seen;
         }},
        {"an old regular file keeps its mode; the temporary file is never more open",
         [&](const std::string& base) { return write_old(base + "/old.txt", 0604); }, "",
         [&](const std::string&, const std::string& path) {
             expect_payload(path);
             // The umask of 027 would make 0600 out of 0604, so this mode shows up only if it is
             // set explicitly.
             EXPECT_EQ(mode_of(path), 0604u);
             EXPECT_EQ(temporary_mode_seen & ~0604u, 0u) << std::oct << temporary_mode_seen;
         }},
        {"an old file of another owner keeps its owner, where we may give files away",
         [&](const std::string& base) {
             const std::string path = write_old(base + "/owned.txt", 0640);
             [[maybe_unused]] const int given = chown(path.c_str(), 65534, 65534); // root only
             owner_before = {};
             // Without root the chown fails and the file stays ours. The check therefore compares
             // with the owner read here instead of assuming 65534.
             stat(path.c_str(), &owner_before);
             return path;
         },
         "",
         [&](const std::string&, const std::string& path) {
             expect_payload(path);
             struct stat info {};
             ASSERT_EQ(stat(path.c_str(), &info), 0);
             EXPECT_EQ(info.st_uid, owner_before.st_uid);
             EXPECT_EQ(info.st_gid, owner_before.st_gid);
             EXPECT_EQ(info.st_mode & 07777, 0640u);
         }},
        {"a symbolic link: its target is replaced and the link stays",
         [&](const std::string& base) {
             // 0600 differs from the 0640 of a new file, so the check can tell that the mode came
             // from the link's target and not from the umask.
             write_old(base + "/real.txt", 0600);
             symlink((base + "/real.txt").c_str(), (base + "/link").c_str());
             return base + "/link";
         },
         "",
         [&](const std::string& base, const std::string& path) {
             EXPECT_TRUE(is_link(path));
             EXPECT_EQ(std::filesystem::read_symlink(path), base + "/real.txt");
             expect_payload(base + "/real.txt");
             EXPECT_EQ(mode_of(base + "/real.txt"), 0600u);
         }},
        {"a chain of relative links, each relative to its own directory",
         [&](const std::string& base) {
             std::filesystem::create_directory(base + "/sub");
             write_old(base + "/real.txt", 0644);
             symlink("sub/second", (base + "/first").c_str());
             // This link must be read from within sub, which leads to real.txt in base. Read from
             // base, it would point outside the case's directory.
             symlink("../real.txt", (base + "/sub/second").c_str());
             return base + "/first";
         },
         "",
         [&](const std::string& base, const std::string& path) {
             EXPECT_TRUE(is_link(path));
             EXPECT_TRUE(is_link(base + "/sub/second"));
             expect_payload(base + "/real.txt");
             EXPECT_EQ(std::filesystem::read_symlink(base + "/sub/second"), "../real.txt");
         }},
        {"a dangling link: its target is made",
         [](const std::string& base) {
             symlink("made.txt", (base + "/link").c_str());
             return base + "/link";
         },
         "",
         [&](const std::string& base, const std::string& path) {
             EXPECT_TRUE(is_link(path));
             expect_payload(base + "/made.txt");
             // There was no old file to copy a mode from, so the umask decides, as for any new
             // file.
             EXPECT_EQ(mode_of(base + "/made.txt"), 0640u);
         }},
        {"links in a loop",
         [](const std::string& base) {
             symlink("b", (base + "/a").c_str());
             symlink("a", (base + "/b").c_str());
             return base + "/a";
         },
         "too many levels of symbolic links",
         [](const std::string& base, const std::string& path) {
             EXPECT_TRUE(is_link(path));
             EXPECT_TRUE(is_link(base + "/b"));
         }},
        {"a character device is written in place and stays a device",
         [](const std::string& base) {
             // A node of our own for the null device where we may make one, else the system's.
             const std::string node = base + "/null";
             // Making a device node takes privileges. With one of our own, a wrong replacement
             // would hit the test's node and leave the system's alone.
             return mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? node : std::string("/dev/null");
         },
         "",
         [](const std::string&, const std::string& path) {
             struct stat info {};
             ASSERT_EQ(lstat(path.c_str(), &info), 0);
             EXPECT_TRUE(S_ISCHR(info.st_mode));
             EXPECT_EQ(info.st_rdev, makedev(1, 3));
         }},
        {"a FIFO with a reader: the reader gets every byte",
         [&](const std::string& base) {
             const std::string fifo = base + "/fifo";
             mkfifo(fifo.c_str(), 0600);
             // The reader has to run before the write begins, since the payload does not fit into
             // the pipe and the writer depends on someone emptying it.
             reader.start(fifo);
             return fifo;
         },
         "",
         [&](const std::string&, const std::string& path) {
             EXPECT_TRUE(reader.finish() == payload);
             EXPECT_TRUE(has_type(path, S_IFIFO));
         }},
        {"a FIFO without a reader fails at once",
         [](const std::string& base) {
             // Opening a FIFO for writing normally waits for a reader, so a hang here would mean
             // that the writer waited instead of giving up.
             mkfifo((base + "/fifo").c_str(), 0600);
             return base + "/fifo";
         },
         "no reader on the FIFO",
         [](const std::string&, const std::string& path) { EXPECT_TRUE(has_type(path, S_IFIFO)); }},
        {"a directory is refused", [](const std::string& base) { return base; }, "is a directory",
         [](const std::string& base, const std::string&) { EXPECT_EQ(entries(base), 0); }},
        {"a link to a directory is refused",
         [](const std::string& base) {
             std::filesystem::create_directory(base + "/sub");
             symlink("sub", (base + "/link").c_str());
             return base + "/link";
         },
         "is a directory",
         [](const std::string& base, const std::string&) {
             EXPECT_TRUE(std::filesystem::is_empty(base + "/sub"));
         }},
        {"a missing directory", [](const std::string& base) { return base + "/none/new.txt"; },
         "no such file or directory",
         [](const std::string& base, const std::string&) {
             EXPECT_FALSE(std::filesystem::exists(base + "/none"));
         }},
        {"a read-only directory, written by an ordinary user",
         [&](const std::string& base) {
             // The file itself may be written by anyone and just the directory forbids it, so this
             // shows that the writer does not fall back to overwriting the file in place.
             write_old(base + "/old.txt", 0666);
             chmod(base.c_str(), 0555);
             return base + "/old.txt";
         },
         "permission denied",
         [&](const std::string& base, const std::string& path) {
             expect_old(path);
             // Restores write permission, without which an ordinary user could not remove the
             // directory's content.
             chmod(base.c_str(), 0755);
         },
         ops_noting_the_temporary_mode(), true},
        {"a full disk part way through",
         [&](const std::string& base) { return write_old(base + "/old.txt", 0644); }, "file too large",
         [&](const std::string& base, const std::string& path) {
             expect_old(path);
             // The payload of 262144 bytes breaks off at the limit of 40000, and the cut temporary
             // file has to be gone.
             EXPECT_EQ(entries(base), 1);
         },
         ops_noting_the_temporary_mode(), false, 40000},
        {"the rename fails", [&](const std::string& base) { return write_old(base + "/old.txt", 0644); },
         "invalid cross-device link",
         [&](const std::string& base, const std::string& path) {
             expect_old(path);
             EXPECT_EQ(entries(base), 1);
         },
         rename_fails},
        {"the directory cannot be synced after the rename: the write stands",
         [&](const std::string& base) { return write_old(base + "/old.txt", 0644); }, "",
         [&](const std::string&, const std::string& path) { expect_payload(path); }, directory_sync_fails},
        {"names taken are passed over: each try is a new name of this process's, which the clean-up reads",
         [](const std::string& base) {
             // Emptied here because the operations count their refusals by the size of this list.
             names_tried.clear();
             return base + "/new.txt";
         },
         "",
         [&](const std::string& base, const std::string& path) {
             expect_payload(path);
             // Three refused names and the one that was accepted.
             ASSERT_EQ(names_tried.size(), 4u);
             const std::string head = base + "/.vexo-" + std::to_string(getpid()) + "-";
             for (const std::string& name : names_tried) {
                 SCOPED_TRACE(name);
                 ASSERT_EQ(name.rfind(head, 0), 0u);
                 // Leaves room for at least one digit between the prefix and ".tmp".
                 ASSERT_GT(name.size(), head.size() + 4);
                 EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
                 const std::string number = name.substr(head.size(), name.size() - head.size() - 4);
                 EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos);
             }
             // A set drops duplicates, so a size of 4 means that no name was tried twice.
             EXPECT_EQ(std::set<std::string>(names_tried.begin(), names_tried.end()).size(), 4u);
         },
         ops_finding_names_taken()},
        {"temporary files of ended runs are removed, those of live processes kept",
         [&](const std::string& base) {
             dead = dead_pid();
             // Has the form of a real temporary file, the process id and then a number, so the id
             // alone decides whether it goes.
             put(base + "/.vexo-" + std::to_string(dead) + "-3.tmp", "cut off");
             put(base + "/.vexo-1-0.tmp", "still being written");
             // The parent process stands for another run that is still writing into this
             // directory.
             put(base + "/.vexo-" + std::to_string(getppid()) + "-7.tmp", "still being written");
             // Has no process id in its name, so it must be left alone.
             put(base + "/.vexo-notapid.tmp", "not ours");
             return base + "/new.txt";
         },
         "",
         [&](const std::string& base, const std::string& path) {
             expect_payload(path);
             EXPECT_FALSE(std::filesystem::exists(base + "/.vexo-" + std::to_string(dead) + "-3.tmp"));
             EXPECT_TRUE(std::filesystem::exists(base + "/.vexo-1-0.tmp"));
             EXPECT_TRUE(std::filesystem::exists(base + "/.vexo-" + std::to_string(getppid()) + "-7.tmp"));
             EXPECT_TRUE(std::filesystem::exists(base + "/.vexo-notapid.tmp"));
         }},
    };

    int number = 0;
    for (const target_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = dir.file("case" + std::to_string(++number));
        std::filesystem::create_directory(base);
        // Under the umask the directory came out as 0750, which would lock out the case that
        // writes as another user.
        chmod(base.c_str(), 0755);
        // Cleared so that a mode seen in an earlier case cannot satisfy this one.
        temporary_mode_seen = 0;
        const std::string path = c.prepare(base);
        std::string reason;
        if (!run_case(c, path, payload, &reason)) {
            std::printf("[ skipped  ] %s: cannot become another user\n", c.name);
            // A skipped case does not reach its check, which would have made the directory
            // writable again.
            chmod(base.c_str(), 0755);
            continue;
        }
        EXPECT_EQ(reason, c.reason);
        c.check(base, path);
        // This matches files named for the parent's process id. The full-disk case writes from a
        // child with another id, so it counts the directory's entries itself.
        EXPECT_EQ(own_temporaries(base), 0);
    }
    // The umask belongs to the whole process and would otherwise affect the tests that follow.
    umask(umask_before);
}

TEST(RamImage, SavedFromAddress0x40As2045LinesAndLoadedBack) {
    temp_dir dir;
    const auto owned = std::make_unique<machine>();
    machine& m = *owned;
    machine_init(m);
    for (std::size_t a = 0; a < 0x8000; ++a) m.memory[a] = static_cast<uint8_t>(a * 13 + 5);
    const std::string path = dir.file("ram.txt");
    EXPECT_EQ(save_ram_image(m, path.c_str()), 0x7FC0);
    const std::string text = temp_dir::read(path);
    // 0x7FC0 is 32704 bytes, which makes 2044 records of 16 bytes, and the end record is one line
    // more.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2045);
    // Reads as 0x10 data bytes at address 0x0040, record type 00.
    EXPECT_EQ(text.substr(0, 9), ":10004000");
    EXPECT_EQ(text.substr(text.size() - 12), ":00000001FF\n");

    const auto saved = m.memory;
    m.memory = {};
    load_ram_image(m, path.c_str());
    EXPECT_TRUE(std::equal(m.memory.begin() + 0x40, m.memory.begin() + 0x8000, saved.begin() + 0x40));
    EXPECT_EQ(m.memory[0x3F], 0); // the restart area is never saved

    // Records for the ROM windows are not stored; a missing image changes nothing.
    dir.write("rom-area.txt", ":0280000011224B\n:00000001FF\n");
    load_ram_image(m, dir.file("rom-area.txt").c_str());
    // The record in that file has a correct checksum and carries 0x11 for this address, so it is
    // the address that keeps the byte out.
    EXPECT_EQ(m.memory[0x8000], 0);
    load_ram_image(m, dir.file("missing.txt").c_str());
    load_ram_image(m, "");
    EXPECT_TRUE(std::equal(m.memory.begin() + 0x40, m.memory.begin() + 0x8000, saved.begin() + 0x40));
    EXPECT_EQ(save_ram_image(m, ""), 0);
}

} // namespace
} // namespace vexo
