// Programs run from the command line: the examples, and a traced run.
#include <string>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

using lines = std::vector<std::string>;

TEST(Program, HelloExampleInProgramMode) {
    VEXO_E2E_WORKSPACE(w);
    const run_result r = w.run_headless({"-frames=100", "-ram_path=ram.txt", "-keys={wait 10}{return}",
                                         source_path("examples/hello.hex"), "100"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(w.screen(), (lines{"HELLO", "", "", "", "", "", ""}));
    // It returned past its start: the run ended before its frames ran out, as a power-off does.
    std::map<int, int> ram = hex_bytes(w.read("ram.txt"));
    EXPECT_EQ(ram[0x0100], 0x21);
    EXPECT_EQ(ram[0x0113], 0x4F);

    // Without a key it still waits when the frames run out.
    const run_result waiting = w.run_headless({"-frames=30", source_path("examples/hello.hex"), "100"});
    EXPECT_EQ(waiting.status, 0) << describe(waiting);
    EXPECT_EQ(w.screen().at(0), "HELLO");
}

TEST(Program, EchoExampleStartedFromTheMonitor) {
    VEXO_E2E_WORKSPACE(w);
    // Loaded without a start address: the monitor runs, and G starts it.
    const run_result r = w.run_headless({"-frames=600", "-machine=g815",
                                         "-keys={capslock}G100{return}{capslock}pocket 1+2{return}USER{return}",
                                         source_path("examples/echo.hex")});
    EXPECT_EQ(r.status, 0) << describe(r);
    // The program's text stays where it was drawn; the monitor's prompt follows the cursor.
    EXPECT_EQ(w.screen(), (lines{"pocket 1+2", "*G100", "*user", " SYNTAX ERROR", ""}));
}

TEST(Program, TraceOfARunMatchesTheExpectedOne) {
    VEXO_E2E_WORKSPACE(w);
    // 0100 LD A,05h / LD B,03h / ADD A,B / LD (7000h),A / RET
    w.write("sum.hex", ":090100003E05060380320070C989\n:00000001FF\n");
    const run_result r = w.run_headless({"-debug=yes", "-ram_path=ram.txt", "sum.hex", "100"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.out, testing_support::temp_dir::read(source_path("tests/e2e/data/trace_expected.txt")));
    EXPECT_EQ(hex_bytes(w.read("ram.txt"))[0x7000], 0x08);
}

} // namespace
} // namespace vexo::e2e
