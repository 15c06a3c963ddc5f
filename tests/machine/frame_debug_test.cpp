// A frame the debugger stopped inside its slice: the frame's end (keys, interrupts, the timer)
// waits, and the next frame goes on with the rest of the slice instead of a new one.
#include <gtest/gtest.h>

#include <memory>

#include "machine/frame.h"
#include "machine/machine.h"
#include "cpu/z80.h"
#include "hw/ports.h"
#include "iocs/dispatch.h"

namespace vexo {
namespace {

TEST(FrameDebug, AStopInsideTheSliceHoldsTheFramesEndUntilTheRestHasRun) {
    auto m = std::make_unique<machine>();
    machine_init(*m);
    const uint8_t code[] = {0x23, 0x18, 0xFD}; // 0100 loop: INC HL; JR loop (6 + 12 T-states)
    std::copy(std::begin(code), std::end(code), m->memory.begin() + 0x100);
    m->cpu.PC = 0x0100;
    machine_start(*m, run_mode::rom);
    const int countdown = m->loop.countdown;

    z80_debug debug;
    debug.marks[0x0100] = z80_mark_break;
    m->cpu.debug = &debug;
    debug.pass = 0x0100;
    frame_report report = machine_frame(*m, frame_input{});
    EXPECT_TRUE(report.cpu_ran);
    EXPECT_EQ(debug.stop, z80_stop::breakpoint);
    EXPECT_EQ(m->cpu.PC, 0x0100);
    EXPECT_EQ(m->cpu.hl(), 1);
    EXPECT_EQ(m->loop.countdown, countdown) << "the frame has not ended";
    const int32_t rest = m->cpu.cycles_left;
    EXPECT_GT(rest, 0);

    // The debugger lets it go: the rest of the slice, then the frame's end.
    m->cpu.debug = nullptr;
    report = machine_frame(*m, frame_input{});
    EXPECT_TRUE(report.cpu_ran);
    EXPECT_EQ(m->loop.countdown, countdown - 1);
    EXPECT_EQ(m->cpu.hl(), 1 + (rest + 17) / 18) << "the rest of one slice, not a slice more";
    EXPECT_LE(m->loop.carry, 0);
}

} // namespace
} // namespace vexo
