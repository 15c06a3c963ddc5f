// Programs run from the command line: the examples, and a traced run.
#include <string>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

using lines = std::vector<std::string>;

TEST(Program, GreetingExampleInProgramMode) {
    VEXO_E2E_WORKSPACE(w);
    // The key ends it; the frames would not (the program returns past its start, and a run
    // that ends by itself writes its files too).
    const run_result r = w.run_headless({"-frames=1000000", "-ram_path=ram.txt", "-keys={wait 10}{return}",
                                         source_path("examples/greeting.hex"), "100"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(w.screen(), (lines{"HELLO FROM VEXO!", "", "PRESS ANY KEY", "", "", "", ""}));
    std::map<int, int> ram = hex_bytes(w.read("ram.txt"));
    EXPECT_EQ(ram[0x0100], 0x11);
    EXPECT_EQ(ram[0x0136], 0x59);

    // Without a key it still waits when the frames run out.
    const run_result waiting =
        w.run_headless({"-frames=30", "-machine=e200", source_path("examples/greeting.hex"), "100"});
    EXPECT_EQ(waiting.status, 0) << describe(waiting);
    EXPECT_EQ(w.screen(), (lines{"HELLO FROM VEXO!", "", "PRESS ANY KEY", "", ""}));
}

TEST(Program, EchoExampleStartedFromTheMonitor) {
    VEXO_E2E_WORKSPACE(w);
    // Loaded without a start address: the monitor runs, and G starts it.
    const run_result r =
        w.run_headless({"-frames=600", "-keys={capslock}G100{return}pocket 1+2{return}USER{return}",
                        source_path("examples/echo.hex")});
    EXPECT_EQ(r.status, 0) << describe(r);
    // The program clears four rows and echoes; after it the monitor's prompt follows the cursor.
    EXPECT_EQ(w.screen(), (lines{"POCKET 1+2", "", "*USER", "FREE:NOT RESERVED", "*_", "", ""}));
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
