// The machine language monitor, typed at as a user would.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/images.h"
#include "machine/machine.h"
#include "base/model.h"
#include "config/settings.h"
#include "cpu/z80.h"
#include "frontends/sdl/input.h"
#include "base/keys.h"
#include "hw/sio.h"
#include "support/drive.h"
#include "tools/monitor.h"
#include "tools/tool_input.h"
#include "tools_fixture.h"
#include "frontends/sdl/program.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

using rows = std::vector<std::string>;

class Monitor : public ToolsFixture {
  protected:
    // Caps lock on for the command letters, the keys, then OFF at the prompt; the screen after.
    rows run(const std::string& keys) {
        if ((m.memory[caps_flags_address] & caps_lock_bit) == 0) type("{capslock}");
        type(keys + "{off}");
        monitor(m);
        EXPECT_TRUE(input.script.empty() || input.script.size() == 1) << "the monitor ended early";
        return screen();
    }
    void poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) m.memory[address++] = b;
    }
};

TEST_F(Monitor, OpensWithItsTitleAndPrompt) {
    EXPECT_EQ(run(""), (rows{"MACHINE LANGUAGE MONITOR", "*", "", "", "", ""}));
    reset_keys();
    EXPECT_EQ(run("ab{tab}{return}"), (rows{"MACHINE LANGUAGE MONITOR", "*AB", "*", "*", "", ""}));
}

TEST_F(Monitor, BadCommandsAreSyntaxErrors) {
    for (const char* line : {"DX", "D 100", "{capslock}d{capslock}100", "G", "W100", "W100,", "W,200",
                             "W200,100", "W0,10001", "Q", "USERX", "U X", "E-1", "GZ"}) {
        SCOPED_TRACE(line);
        reset_keys();
        m.memory = {};
        const rows screen = run(std::string(line) + "{return}");
        EXPECT_EQ(screen[2], " SYNTAX ERROR");
        EXPECT_EQ(screen[3], "*");
    }
}

TEST_F(Monitor, UserReservesTheMachineLanguageArea) {
    const rows screen = run("USER{return}USER7FFF{return}USER50{return}");
    EXPECT_EQ(screen,
              (rows{"FREE:NOT RESERVED", "*USER7FFF", "FREE:0100-7FFF", "*USER50", "FREE:0100-7FFF", "*"}));
    EXPECT_EQ(m.memory[0x7FFE], 0x00);
    EXPECT_EQ(m.memory[0x7FFF], 0x80);
}

TEST_F(Monitor, ReadLoadsTheSerialInputFile) {
    EXPECT_EQ(run("R{return}")[2], "READ ERROR");

    std::ostringstream hex;
    for (int a = 0x200; a < 0x300; a += 16) {
        char record[64], checksum[4];
        std::snprintf(record, sizeof record, ":10%04X00", a);
        std::snprintf(checksum, sizeof checksum, "%02X",
                      (0x100 - ((0x10 + (a >> 8) + (a & 0xFF) + 16 * 0x55) & 0xFF)) & 0xFF);
        hex << record << std::string(32, '5') << checksum << "\n";
    }
    hex << ":00000001FF\n";
    m.sio.sio_in_path = write_file("in.hex", hex.str()).string();
    reset_keys();
    EXPECT_EQ(run("R{return}")[2], "INFO:0200-02FF");
    EXPECT_EQ(m.memory[0x2FF], 0x55);
}

TEST_F(Monitor, WriteSavesTheRangeBelowTheSecondAddress) {
    EXPECT_EQ(run("W100,200{return}")[2], "WRITE ERROR") << "no output file";

    for (int i = 0; i < 0x100; ++i) m.memory[0x100 + i] = static_cast<uint8_t>(i);
    m.sio.sio_out_path = (temp_dir() / "out.hex").string();
    reset_keys();
    EXPECT_EQ(run("W100,200{return}")[2], "*") << "success prints nothing";
    m.memory = {};
    uint16_t lowest = 0;
    EXPECT_EQ(load_program(m, &lowest, m.sio.sio_out_path.c_str()), 0x100);
    EXPECT_EQ(lowest, 0x100);
    EXPECT_EQ(m.memory[0x1FF], 0xFF);
    EXPECT_EQ(m.memory[0x200], 0x00);
}

TEST_F(Monitor, DumpScreen) {
    for (int i = 0; i < 32; ++i) m.memory[0x100 + i] = static_cast<uint8_t>(0x30 + i);
    run("D100XYZ{return}" + std::string(take_snapshot) + "{cls}");
    EXPECT_EQ(snapshot(), (rows{
                              "0100 : 30 31 32 33  0123",
                              "(78)   34 35 36 37  4567",
                              "       38 39 3A 3B  89:;",
                              "       3C 3D 3E 3F  <=>?",
                              "0110 : 40 41 42 43  @ABC",
                              "(78)   44 45 46 47  DEFG",
                          }));

    // Bytes outside the font's range show as dots; 0x10 shows its own glyph.
    poke(0x100, {0x41, 0x00, 0xFF, 0x10});
    reset_keys();
    run("D{return}" + std::string(take_snapshot) + "{cls}");
    EXPECT_EQ(snapshot()[0], "0100 : 41 00 FF 10  A..\x10");
}

TEST_F(Monitor, DumpMovesAndWraps) {
    struct test_case {
        const char* keys;
        const char* first_row;
    } cases[] = {
        {"D0{return}", "0100 :"},     {"D100{return}{down}{down}{up}", "0110 :"},
        {"D0{return}{up}", "00F0 :"}, {"DFFF5{return}{down}", "0000 :"},
        {"D7{return}{up}", "FFF0 :"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        reset_keys();
        run(std::string(c.keys) + take_snapshot + "{cls}");
        EXPECT_EQ(snapshot()[0].substr(0, 6), c.first_row);
    }
}

TEST_F(Monitor, DumpOfTheTopLineShowsTheDashRowOnThePcG850Only) {
    m.memory[0xFFFF] = 0x5A;
    run("DFFF5{return}" + std::string(take_snapshot) + "{cls}");
    const rows g850 = snapshot();
    EXPECT_EQ(g850[0], "FFF0 : 00 00 00 00  ....");
    EXPECT_EQ(g850[3], "       00 00 00 5A  ...Z");
    EXPECT_EQ(g850[4], "------------------------");
    EXPECT_EQ(g850[5], "");

    use_model(model_e200);
    reset_keys();
    run("DFFF5{return}" + std::string(take_snapshot) + "{cls}");
    EXPECT_EQ(snapshot(), (rows{"FFF0 : 00 00 00 00  ....", "(5A)   00 00 00 00  ....",
                                "       00 00 00 00  ....", "       00 00 00 5A  ...Z"}));
}

TEST_F(Monitor, EditorWritesNibblesIntoRam) {
    m.memory[0x100] = 0x12;
    m.memory[0x101] = 0x34;
    run("E100{return}f3{right}{right}a{cls}");
    EXPECT_EQ(m.memory[0x100], 0xF3);
    EXPECT_EQ(m.memory[0x101], 0x34);
    EXPECT_EQ(m.memory[0x102], 0xA0) << "right twice skips the low nibble of 0101 and the high one of 0102";

    // Shifted keys are no digits; the other keys only redraw.
    reset_keys();
    run("E200{return}{+shift}f{-shift}{space}9{cls}");
    EXPECT_EQ(m.memory[0x200], 0x90);
}

TEST_F(Monitor, EditorStaysInRamAndWrapsAround) {
    struct test_case {
        const char* keys;
        uint16_t written;
        uint8_t value;
    } cases[] = {
        // From the second byte at 0000, up goes to row 3 of 7FF0.
        {"E1{return}{up}f", 0x7FFD, 0xF0},
        {"E7FFF{return}{right}{right}f", 0x0000, 0xF0},
        {"E8000{return}f", 0x0000, 0xF0},
        {"E100{return}{left}f", 0x00FF, 0x0F},
        {"E100{return}{down}{down}{down}{down}e", 0x0110, 0xE0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        reset_keys();
        m.memory = {};
        run(std::string(c.keys) + "{cls}");
        EXPECT_EQ(m.memory[c.written], c.value);
    }
}

TEST_F(Monitor, EditorCursorBlinksEveryHalfSecond) {
    struct test_case {
        int frames;
        bool shown;
    } cases[] = {{0, true}, {27, true}, {28, false}, {57, false}, {58, true}};
    // The screen is read wait + 2 frames after the redraw that {up} caused: one frame takes the
    // release of {up} and one the press of the menu key. At 60 frames a second the mark is on
    // for frames 0 to 29 and off for 30 to 59.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        reset_keys();
        run("E1{return}{up}{wait " + std::to_string(c.frames) + "}" + take_snapshot + "{cls}");
        const rows screen = snapshot();
        EXPECT_EQ(screen[0].substr(0, 7), "7FF0 : ");
        // Byte 13 of the block: row 3, high nibble at column 10.
        EXPECT_EQ(screen[3][10], c.shown ? '\x10' : '0');
    }
}

TEST_F(Monitor, UnassembleListsOneInstructionPerRow) {
    poke(0x100, {0x3E, 0x0A,             // ld A, 0ah
                 0xC3, 0x34, 0x12,       // jp 1234h
                 0x00,                   // nop
                 0x18, 0xFE,             // jr -2
                 0xED, 0x43, 0x34, 0x12, // ld (1234h), BC
                 0xDD, 0xCB, 0x05, 0x46, // bit 0, (IX+5)
                 0xC9});                 // ret
    run("U100{return}{off}" + std::string(take_snapshot) + "{cls}");
    EXPECT_EQ(snapshot(), (rows{"0100:ld A, 0ah", "0102:jp 1234h", "0105:nop", "0106:jr -2",
                                "0108:ld (1234h), BC", "010C:bit 0, (IX+5)"}));

    reset_keys();
    run("U100{return}{down}{down}" + std::string(take_snapshot) + "{cls}");
    EXPECT_EQ(snapshot()[0], "0105:nop");

    // Without an address the listing starts at the CPU's PC; the bytes wrap after FFFF.
    m.cpu.PC = 0xFFFF;
    m.memory[0xFFFF] = 0x3E;
    m.memory[0x0000] = 0x0A;
    reset_keys();
    run("U{return}" + std::string(take_snapshot) + "{cls}");
    EXPECT_EQ(snapshot()[0], "FFFF:ld A, 0ah");
    EXPECT_EQ(snapshot()[1].substr(0, 5), "0001:");
}

TEST_F(Monitor, GoRunsTheProgramUntilItReturns) {
    poke(0x100, {0x3E, 0x2A,       // ld a, 2Ah
                 0x32, 0x00, 0x70, // ld (7000h), a
                 0xC9});           // ret
    m.memory[0x0000] = 0xC9;       // ret, as the restart vector holds after a reset
    const rows screen = run("G100{return}G0{return}");
    EXPECT_EQ(m.memory[0x7000], 0x2A);
    EXPECT_EQ(screen[1], "*G100");
    EXPECT_EQ(screen[2], "*G0");
    EXPECT_EQ(screen[3], "*");
    EXPECT_EQ(m.cpu.SP, 0x7FF8);
}

TEST_F(Monitor, RandomTypingNeverBreaksIt) {
    // Random keys, shift now and then, and often the start of a command or of a menu screen, so
    // that every screen gets its share. Left out: g (G would run whatever the typing left in RAM),
    // OFF (it would end the monitor at the first prompt) and caps lock (kept on for the commands).
    // Afterwards CLS and OFF back out of whatever screen is open.
    static const char* const starts[] = {"{return}D",     "{return}E",    "{return}U",     "{return}W",
                                         "{return}R",     "{return}USER", "{menu}f",       "{menu}fw",
                                         "{menu}fr{tab}", "{menu}s",      "{menu}si{tab}", "{tab}"};
    std::mt19937 random(850);
    for (int i = 0; i < 6000; ++i) {
        if (random() % 4 == 0) {
            type(starts[random() % std::size(starts)]);
            continue;
        }
        const int key = static_cast<int>(random() % 82);
        const bool left_out = key == tool_key::g || key == key_off || key == tool_key::capslock;
        const int code = key == 0 ? key_menu : left_out ? key_shift : key;
        input.script.push_back({scripted_event::press, code});
        if (random() % 4 == 0)
            input.script.push_back({scripted_event::wait, static_cast<int>(random() % 30)});
        input.script.push_back({scripted_event::release, code});
    }
    for (int i = 0; i < 12; ++i) type("{cls}{off}");
    m.memory[caps_flags_address] = caps_lock_bit;
    monitor(m);
    EXPECT_LT(input.script.size(), 12u * 4) << "the monitor ended before the typing did";
    EXPECT_FALSE(system_menu_is_open(m));
}

} // namespace
} // namespace vexo
