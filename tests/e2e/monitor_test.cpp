// The machine language monitor driven by key scripts, and the start-up messages.
#include <string>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

using lines = std::vector<std::string>;

// One session edits, writes, reads and reserves through the monitor and switches off at its
// prompt; a second one, on another model, finds it all again in the RAM image.
TEST(Monitor, ASessionTypedByAScriptKeepsItsWorkInTheRamImage) {
    VEXO_E2E_WORKSPACE(w);
    w.write("in.hex", ":04020000DEADBEEFC2\n:00000001FF\n");
    run_result r = w.run_headless({"-frames=3000", "-sio_in=in.hex", "-sio_out=out.hex", "-ram_path=ram.txt",
                                   "-keys="                // caps lock is on at a cold start
                                   "E100{return}c93e{cls}" // two bytes typed into the editor
                                   "W100,102{return}"      // written to the serial output file
                                   "R{return}"             // the serial input file read into RAM
                                   "Q{return}"             // no such command
                                   "USER7000{return}"      // the machine-language area reserved
                                   "{off}"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(w.screen(),
              (lines{"INFO:0200-0203", "*Q", " SYNTAX ERROR", "*USER7000", "FREE:0100-7000", "*", "CAPS"}));
    EXPECT_EQ(w.read("out.hex"), ":02010000C93EF6\n:00000001FF\n");
    std::map<int, int> ram = hex_bytes(w.read("ram.txt"));
    EXPECT_EQ(ram.begin()->first, 0x0040);
    EXPECT_EQ(ram.rbegin()->first, 0x7FFF);
    for (const auto& [address, value] : std::map<int, int>{
             {0x0100, 0xC9}, {0x0101, 0x3E}, {0x0200, 0xDE}, {0x0203, 0xEF}, {0x7FFE, 0x01}, {0x7FFF, 0x70}})
        EXPECT_EQ(ram[address], value) << std::hex << address;

    // The caps lock state is in RAM too, so the next session types capitals from the start. It
    // is still in the dump view when its frames run out.
    r = w.run_headless(
        {"-frames=200", "-machine=e200", "-ram_path=ram.txt", "-screenshot=dump.png", "-keys=D100{return}"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(w.screen(), (lines{"0100 : C9 3E 00 00  \uFF89>..", "(07)   00 00 00 00  ....",
                                 "       00 00 00 00  ....", "       00 00 00 00  ....", "CAPS"}));
    EXPECT_EQ(w.read("dump.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(Monitor, StartUpMessagesShowUntilAKeyIsPressed) {
    VEXO_E2E_WORKSPACE(w);
    // A ROM directory that gives no ROM is named with what is missing there; the message box's
    // mark blinks on for the first half second. A run without a window stops at it.
    const std::map<std::string, std::string> window = {{"SDL_VIDEODRIVER", "dummy"}};
    run_result r = w.run({"-pace=no", "-lcd_text=screen.txt", "-frames=5", "-rom_dir=no-such-dir"}, window);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "vexo: cannot open the ROM files in no-such-dir: no such directory\n");
    EXPECT_EQ(w.screen(), (lines{"!CANNOT OPEN ROM FILES", "no-such-dir:", "no such directory", "", "", "", ""}));
    // A key closes it, and the run goes on as one without ROM: in the monitor.
    r = w.run({"-pace=no", "-lcd_text=screen.txt", "-frames=40", "-keys={wait 5}{return}", "-rom_dir=no-such-dir"},
              window);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(w.screen().at(0), "MACHINE LANGUAGE MONITOR");
    r = w.run_headless({"-frames=5", "-rom_dir=no-such-dir"});
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_EQ(r.err, "vexo: cannot open the ROM files in no-such-dir: no such directory\n");

    // A program that cannot be loaded is reported in a window (a run without one stops).
    r = w.run({"-pace=no", "-lcd_text=screen.txt", "-frames=5", "missing.hex", "100"}, window);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(w.screen().at(0), "!CANNOT OPEN missing.hex");

    // A key closes it; with the program missing, nothing is started and the monitor runs.
    r = w.run(
        {"-pace=no", "-lcd_text=screen.txt", "-frames=40", "-keys={wait 5}{return}", "missing.hex", "100"},
        window);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(w.screen().at(0), "MACHINE LANGUAGE MONITOR");
    EXPECT_EQ(w.screen().at(1), "*_");
}

} // namespace
} // namespace vexo::e2e
