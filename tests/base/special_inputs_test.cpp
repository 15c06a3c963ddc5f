// Inputs that are not regular files: the program file, the RAM image, the ROM files and the key
// file named as a FIFO (with and without a writer), a directory, a socket or a device. Each is
// refused at once with its reason, or, a device, read as the file it gives; none is waited on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "base/images.h"
#include "base/input_file.h"
#include "machine/machine.h"
#include "frontends/sdl/ram_session.h"
#include "support/temp_dir.h"
#include "support/special_files.h"

namespace vexo {
namespace {

using testing_support::special_case;
using testing_support::special_cases;
using testing_support::special_entry;
using testing_support::special_kind;
using testing_support::temp_dir;

class SpecialInputs : public ::testing::Test {
  protected:
    // The entry of the case at name in the scratch directory; false (and the case skipped)
    // where the system cannot make one, as a socket with too long a path.
    bool make(const special_case& c, const std::string& name) {
        entry.reset(); // the last case's entry goes first: the name is taken again
        entry = std::make_unique<special_entry>(c.kind, dir.file(name));
        return entry->made();
    }
    void TearDown() override {
        ram_session_close();
        ram_session = {};
    }
    temp_dir dir;
    std::unique_ptr<special_entry> entry;
    std::unique_ptr<machine> m = std::make_unique<machine>();
};

TEST_F(SpecialInputs, TheOpenerTakesRegularFilesAndDevicesOnly) {
    const std::string file = dir.write("file.txt", "abc");
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, dir.file("to-fifo"));
    std::filesystem::create_symlink(file, dir.file("to-file"));
    struct open_case {
        const char* name;
        std::string path;
        input_kinds kinds;
        std::string problem; // empty: opened
        bool missing;
        std::string said; // what input_problem says of it: nothing of what is not there
    } cases[] = {
        {"a regular file", file, input_kinds::files_and_devices, "", false, ""},
        {"a link to one", dir.file("to-file"), input_kinds::files_only, "", false, ""},
        {"a character device", "/dev/null", input_kinds::files_and_devices, "", false, ""},
        {"a device where only files are looked at", "/dev/null", input_kinds::files_only,
         "is a device, not a file", false, ""},
        {"a link to a FIFO", dir.file("to-fifo"), input_kinds::files_and_devices, "is a FIFO, not a file",
         false, "is a FIFO, not a file"},
        {"nothing there", dir.file("missing"), input_kinds::files_and_devices,
         "cannot open: No such file or directory", true, ""},
        {"no name", "", input_kinds::files_and_devices, "no file named", false, ""},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.name);
        const input_file in = open_input(c.path.c_str(), c.kinds);
        EXPECT_EQ(static_cast<bool>(in), c.problem.empty());
        EXPECT_EQ(in.problem(), c.problem);
        EXPECT_EQ(in.missing(), c.missing);
        EXPECT_EQ(input_problem(c.path.c_str()), c.said);
    }
    // A regular file reads as ever, with waiting reads.
    const input_file in = open_input(file.c_str());
    ASSERT_TRUE(in);
    EXPECT_EQ(::fcntl(in.fd(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_TRUE(S_ISREG(in.status().st_mode));
}

TEST_F(SpecialInputs, EveryKindThatIsNotAFileIsRefusedWithItsName) {
    for (const special_case& c : special_cases) {
        SCOPED_TRACE(c.name);
        const bool made = make(c, "entry");
        // Only a socket may not be made, where the scratch directory's path is too long for one.
        EXPECT_TRUE(made || (c.kind == special_kind::socket && dir.file("entry").size() >= 100));
        if (!made) continue;
        const input_file in = open_input(dir.file("entry").c_str());
        EXPECT_EQ(static_cast<bool>(in), c.problem[0] == '\0');
        EXPECT_EQ(in.problem(), c.problem);
        EXPECT_EQ(input_problem(dir.file("entry").c_str()), c.problem);
    }
}

TEST_F(SpecialInputs, ProgramFiles) {
    for (const special_case& c : special_cases) {
        SCOPED_TRACE(c.name);
        if (!make(c, "prog.hex")) continue;
        const std::string path = dir.file("prog.hex");
        std::string why;
        EXPECT_EQ(load_program(*m, nullptr, path.c_str(), &why), -1);
        EXPECT_EQ(why, path + ": " + (c.problem[0] ? c.problem : "holds no data"));
    }
    // A device without line ends is refused at the first line's end of room, not read for ever.
    std::string why;
    EXPECT_EQ(load_program(*m, nullptr, "/dev/zero", &why), -1);
    EXPECT_EQ(why, "/dev/zero: line 1: line too long");
}

TEST_F(SpecialInputs, RamImages) {
    for (const special_case& c : special_cases) {
        SCOPED_TRACE(c.name);
        if (!make(c, "ram.txt")) continue;
        const ram_open_status status = ram_session_open(*m, dir.file("ram.txt"));
        if (c.problem[0] == '\0') {
            EXPECT_EQ(status, ram_open_status::none) << "a device that gives nothing is no image";
        } else {
            EXPECT_EQ(status, ram_open_status::unusable);
            EXPECT_EQ(ram_session.problem, c.problem);
            EXPECT_FALSE(ram_session.save_at_end) << "what is there is not saved over";
        }
        ram_session_close();
    }
    // A device that gives bytes which are no image is damaged, and is not copied to be kept:
    // /dev/zero would never end.
    EXPECT_EQ(ram_session_open(*m, "/dev/zero"), ram_open_status::damaged);
    EXPECT_FALSE(ram_session_keep_damaged(*m));
    EXPECT_EQ(ram_session.problem, "line 1: line too long; a device is not kept");
    EXPECT_FALSE(ram_session.save_at_end);
}

TEST_F(SpecialInputs, RomFiles) {
    const std::string base(64, '\x11');
    const std::string bank(rom_bank_size, '\x22');
    struct where_case {
        const char* name;
        const char* special;           // the file made special
        std::vector<const char*> good; // files of full size beside it
        int loaded, count;             // load_rom's result and the banks counted
    } wheres[] = {
        {"the base image", "base.bin", {"rom00.bin"}, 0, 0},
        {"bank 0", "rom00.bin", {"base.bin"}, 0, 0},
        {"bank 1, which ends the count", "rom01.bin", {"base.bin", "rom00.bin"}, 1, 1},
    };
    for (const where_case& w : wheres) {
        for (const special_case& c : special_cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            const temp_dir roms;
            entry.reset();
            entry = std::make_unique<special_entry>(c.kind, roms.file(w.special));
            if (!entry->made()) continue;
            for (const char* name : w.good) roms.write(name, name[0] == 'b' ? base : bank);
            m = std::make_unique<machine>();
            std::string problem = "stale";
            EXPECT_EQ(load_rom(*m, roms.path().c_str(), &problem), w.loaded);
            EXPECT_EQ(m->rom.rom_bank_count, w.count);
            // A device is read, and gives nothing: an empty file, said as one.
            EXPECT_EQ(problem, roms.file(w.special) + ": " + (c.problem[0] ? c.problem : "empty"));
        }
    }
    // A binary file refused leaves the bank to its HEX file, and then nothing is wrong.
    const temp_dir roms;
    roms.write("base.bin", base);
    special_entry fifo(special_kind::fifo_with_writer, roms.file("rom00.bin"));
    std::vector<uint8_t> memory(0x10000, 0x22);
    ASSERT_EQ(hex_write_file(roms.file("rom00.txt").c_str(), memory.data(), 0, rom_bank_size), rom_bank_size);
    std::string problem;
    EXPECT_EQ(load_rom(*m, roms.path().c_str(), &problem), 1);
    EXPECT_EQ(m->rom.rom_bank_count, 1);
    EXPECT_EQ(problem, "");
}

TEST_F(SpecialInputs, KeyFiles) {
    auto configure = [&](const std::string& keys_file) {
        const std::string argument = "-keys_file=" + keys_file;
        const char* argv[] = {"vexo", argument.c_str(), nullptr};
        configuration conf;
        m = std::make_unique<machine>();
        read_configuration(conf, *m, 2, argv, dir.file("vexoconfig.txt"));
        return conf;
    };
    for (const special_case& c : special_cases) {
        SCOPED_TRACE(c.name);
        if (!make(c, "keys.txt")) continue;
        const std::string path = dir.file("keys.txt");
        const configuration conf = configure(path);
        EXPECT_EQ(conf.error, c.problem[0] ? "keys_file \"" + path + "\": " + c.problem : "");
        EXPECT_TRUE(conf.script.empty());
    }
    // A device that never ends meets the size limit.
    EXPECT_EQ(configure("/dev/zero").error,
              "keys_file \"/dev/zero\": cannot read it (or it is larger than 1 MB)");
}

TEST_F(SpecialInputs, ConfigurationFileIsWarnedOfAndNotRead) {
    const char* argv[] = {"vexo", "-zoom=3"};
    for (const special_case& c : special_cases) {
        SCOPED_TRACE(c.name);
        if (!make(c, "vexoconfig.txt")) continue;
        const std::string path = dir.file("vexoconfig.txt");
        configuration conf;
        EXPECT_EQ(collect_entries(conf, 2, argv, path), 1) << "the command line's entry alone";
        const std::vector<std::string> warned =
            c.problem[0] ? std::vector<std::string>{path + ": " + c.problem + "; no setting is read from it"}
                         : std::vector<std::string>{};
        EXPECT_EQ(conf.warnings, warned);
    }
}

} // namespace
} // namespace vexo
