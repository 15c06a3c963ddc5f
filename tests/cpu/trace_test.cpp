// The register dump and the trace block printed before every instruction.
#include <gtest/gtest.h>

#include <string>

#include "cpu/trace.h"
#include "cpu_machine.h"

namespace vexo {
namespace {

// Compares the text of the register dump and of the trace block with exact expected strings. One
// helper formats the current CPU state into a buffer, the other captures what the trace prints to
// stdout for the same state. Since the block starts with the dump, tests cut off the dump's length
// to reach the clock line. The last test goes through z80_run and the default bus instead of
// calling the trace directly.
class Trace : public test::cpu_test {
  protected:
    std::string registers() {
        char out[256];
        EXPECT_EQ(z80_format_registers(out, &cpu_state), out);
        return out;
    }
    // What the trace prints for the CPU now.
    std::string traced() {
        testing::internal::CaptureStdout();
        z80_trace(&cpu_state);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Trace, FormatsBothRegisterSetsAndTheInstructionAtPc) {
    // F is 0xC5, binary 11000101: bits 7, 6, 2 and 0 give S, Z, P and C. The alternate 0x12 below
    // sets bits 4 and 1, giving H and N.
    cpu_state.set_af(0x12C5), cpu_state.set_bc(0), cpu_state.set_de(0), cpu_state.set_hl(0x0100);
    cpu_state.SP = 0x7FF6, cpu_state.PC = 0x8003;
    cpu_state.AF_alt = cpu_state.BC_alt = cpu_state.DE_alt = cpu_state.HL_alt = 0;
    cpu_state.IX = 0x7C05, cpu_state.IY = 0x7C03;
    poke(0x8003, {0x3E, 0x12});
    cpu_state.halted = 1;
    EXPECT_EQ(registers(), "SZ-P-C(c5) A=12 BC=0000 DE=0000 HL=0100 SP=7ff6 PC=8003 ld A, 12h\n"
                           "------(00) A'00 BC'0000 DE'0000 HL'0000 IX=7c05 IY=7c03 HALT\n");
    // Without HALT the second line keeps the space after IY, so the expected text ends in a blank.
    cpu_state.halted = 0;
    cpu_state.AF_alt = 0xAB12, cpu_state.BC_alt = 0x1111, cpu_state.DE_alt = 0x2222,
    cpu_state.HL_alt = 0x3333;
    EXPECT_EQ(registers(), "SZ-P-C(c5) A=12 BC=0000 DE=0000 HL=0100 SP=7ff6 PC=8003 ld A, 12h\n"
                           "--H-N-(12) A'ab BC'1111 DE'2222 HL'3333 IX=7c05 IY=7c03 \n");
}

TEST_F(Trace, FlagLettersFollowF) {
    cpu_state.F = 0x00;
    EXPECT_EQ(registers().substr(0, 10), "------(00)");
    cpu_state.F = 0xFF;
    EXPECT_EQ(registers().substr(0, 10), "SZHPNC(ff)");
    cpu_state.F = 0x28; // bits 5 and 3 have no letter
    EXPECT_EQ(registers().substr(0, 10), "------(28)");
}

TEST_F(Trace, PrintsTheElapsedTStatesAndMilliseconds) {
    cpu_state.cycle_clock = 10000, cpu_state.cycles_left = 0;
    cpu_state.trace_clock_hz = 1000000;
    std::string text = traced();
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), registers().substr(0, registers().find('\n') + 1));
    EXPECT_EQ(text.substr(registers().size()), "10000clocks (10msec)\n\n");
    // The unspent budget is subtracted from the clock: 150000 - 60000 = 90000 T-states, which at 9
    // MHz is 10 msec.
    cpu_state.cycle_clock = 150000, cpu_state.cycles_left = 60000;
    cpu_state.trace_clock_hz = 9000000;
    EXPECT_EQ(traced().substr(registers().size()), "90000clocks (10msec)\n\n");
}

TEST_F(Trace, AClockBelowOneKilohertzShowsNoMilliseconds) {
    cpu_state.cycle_clock = 5000, cpu_state.cycles_left = 0;
    // 999 is the largest rate with no whole T-state per millisecond; zero and negative rates must
    // give 0 as well.
    for (int32_t hz : {999, 0, -5}) {
        cpu_state.trace_clock_hz = hz;
        EXPECT_EQ(traced().substr(registers().size()), "5000clocks (0msec)\n\n");
    }
}

TEST_F(Trace, TheDefaultBusPrintsABlockBeforeEveryInstruction) {
    cpu_state.bus = default_bus();
    poke(0x0000, {0x00, 0x3E, 0x05}); // nop; ld a,5
    cpu_state.trace_on = 1;
    // Exactly nop (4) plus ld a,n (7), so the slice ends before a block for PC=0003 could be
    // printed.
    cpu_state.cycles_left = 11;
    testing::internal::CaptureStdout();
    z80_run(&cpu_state);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("PC=0000 nop \n"), std::string::npos);
    EXPECT_NE(out.find("0clocks (0msec)\n\n"), std::string::npos);
    EXPECT_NE(out.find("PC=0001 ld A, 05h\n"), std::string::npos);
    EXPECT_NE(out.find("\n4clocks (0msec)\n\n"), std::string::npos);
    EXPECT_EQ(out.find("PC=0003"), std::string::npos);
}

} // namespace
} // namespace vexo
