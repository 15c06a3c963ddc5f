// The slice rules of z80_run: budget and overrun, the running clock, HALT, the stack limit, the
// service dispatcher's hooks on control transfers, and the trace switch.
#include <gtest/gtest.h>

#include "cpu_machine.h"

namespace vexo {
namespace {

// Pins down what a z80_run call leaves in cpu_state by running short pieces of machine code on a
// wiped machine. Tests either set the budget themselves and call z80_run, or hand bytes to
// run_code, which runs them from 0x1000. During a slice the clock already holds the whole budget,
// so cycle_clock minus cycles_left is the time elapsed. A slice that ends on its budget leaves
// cycle_clock at that time, while a return above stack_limit leaves it as it was. The bus records
// offered targets and traced addresses, and the dispatch lambdas play the services. Loops over
// cases call clean_machine again so that no state carries over.
class Slice : public test::cpu_test {
  protected:
    void SetUp() override { clean_machine(); }
};

TEST_F(Slice, BudgetOfOneRunsOneInstructionAndReportsTheOverrun) {
    cpu_state.cycle_clock = 0;
    // Wiped memory reads as NOPs of 4 T-states, so a budget of 1 ends at 1 - 4 = -3, while the
    // clock shows the 4 that really passed.
    cpu_state.cycles_left = 1;
    EXPECT_EQ(z80_run(&cpu_state), z80_result::budget);
    EXPECT_EQ(cpu_state.cycles_left, -3);
    EXPECT_EQ(cpu_state.cycle_clock, 4);
    EXPECT_EQ(cpu_state.PC, 1);
}

TEST_F(Slice, BudgetOfZeroOrLessStillRunsOneInstruction) {
    for (int budget : {0, -10}) {
        SCOPED_TRACE(budget);
        clean_machine();
        // The budget is tested after an instruction, not before it: -10 still runs one NOP and
        // ends at -14.
        cpu_state.cycles_left = budget;
        EXPECT_EQ(z80_run(&cpu_state), z80_result::budget);
        EXPECT_EQ(cpu_state.PC, 1);
        EXPECT_EQ(cpu_state.cycles_left, budget - 4);
    }
}

TEST_F(Slice, RunsWholeInstructionsUntilTheBudgetIsSpent) {
    // Ten T-states of NOPs: the third NOP overruns by 2.
    cpu_state.cycles_left = 10;
    EXPECT_EQ(z80_run(&cpu_state), z80_result::budget);
    EXPECT_EQ(cpu_state.PC, 3);
    EXPECT_EQ(cpu_state.cycles_left, -2);
    EXPECT_EQ(cpu_state.cycle_clock, 12);
}

TEST_F(Slice, ClockMinusCyclesLeftCountsTStatesAcrossSlices) {
    // ld a,n (7), nop (4), inc bc (6), repeated; the trace sees the count before every one.
    for (uint16_t a = 0; a < 0x300; a += 4) poke(a, {0x3E, 0x01, 0x00, 0x03});
    // Static because the trace lambda captures nothing. It outlives the test body, hence the
    // clear() before use.
    static std::vector<int32_t> seen;
    seen.clear();
    cpu_state.bus.trace = [](void*, const z80_state* cpu) {
        seen.push_back(cpu->cycle_clock - cpu->cycles_left);
    };
    cpu_state.trace_on = 1;
    for (int slice = 0; slice < 5; ++slice) {
        // Adding to cycles_left, rather than setting it, carries each overrun into the next slice.
        // The first slice runs 7 + 4 + 6 + 7 = 24 and leaves -4, so the second starts with 16.
        cpu_state.cycles_left += 20;
        ASSERT_EQ(z80_run(&cpu_state), z80_result::budget);
    }
    int32_t expected = 0;
    const int costs[] = {7, 4, 6};
    ASSERT_GT(seen.size(), 10u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], expected) << "instruction " << i;
        expected += costs[i % 3];
    }
    // Five slices grant 100 T-states; the 18th instruction brings the total to 102, and the clock
    // must agree with the summed costs.
    EXPECT_EQ(cpu_state.cycle_clock, expected);
}

TEST_F(Slice, HaltedOnEntryCountsTheWholeBudget) {
    cpu_state.halted = 1;
    cpu_state.PC = 0x1234;
    cpu_state.cycle_clock = 100;
    // A CPU that is already halted runs nothing but still lets time pass: 100 + 500 = 600.
    cpu_state.cycles_left = 500;
    EXPECT_EQ(z80_run(&cpu_state), z80_result::halted);
    EXPECT_EQ(cpu_state.cycles_left, 0);
    EXPECT_EQ(cpu_state.cycle_clock, 600);
    EXPECT_EQ(cpu_state.PC, 0x1234);
}

TEST_F(Slice, HaltStopsTheClockAtTheHalt) {
    poke(0x0000, {0x00, 0x00, 0x76}); // nop; nop; halt
    cpu_state.cycle_clock = 1000;
    cpu_state.cycles_left = 500;
    EXPECT_EQ(z80_run(&cpu_state), z80_result::halted);
    // Only the two NOPs count, 1000 + 4 + 4. HALT adds no time, and the 492 T-states left of the
    // budget are dropped rather than added to the clock.
    EXPECT_EQ(cpu_state.cycle_clock, 1008);
    EXPECT_EQ(cpu_state.cycles_left, 0);
    EXPECT_EQ(cpu_state.PC, 3);
    EXPECT_EQ(cpu_state.halted, 1);
    // Later slices return at once with their budget counted.
    cpu_state.cycles_left = 100;
    EXPECT_EQ(z80_run(&cpu_state), z80_result::halted);
    EXPECT_EQ(cpu_state.cycle_clock, 1108);
    EXPECT_EQ(cpu_state.PC, 3);
}

TEST_F(Slice, ClockWrapsBackIntoThePositiveRange) {
    cpu_state.halted = 1;
    cpu_state.cycle_clock = 0x7FFFFFF0;
    cpu_state.cycles_left = 100;
    z80_run(&cpu_state);
    // 0x7FFFFFF0 + 100 is 0x80000054, and the wrap takes off 0x7FFFFFFF, which leaves 0x55.
    // Masking off the top bit would give 0x54 instead.
    EXPECT_EQ(cpu_state.cycle_clock, 0x55);
}

struct return_case {
    const char* name;
    // The list does not own its bytes. They live as long as the cases array that is
    // brace-initialised with them, so a case must not be copied out to outlive it.
    std::initializer_list<uint8_t> code;
    uint8_t f;
};

TEST_F(Slice, ReturnsAboveTheStackLimitEndTheSliceUncharged) {
    const return_case cases[] = {
        {"ret", {0xC9}, 0x00},        {"ret z taken", {0xC8}, 0x40},       {"reti", {0xED, 0x4D}, 0x00},
        {"retn", {0xED, 0x45}, 0x00}, {"retn mirror", {0xED, 0x7D}, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean_machine();
        cpu_state.stack_limit = 0x7FF6;
        // The return pops two bytes, taking SP from 0x7FF5 to 0x7FF7, one above the limit of
        // 0x7FF6.
        cpu_state.SP = 0x7FF5;
        cpu_state.F = c.f;
        poke(0x7FF5, {0x34, 0x12});
        test::step_result r = run_code(c.code);
        EXPECT_EQ(r.status, z80_result::stack_returned);
        EXPECT_EQ(r.tstates, 0);
        EXPECT_EQ(cpu_state.PC, 0x1234);
        EXPECT_EQ(cpu_state.SP, 0x7FF7);
        EXPECT_EQ(cpu_state.cycle_clock, 1); // not corrected
    }
}

TEST_F(Slice, ReturnsAtTheLimitAndPopsGoOn) {
    cpu_state.stack_limit = 0x7FF6;
    cpu_state.SP = 0x7FF4;
    EXPECT_EQ(run_code({0xC9}).status, z80_result::budget); // ret: SP 0x7FF6 is not above the limit
    // The pop also lifts SP to 0x7FF7, above the limit, but only returns are checked against it.
    cpu_state.SP = 0x7FF5;
    EXPECT_EQ(run_code({0xC1}).status, z80_result::budget); // pop bc
    cpu_state.F = 0x40;
    cpu_state.SP = 0x7FF5;
    EXPECT_EQ(run_code({0xC0}).status, z80_result::budget); // ret nz, not taken
}

// Which transfers are offered to the dispatcher, with the target it sees.
struct hook_case {
    const char* name;
    std::initializer_list<uint8_t> code;
    uint8_t f;
    bool offered;
    // Not compared when offered is false, so those rows hold 0.
    uint16_t target;
};

TEST_F(Slice, TakenJumpsCallsAndRestartsAreOfferedToTheDispatcher) {
    // The jr, djnz and ret rows keep transfers that bypass the dispatcher from being hooked by
    // accident.
    const hook_case cases[] = {
        {"jp nn", {0xC3, 0x00, 0x20}, 0x00, true, 0x2000},
        {"jp z taken", {0xCA, 0x00, 0x20}, 0x40, true, 0x2000},
        {"jp z not taken", {0xCA, 0x00, 0x20}, 0x00, false, 0},
        {"call nn", {0xCD, 0x00, 0x20}, 0x00, true, 0x2000},
        {"call c taken", {0xDC, 0x00, 0x20}, 0x01, true, 0x2000},
        {"call c not taken", {0xDC, 0x00, 0x20}, 0x00, false, 0},
        {"rst 28h", {0xEF}, 0x00, true, 0x0028},
        {"jp (hl)", {0xE9}, 0x00, true, 0x3000},
        {"jp (ix)", {0xDD, 0xE9}, 0x00, true, 0x4000},
        {"jp (iy)", {0xFD, 0xE9}, 0x00, true, 0x5000},
        {"jr", {0x18, 0x10}, 0x00, false, 0},
        {"djnz", {0x10, 0x10}, 0x00, false, 0},
        {"ret", {0xC9}, 0x00, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean_machine();
        cpu_state.iocs_on = 1;
        cpu_state.F = c.f;
        // Three different targets, so that a jump through the wrong register shows up.
        cpu_state.set_hl(0x3000), cpu_state.IX = 0x4000, cpu_state.IY = 0x5000;
        // Answering -1 declines the routine, and the CPU carries on at the target. The bus has to
        // record the target before it calls this, or back() would read an empty vector.
        bus.dispatch = [this](z80_state* cpu, uint16_t) {
            EXPECT_EQ(cpu->PC, bus.dispatched.back()); // PC is the target when offered
            return -1;
        };
        run_code(c.code);
        if (c.offered) {
            ASSERT_EQ(bus.dispatched.size(), 1u);
            EXPECT_EQ(bus.dispatched[0], c.target);
            EXPECT_EQ(cpu_state.PC, c.target);
        } else {
            EXPECT_TRUE(bus.dispatched.empty());
        }
    }
}

TEST_F(Slice, NothingIsOfferedWhileIocsIsOff) {
    run_code({0xCD, 0x00, 0x20});
    EXPECT_TRUE(bus.dispatched.empty());
    EXPECT_EQ(cpu_state.PC, 0x2000);
}

TEST_F(Slice, APerformedCallReturnsBehindTheCallWithItsCostCharged) {
    cpu_state.iocs_on = 1;
    bus.dispatch = [](z80_state* cpu, uint16_t) {
        cpu->A = 0x42; // services hand results back in registers
        return 100;
    };
    test::step_result r = run_code({0xCD, 0x00, 0x20}); // call 2000h
    EXPECT_EQ(r.status, z80_result::budget);
    // 17 for the call plus the 100 the service reports; the return to 0x1003 costs nothing extra.
    EXPECT_EQ(r.tstates, 117);
    EXPECT_EQ(cpu_state.PC, 0x1003);
    EXPECT_EQ(cpu_state.SP, 0x7000);
    EXPECT_EQ(cpu_state.A, 0x42);
}

TEST_F(Slice, APerformedRoutineReturningAboveTheLimitEndsTheSlice) {
    cpu_state.iocs_on = 1;
    // The call pushes to 0x6FFE, and the return for the performed routine lifts SP to 0x7000, just
    // above this limit. The slice then ends uncharged, as with a real ret: neither the 17 nor the
    // 100 is counted.
    cpu_state.stack_limit = 0x6FFF;
    bus.dispatch = [](z80_state*, uint16_t) { return 100; };
    test::step_result r = run_code({0xCD, 0x00, 0x20});
    EXPECT_EQ(r.status, z80_result::stack_returned);
    EXPECT_EQ(r.tstates, 0);
    EXPECT_EQ(cpu_state.PC, 0x1003);
    EXPECT_EQ(cpu_state.SP, 0x7000);
}

TEST_F(Slice, APerformedJumpReturnsToTheAddressOnTheStack) {
    cpu_state.iocs_on = 1;
    cpu_state.set_hl(0x3000);
    // A jump pushes nothing, so the return after the performed routine takes the word already on
    // the stack, as if the routine had ended in ret.
    poke(0x7000, {0x78, 0x56});
    bus.dispatch = [](z80_state*, uint16_t) { return 0; };
    test::step_result r = run_code({0xE9}); // jp (hl)
    EXPECT_EQ(r.tstates, 4);
    EXPECT_EQ(cpu_state.PC, 0x5678);
    EXPECT_EQ(cpu_state.SP, 0x7002);
}

// A transfer costs its own time, plus the routine's cost when the dispatcher performs it.
struct charge_case {
    const char* name;
    std::initializer_list<uint8_t> code;
    bool iocs_on;
    // Ignored while iocs_on is false: the first row answers 5 and is still charged only 18.
    int dispatched; // the dispatcher's answer
    int tstates;
    uint16_t pc, sp;
    uint16_t stacked; // the word at 0x6FFE: a pushed return address, or 0 when nothing was pushed
};

TEST_F(Slice, TransfersChargeTheirOwnTimeAndWhatAPerformedRoutineCost) {
    const charge_case cases[] = {
        {"rst 38h, iocs off", {0xFF}, false, 5, 18, 0x0038, 0x6FFE, 0x1001},
        {"rst 38h, not emulated", {0xFF}, true, -1, 18, 0x0038, 0x6FFE, 0x1001},
        {"jp 2000h, performed", {0xC3, 0x00, 0x20}, true, 5, 10 + 5, 0x5678, 0x7002, 0x0000},
        {"jp (ix), performed", {0xDD, 0xE9}, true, 5, 8 + 5, 0x5678, 0x7002, 0x0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean_machine();
        cpu_state.iocs_on = c.iocs_on;
        cpu_state.IX = 0x4000;
        poke(0x7000, {0x78, 0x56});
        const int answer = c.dispatched;
        bus.dispatch = [answer](z80_state*, uint16_t) { return answer; };
        EXPECT_EQ(run_code(c.code).tstates, c.tstates);
        EXPECT_EQ(cpu_state.PC, c.pc);
        EXPECT_EQ(cpu_state.SP, c.sp);
        // Wiped memory is what makes 0 mean that nothing was pushed here.
        EXPECT_EQ(peek16(0x6FFE), c.stacked);
    }
}

// The power-off service halts the CPU: the slice stops there instead of running on behind the
// call with the machine switched off.
TEST_F(Slice, AServiceThatHaltsTheCpuEndsTheSlice) {
    cpu_state.iocs_on = 1;
    bus.dispatch = [](z80_state* cpu, uint16_t target) {
        if (target != 0x2000) return -1;
        cpu->iff = 0;
        cpu->halted = 1;
        return 0;
    };
    poke(0x1000, {0xCD, 0x00, 0x20, 0x3C}); // call 2000h; inc a
    cpu_state.PC = 0x1000;
    cpu_state.cycle_clock = 0;
    cpu_state.cycles_left = 1000;
    EXPECT_EQ(z80_run(&cpu_state), z80_result::halted);
    // The return from the service is completed before the slice stops, so PC is already behind the
    // call.
    EXPECT_EQ(cpu_state.PC, 0x1003);
    EXPECT_EQ(cpu_state.A, 0xFF); // inc a did not run
    EXPECT_EQ(cpu_state.cycle_clock, 17);
    EXPECT_EQ(cpu_state.cycles_left, 0);
}

TEST_F(Slice, TraceRunsBeforeEveryInstructionOnlyWhileOn) {
    poke(0x0000, {0x00, 0x3E, 0x05, 0x00}); // nop; ld a,5; nop
    cpu_state.trace_on = 1;
    // The NOP and the load use 11 of the 12, and the 1 left over lets the third instruction run.
    cpu_state.cycles_left = 12;
    z80_run(&cpu_state);
    EXPECT_EQ(bus.traced_pcs, (std::vector<uint16_t>{0x0000, 0x0001, 0x0003}));
    cpu_state.trace_on = 0;
    cpu_state.PC = 0;
    cpu_state.cycles_left = 12;
    z80_run(&cpu_state);
    EXPECT_EQ(bus.traced_pcs.size(), 3u);
}

// The trace key is read while a service waits for a key, inside a slice.
TEST_F(Slice, TraceSwitchedInsideASliceTakesEffectAtTheNextInstruction) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        clean_machine();
        cpu_state.iocs_on = 1;
        cpu_state.trace_on = on ? 0 : 1;
        static bool turn_on;
        // Assigned on every pass, since an initialiser on the static would run only on the first.
        turn_on = on;
        bus.dispatch = [](z80_state* cpu, uint16_t) {
            cpu->trace_on = turn_on;
            return 0;
        };
        poke(0x1000, {0xCD, 0x00, 0x20, 0x00, 0x00, 0x00}); // call 2000h; nop; nop; nop
        cpu_state.PC = 0x1000;
        cpu_state.cycles_left = 100;
        EXPECT_EQ(z80_run(&cpu_state), z80_result::budget);
        // When switched on, the call itself goes untraced and the trace starts at 0x1003; when
        // switched off, the call is the only entry.
        if (on)
            EXPECT_EQ((std::vector<uint16_t>(bus.traced_pcs.begin(), bus.traced_pcs.begin() + 3)),
                      (std::vector<uint16_t>{0x1003, 0x1004, 0x1005}));
        else
            EXPECT_EQ(bus.traced_pcs, (std::vector<uint16_t>{0x1000}));
        // After 20 NOPs 97 T-states are used, so one more runs and the clock ends at 101.
        EXPECT_EQ(cpu_state.cycle_clock, 17 + 4 * 21); // the whole budget ran: 17 + 21 NOPs
    }
}

} // namespace
} // namespace vexo
