// Two machines on one cable (link): a program sent from the first reaches the second's memory,
// a line sent with the serial routines reaches the second's line read, and a run that would lose
// a file or run only half of what it was asked is refused before anything runs.
#include <string>
#include <vector>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

// CALL BCE8 opens the serial port, BFB2 sends the text at 010D, BCEB closes, RET ends the run.
//   0100 CD E8 BC  call 0BCE8h
//   0103 21 0D 01  ld hl, 010Dh
//   0106 CD B2 BF  call 0BFB2h
//   0109 CD EB BC  call 0BCEBh
//   010C C9        ret
//   010D           db "over the cable", 0Dh, 0Ah, 0
constexpr const char* line_sender = ":10010000CDE8BC210D01CDB2BFCDEBBCC96F76658A\n"
                                    ":0E0110007220746865206361626C650D0A00E0\n"
                                    ":00000001FF\n";

TEST(Link, AProgramSentFromTheFirstMachineIsInTheSecondsMemory) {
    struct case_ {
        const char* name;
        std::vector<std::string> first; // the first machine's arguments
        std::string keys;               // the first machine's keys
    };
    const case_ cases[] = {
        {"the SIO screen's In on the cable",
         {},
         "{wait 30}{menu}siprog.hex{return}{wait 20}{off}{wait 5}{off}"},
        {"the monitor's W", {"prog.hex"}, "{wait 30}W100,141{return}{wait 20}{off}"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        VEXO_E2E_WORKSPACE(w);
        const std::string program = temp_dir::read(source_path("examples/greeting.hex"));
        w.write("prog.hex", program);
        // The second machine's R comes after the program has gone out; its OFF ends its run.
        w.write("second.txt", "keys {wait 300}R{return}{wait 10}{off}\n"
                              "lcd_text second-screen.txt\n"
                              "ram_path second-ram.hex\n");
        std::vector<std::string> arguments = {"-frames=100000", "-link=second.txt", "-keys=" + c.keys};
        arguments.insert(arguments.end(), c.first.begin(), c.first.end());
        const run_result r = w.run_headless(arguments);
        ASSERT_EQ(r.status, 0) << describe(r);
        EXPECT_NE(w.read("second-screen.txt").find("INFO:0100-0140"), std::string::npos)
            << w.read("second-screen.txt");
        const std::map<int, int> sent = hex_bytes(program), kept = hex_bytes(w.read("second-ram.hex"));
        ASSERT_FALSE(sent.empty());
        for (const auto& [address, value] : sent) {
            ASSERT_TRUE(kept.contains(address)) << std::hex << address;
            EXPECT_EQ(kept.at(address), value) << std::hex << address;
        }
    }
}

// The first machine's BFB2 sends a line and its program returns; the second machine, the serial
// echo example, reads it with BD15 and shows it, and its key ends the run of both.
TEST(Link, ALineSentWithBFB2IsReadWithBD15) {
    VEXO_E2E_WORKSPACE(w);
    w.write("send.hex", line_sender);
    w.write("second.txt", "program " + source_path("examples/serial_echo.hex") +
                              "\nstart 100\nkeys {wait 200}{return}\nlcd_text second-screen.txt\n");
    const run_result r = w.run_headless({"-frames=100000", "-link=second.txt", "send.hex", "100"});
    ASSERT_EQ(r.status, 0) << describe(r);
    const std::string second = w.read("second-screen.txt");
    EXPECT_EQ(second.substr(0, second.find('\n')), "over the cable") << second;
    EXPECT_NE(second.find("SENT BACK. PRESS A KEY"), std::string::npos) << second;
}

// The first machine's state_save holds the second: a run from it goes on with both, the second
// machine's screen as the first run left it.
TEST(Link, TheStateHoldsBothMachines) {
    VEXO_E2E_WORKSPACE(w);
    w.write("send.hex", line_sender);
    w.write("second.txt", "program " + source_path("examples/serial_echo.hex") + "\nstart 100\n");
    ASSERT_EQ(w.run_headless({"-frames=300", "-link=second.txt", "-state_save=both.state", "send.hex", "100"})
                  .status,
              0);
    w.write("second.txt", "lcd_text second-screen.txt\n");
    const run_result r = w.run_headless({"-frames=5", "-link=second.txt", "-state_load=both.state"});
    ASSERT_EQ(r.status, 0) << describe(r);
    const std::string second = w.read("second-screen.txt");
    EXPECT_EQ(second.substr(0, second.find('\n')), "over the cable") << second;
}

// switch_machine moves the keyboard: the keys typed after it reach the second machine alone, and
// after a second switch the first again.
TEST(Link, SwitchMachineMovesTheKeyboard) {
    VEXO_E2E_WORKSPACE(w);
    w.write("second.txt", "lcd_text second-screen.txt\n");
    const run_result r =
        w.run_headless({"-frames=200", "-link=second.txt",
                        "-keys={wait 20}{switch_machine}D{return}{switch_machine}U{return}"});
    ASSERT_EQ(r.status, 0) << describe(r);
    const std::string first = w.read("screen.txt"), second = w.read("second-screen.txt");
    EXPECT_EQ(second.substr(0, second.find('\n')), "0100 : 00 00 00 00  ....") << second;
    EXPECT_EQ(first.find("0100 : 00"), std::string::npos) << first;
    EXPECT_NE(first.find("0001:nop"), std::string::npos) << first;
}

// The second machine runs a ROM of its own: a base image that jumps into bank 0, which switches
// the machine off (XOR A; OUT (1Ch),A; DI; HALT), ending its run.
TEST(Link, TheSecondMachineRunsItsOwnRom) {
    VEXO_E2E_WORKSPACE(w);
    std::string base(64, '\0');
    base[0] = '\xC3', base[1] = '\x00', base[2] = '\x80'; // JP 8000h
    std::string bank(16384, '\0');
    const char off[] = {'\xAF', '\xD3', '\x1C', '\xF3', '\x76'};
    bank.replace(0, sizeof off, off, sizeof off);
    std::filesystem::create_directory(w.file("rom"));
    w.write("rom/base.bin", base);
    w.write("rom/rom00.bin", bank);
    w.write("second.txt", "rom_dir rom\n");
    const run_result r = w.run_headless({"-frames=30", "-link=second.txt"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err.find("ROM"), std::string::npos) << r.err;
}

TEST(Link, WhatWouldLoseAFileOrRunHalfIsRefusedBeforeTheRun) {
    struct case_ {
        const char* name;
        std::string link_file;          // empty: no file
        std::vector<std::string> first; // the first machine's arguments
        std::string said;
    };
    const case_ cases[] = {
        {"no link file", "", {}, "link second.txt: "},
        {"a link file with an error", "keys {nosuchkey}\n", {}, "vexo: link second.txt: keys"},
        {"a start that is no address", "start 12G\n", {}, "start \"12G\": give a hexadecimal address"},
        {"a link file naming a link of its own", "link third.txt\n", {}, "names a link of its own"},
        {"a ROM directory that is not there", "rom_dir nowhere\n", {}, "cannot open the ROM files in nowhere"},
        {"the same RAM image", "ram_path ./ram.hex\n", {"-ram_path=ram.hex"}, "the first machine's ram_path"},
        {"the same LCD text, not made yet", "lcd_text ./screen.txt\n", {}, "the first machine's lcd_text"},
        {"the same state",
         "state_save both.state\n",
         {"-state_save=both.state"},
         "the first machine's state_save"},
        {"the first machine's program missing", "ram_path second-ram.hex\n", {"missing.hex"},
         "cannot load the program missing.hex"},
        {"the second machine's program missing", "ram_path second-ram.hex\nprogram missing.hex\n", {},
         "cannot load the program missing.hex"},
        {"the second's output on the first's RAM image",
         "state_save ram.hex\n",
         {"-ram_path=ram.hex"},
         "is the first machine's ram_path"},
    };
    const std::string image = temp_dir::read(source_path("examples/greeting.hex"));
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        VEXO_E2E_WORKSPACE(w);
        w.write("ram.hex", image);
        if (!c.link_file.empty()) w.write("second.txt", c.link_file);
        std::vector<std::string> arguments = {"-frames=10", "-link=second.txt"};
        arguments.insert(arguments.end(), c.first.begin(), c.first.end());
        const run_result r = w.run_headless(arguments);
        EXPECT_EQ(r.status, 2) << describe(r);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(w.read("ram.hex"), image) << "the RAM image was touched";
        EXPECT_FALSE(std::filesystem::exists(w.file("screen.txt"))) << "the run went on";
        EXPECT_FALSE(std::filesystem::exists(w.file("both.state"))) << "the run went on";
        EXPECT_FALSE(std::filesystem::exists(w.file("second-ram.hex"))) << "the second RAM image was made";
    }
}

} // namespace
} // namespace vexo::e2e
