// The debugger's loop: it runs the same CPU as the plain loop, stops before an instruction at a
// breakpoint and after one that touched a watched address or was stepped.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include "cpu_machine.h"

namespace vexo {
namespace {

using DebugLoop = test::cpu_test;

// Random code in random memory, slice after slice: with an empty set of marks the debugger's loop
// leaves exactly what the plain loop leaves.
TEST_F(DebugLoop, RunsAsThePlainLoopWhenNothingHits) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        clean_machine();
        for (auto& b : z80_memory) b = static_cast<uint8_t>(rng());
        cpu_state.PC = static_cast<uint16_t>(rng()), cpu_state.SP = static_cast<uint16_t>(rng());
        cpu_state.set_af(static_cast<uint16_t>(rng())), cpu_state.set_hl(static_cast<uint16_t>(rng()));
        auto watched = std::make_unique<machine>(m);
        machine_init(*watched);
        watched->cpu.bus = cpu_state.bus; // the same recording bus
        auto debug = std::make_unique<z80_debug>();
        watched->cpu.debug = debug.get();
        for (int slice = 0; slice < 20; ++slice) {
            cpu_state.cycles_left = watched->cpu.cycles_left = 5000;
            const z80_result plain = z80_run(&cpu_state);
            ASSERT_EQ(z80_run(&watched->cpu), plain) << slice;
            const z80_state &a = cpu_state, &b = watched->cpu;
            ASSERT_EQ(a.af(), b.af());
            ASSERT_EQ(a.bc(), b.bc());
            ASSERT_EQ(a.de(), b.de());
            ASSERT_EQ(a.hl(), b.hl());
            ASSERT_EQ(a.IX, b.IX);
            ASSERT_EQ(a.IY, b.IY);
            ASSERT_EQ(a.SP, b.SP);
            ASSERT_EQ(a.PC, b.PC);
            ASSERT_EQ(a.cycles_left, b.cycles_left);
            ASSERT_EQ(a.cycle_clock, b.cycle_clock);
            ASSERT_EQ(a.halted, b.halted);
            ASSERT_TRUE(m.memory == watched->memory);
            if (plain != z80_result::budget) break;
            ASSERT_EQ(debug->stop, z80_stop::none);
        }
    }
}

struct stop_case {
    const char* name;
    std::vector<uint8_t> code; // at 0x1000
    std::function<void(z80_debug&, z80_state&)> set;
    uint16_t pc;           // where it stops
    z80_stop stop;
    uint8_t watch_kind = 0;
    uint16_t watch_address = 0;
};

TEST_F(DebugLoop, StopsWhereTheDebuggerAsked) {
    const stop_case cases[] = {
        {"a breakpoint stops before its instruction",
         {0x00, 0x00, 0x3E, 0x05}, // nop; nop; ld a,5
         [](z80_debug& d, z80_state&) { d.marks[0x1002] = z80_mark_break; }, 0x1002, z80_stop::breakpoint},
        {"a hardware breakpoint is one too",
         {0x00, 0x00, 0x3E, 0x05},
         [](z80_debug& d, z80_state&) { d.marks[0x1001] = z80_mark_hw_break; }, 0x1001, z80_stop::breakpoint},
        {"a step runs one instruction",
         {0x3E, 0x05, 0x00}, // ld a,5; nop
         [](z80_debug& d, z80_state&) { d.step = true; }, 0x1002, z80_stop::step},
        {"a write stops after the instruction",
         {0x21, 0x00, 0x70, 0x77, 0x00, 0x00}, // ld hl,7000h; ld (hl),a; nop
         [](z80_debug& d, z80_state&) { d.marks[0x7000] = z80_mark_write; }, 0x1004, z80_stop::watch,
         z80_mark_write, 0x7000},
        {"a write into the ROM windows is an access too",
         {0x32, 0x00, 0x90, 0x00}, // ld (9000h),a
         [](z80_debug& d, z80_state&) { d.marks[0x9000] = z80_mark_write; }, 0x1003, z80_stop::watch,
         z80_mark_write, 0x9000},
        {"a pushed word names the byte it hit",
         {0xC5, 0x00}, // push bc, SP 0x7000
         [](z80_debug& d, z80_state&) { d.marks[0x6FFF] = z80_mark_write; }, 0x1001, z80_stop::watch,
         z80_mark_write, 0x6FFF},
        {"a read stops after the instruction",
         {0x00, 0x3A, 0x34, 0x12, 0x00}, // nop; ld a,(1234h)
         [](z80_debug& d, z80_state&) { d.marks[0x1234] = z80_mark_read; }, 0x1004, z80_stop::watch,
         z80_mark_read, 0x1234},
        {"the instruction's own operand bytes are no read",
         {0x3A, 0x34, 0x12, 0x00, 0x00}, // ld a,(1234h); nop; nop, then a step
         [](z80_debug& d, z80_state&) {
             d.marks[0x1001] = d.marks[0x1002] = z80_mark_read;
             d.marks[0x1004] = z80_mark_break;
         },
         0x1004, z80_stop::breakpoint},
        {"a block copy stops once it is done",
         {0x21, 0x00, 0x60, 0x11, 0x00, 0x70, 0x01, 0x10, 0x00, 0xED, 0xB0, 0x00}, // ld hl; ld de; ld bc,16; ldir
         [](z80_debug& d, z80_state&) { d.marks[0x7004] = z80_mark_write; }, 0x100B, z80_stop::watch,
         z80_mark_write, 0x7004},
        {"a write beats a step that would stop there anyway",
         {0x77, 0x00}, // ld (hl),a with HL 0x7100
         [](z80_debug& d, z80_state& c) {
             c.set_hl(0x7100);
             d.marks[0x7100] = z80_mark_write | z80_mark_read;
             d.step = true;
         },
         0x1001, z80_stop::watch, z80_mark_write, 0x7100},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        clean_machine();
        z80_debug debug;
        std::copy(c.code.begin(), c.code.end(), z80_memory.begin() + 0x1000);
        cpu_state.PC = 0x1000;
        c.set(debug, cpu_state);
        cpu_state.debug = &debug;
        cpu_state.cycles_left = 10000;
        EXPECT_EQ(z80_run(&cpu_state), z80_result::debug_stopped);
        EXPECT_EQ(cpu_state.PC, c.pc);
        EXPECT_EQ(debug.stop, c.stop);
        EXPECT_GT(cpu_state.cycles_left, 0) << "the rest of the slice is kept";
        if (c.stop == z80_stop::watch) {
            EXPECT_EQ(debug.watch_kind, c.watch_kind);
            EXPECT_EQ(debug.watch_address, c.watch_address);
        }
    }
}

// Resuming at a breakpoint runs its instruction; the next time round it stops again.
TEST_F(DebugLoop, AResumeAtABreakpointPassesItOnce) {
    poke(0x1000, {0x3C, 0x18, 0xFD}); // loop: inc a; jr loop
    cpu_state.PC = 0x1000;
    cpu_state.A = 0;
    z80_debug debug;
    debug.marks[0x1000] = z80_mark_break;
    cpu_state.debug = &debug;
    cpu_state.cycles_left = 10000;
    ASSERT_EQ(z80_run(&cpu_state), z80_result::debug_stopped);
    EXPECT_EQ(cpu_state.A, 0);
    EXPECT_EQ(z80_run(&cpu_state), z80_result::debug_stopped) << "a stop not cleared holds";
    EXPECT_EQ(cpu_state.A, 0);
    for (int round = 1; round <= 3; ++round) {
        debug.stop = z80_stop::none;
        debug.pass = cpu_state.PC;
        ASSERT_EQ(z80_run(&cpu_state), z80_result::debug_stopped);
        EXPECT_EQ(cpu_state.PC, 0x1000);
        EXPECT_EQ(cpu_state.A, round);
    }
}

// A routine the dispatcher performs is one instruction at its entry: a step into the call stops
// there, before it is performed; the next step performs it and stops behind the call, the
// routine's results in the registers. A step that spends the slice still stops, rather than let
// the frame's interrupts move PC.
TEST_F(DebugLoop, AStepStopsAtANativeRoutinesEntryAndThenPerformsIt) {
    poke(0x1000, {0xCD, 0x00, 0xBE, 0x00}); // call 0BE00h; nop
    cpu_state.iocs_on = 1;
    int performed = 0;
    bus.dispatch = [&performed](z80_state* cpu, uint16_t target) {
        if (target != 0xBE00) return -1;
        ++performed;
        cpu->A = 0x42;
        return 100;
    };
    cpu_state.PC = 0x1000;
    z80_debug debug;
    debug.step = true;
    cpu_state.debug = &debug;
    cpu_state.cycles_left = 1;
    EXPECT_EQ(z80_run(&cpu_state), z80_result::debug_stopped);
    EXPECT_EQ(cpu_state.PC, 0xBE00);
    EXPECT_EQ(cpu_state.SP, 0x6FFE);
    EXPECT_EQ(performed, 0);
    EXPECT_EQ(cpu_state.native_entry, 0xBE00);
    EXPECT_EQ(cpu_state.cycles_left, 1 - 17);

    debug.stop = z80_stop::none;
    debug.pass = cpu_state.PC;
    cpu_state.cycles_left = 1000;
    EXPECT_EQ(z80_run(&cpu_state), z80_result::debug_stopped);
    EXPECT_EQ(cpu_state.PC, 0x1003);
    EXPECT_EQ(cpu_state.SP, 0x7000);
    EXPECT_EQ(cpu_state.A, 0x42);
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(debug.stop, z80_stop::step);
    EXPECT_EQ(cpu_state.native_entry, -1);
    EXPECT_EQ(cpu_state.cycles_left, 1000 - 100);
}

// A breakpoint at a natively performed routine fires with PC at its entry; the run that goes on
// from there performs it once. A breakpoint at a routine of the program's own, whose call the
// dispatcher declines, stops there once and then runs its instructions as they are.
TEST_F(DebugLoop, ABreakpointAtARoutinesEntryFiresBeforeItRuns) {
    struct entry_case {
        const char* name;
        uint16_t target;
        int performed;
        uint16_t pc_after; // where the run after the stop ends (HALT, one past it)
    };
    const entry_case cases[] = {
        {"native", 0xBE00, 1, 0x1004},
        {"own", 0x2000, 0, 0x2001},
    };
    for (const entry_case& c : cases) {
        SCOPED_TRACE(c.name);
        clean_machine();
        const uint8_t low = static_cast<uint8_t>(c.target), high = static_cast<uint8_t>(c.target >> 8);
        poke(0x1000, {0xC3, low, high, 0x76}); // jp target; halt
        poke(0x2000, {0x76});                  // halt
        cpu_state.SP = 0x7000;
        z80_memory[0x7000] = 0x03, z80_memory[0x7001] = 0x10; // the jump's routine returns to the halt
        cpu_state.iocs_on = 1;
        int performed = 0;
        bus.dispatch = [&performed](z80_state*, uint16_t target) {
            if (target < 0x8000) return -1;
            ++performed;
            return 50;
        };
        cpu_state.PC = 0x1000;
        z80_debug debug;
        debug.marks[c.target] = z80_mark_hw_break;
        cpu_state.debug = &debug;
        cpu_state.cycles_left = 1000;
        EXPECT_EQ(z80_run(&cpu_state), z80_result::debug_stopped);
        EXPECT_EQ(debug.stop, z80_stop::breakpoint);
        EXPECT_EQ(cpu_state.PC, c.target);
        EXPECT_EQ(performed, 0);

        debug.stop = z80_stop::none;
        debug.pass = cpu_state.PC;
        cpu_state.cycles_left = 1000;
        EXPECT_EQ(z80_run(&cpu_state), z80_result::halted) << "halted";
        EXPECT_EQ(performed, c.performed);
        EXPECT_EQ(cpu_state.PC, c.pc_after);
    }
}

// The interrupt's entry performed natively, with a breakpoint there: the interrupt is taken, the
// CPU stops at 0038 before the entry is performed, and the run that goes on performs it and
// returns to the interrupted code.
TEST_F(DebugLoop, ABreakpointAtTheInterruptsEntryStopsThere) {
    poke(0x1000, {0x00, 0x76}); // nop; halt
    cpu_state.iocs_on = 1;
    cpu_state.im = 1, cpu_state.iff = 3;
    int performed = 0;
    bus.dispatch = [&performed](z80_state* cpu, uint16_t target) {
        if (target != 0x0038) return -1;
        ++performed;
        cpu->iff = 3;
        return 1000;
    };
    cpu_state.PC = 0x1000;
    z80_debug debug;
    debug.marks[0x0038] = z80_mark_break;
    cpu_state.debug = &debug;
    EXPECT_EQ(z80_irq_im1(&cpu_state), z80_irq::accepted);
    EXPECT_EQ(cpu_state.PC, 0x0038);
    EXPECT_EQ(performed, 0);
    cpu_state.cycles_left = 2000;
    EXPECT_EQ(z80_run(&cpu_state), z80_result::debug_stopped);
    EXPECT_EQ(debug.stop, z80_stop::breakpoint);
    EXPECT_EQ(cpu_state.PC, 0x0038);

    debug.stop = z80_stop::none;
    debug.pass = cpu_state.PC;
    EXPECT_EQ(z80_run(&cpu_state), z80_result::halted) << "halted";
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(cpu_state.PC, 0x1002);
    EXPECT_EQ(cpu_state.SP, 0x7000);
}

} // namespace
} // namespace vexo
