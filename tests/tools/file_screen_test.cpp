// The File screen: memory ranges to Intel HEX files and files into RAM, with its status line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "cpu/z80.h"
#include "frontends/sdl/input.h"
#include "support/drive.h"
#include "tools/menu.h"
#include "tools/tool_input.h"
#include "tools_fixture.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

using rows = std::vector<std::string>;

class FileScreen : public ToolsFixture {
  protected:
    // The keys, then OFF on the File screen; the status line it showed last.
    std::string status_after(const std::string& keys) {
        type(keys + "{off}");
        EXPECT_EQ(file_menu(m), 1);
        EXPECT_LE(input.script.size(), 1u) << "only the release of the final OFF may be left";
        return screen()[4];
    }
    static std::string hex_of(int first, int last, uint8_t value) {
        std::ostringstream hex;
        for (int a = first; a <= last; a += 16) {
            char record[16];
            std::snprintf(record, sizeof record, ":10%04X00", a);
            char byte[3];
            std::snprintf(byte, sizeof byte, "%02X", value);
            hex << record;
            for (int i = 0; i < 16; ++i) hex << byte;
            char checksum[4];
            std::snprintf(checksum, sizeof checksum, "%02X",
                          (0x100 - ((0x10 + (a >> 8) + (a & 0xFF) + 16 * value) & 0xFF)) & 0xFF);
            hex << checksum << "\n";
        }
        return hex.str() + ":00000001FF\n";
    }
};

TEST_F(FileScreen, Layout) {
    type("{off}");
    file_menu(m);
    EXPECT_EQ(screen(), (rows{"      <<< FILE >>>", "", "  Read  Write", "", "", ""}));
}

TEST_F(FileScreen, WriteSavesTheRangeAsIntelHex) {
    for (int i = 0; i < 0x100; ++i) m.memory[0x100 + i] = static_cast<uint8_t>(i);
    EXPECT_EQ(status_after("w100{return}1ff{return}out.hex{return}"), "WRITE OK:0100-01FF");
    m.memory = {};
    uint16_t lowest = 0;
    EXPECT_EQ(load_program(m, &lowest, "out.hex"), 0x100);
    EXPECT_EQ(lowest, 0x100);
    EXPECT_EQ(m.memory[0x1FF], 0xFF);
}

TEST_F(FileScreen, WriteFailuresAndCancels) {
    struct test_case {
        const char* keys;
        const char* status;
    } cases[] = {
        {"w123456{return}", ""},              // six digits: back without a change
        {"w{tab}", ""},                       // the field ended another way
        {"w100{return}zz{return}", ""},       // not hexadecimal
        {"w100{return}200{return}{off}", ""}, // the chooser cancelled
        {"w0{return}f{return}nodir/x.hex{return}", "WRITE ERROR"},
        {"w200{return}100{return}back.hex{return}", "WRITE ERROR"}, // ends before it starts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        reset_keys();
        EXPECT_EQ(status_after(c.keys), c.status);
    }
    EXPECT_FALSE(std::filesystem::exists("back.hex"));
}

TEST_F(FileScreen, ReadLoadsAFileAndTheStatusStays) {
    write_file("in.hex", hex_of(0x200, 0x2FF, 0x77));
    EXPECT_EQ(status_after("rin.hex{return}x{down}"), "READ OK:0200-02FF");
    EXPECT_EQ(m.memory[0x200], 0x77);
    EXPECT_EQ(m.memory[0x2FF], 0x77);

    reset_keys();
    EXPECT_EQ(status_after("rmissing.hex{return}"), "READ ERROR");
    reset_keys();
    write_file("bad.hex", "hello\n");
    EXPECT_EQ(status_after("rbad.hex{return}"), "READ ERROR");
    reset_keys();
    // An empty name or a cancelled chooser leaves the status as it was.
    EXPECT_EQ(status_after("rmissing.hex{return}r{return}r{off}"), "READ ERROR");
}

// A host path keeps the case its letters are typed in, whatever the caps state.
TEST_F(FileScreen, ReadTakesTheNameInTheCaseTyped) {
    write_file("MixedCase.hex", hex_of(0x300, 0x30F, 0x42));
    struct test_case {
        bool caps;
        const char* keys;
    } cases[] = {
        {false, "{+shift}m{-shift}ixed{+shift}c{-shift}ase.hex"},
        {true, "{+shift}m{-shift}ixed{+shift}c{-shift}ase.hex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        reset_keys();
        m.memory[0x300] = 0;
        m.memory[caps_flags_address] = c.caps ? caps_lock_bit : 0;
        EXPECT_EQ(status_after(std::string("r") + c.keys + "{return}"), "READ OK:0300-030F");
        EXPECT_EQ(m.memory[0x300], 0x42);
    }
}

TEST_F(FileScreen, ClsAndOnCloseAfterTheKeyIsUp) {
    for (const char* key : {"{cls}", "{on}"}) {
        SCOPED_TRACE(key);
        reset_keys();
        type(key);
        EXPECT_EQ(file_menu(m), 1);
        EXPECT_TRUE(input.script.empty());
    }
}

} // namespace
} // namespace vexo
