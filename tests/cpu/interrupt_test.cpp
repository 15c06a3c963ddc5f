// Mode-1 interrupt acceptance between slices.
#include <gtest/gtest.h>

#include <cstring>

#include "cpu_machine.h"

namespace vexo {
namespace {

// Each test starts between two slices, with the last instruction 2 T-states over its budget, and
// in a state that accepts a request: mode 1 with both enable bits set.
class Interrupt : public test::cpu_test {
  protected:
    void SetUp() override {
        clean_machine();
        cpu_state.im = 1, cpu_state.iff = 3;
        cpu_state.PC = 0x1234, cpu_state.SP = 0x7000, cpu_state.cycles_left = -2, cpu_state.cycle_clock = 500;
    }
};

// The alternate registers, I, R and the switches are not compared.
bool same_state(const z80_state& a, const z80_state& b) {
    return a.af() == b.af() && a.bc() == b.bc() && a.de() == b.de() && a.hl() == b.hl() && a.IX == b.IX &&
           a.IY == b.IY && a.SP == b.SP && a.PC == b.PC && a.iff == b.iff && a.im == b.im &&
           a.halted == b.halted && a.cycles_left == b.cycles_left && a.cycle_clock == b.cycle_clock;
}

// Refusal must have no side effect. Memory is compared too, so a return address pushed before the
// check would show.
TEST_F(Interrupt, IsRefusedUnlessModeOneWithBothEnableBits) {
    const std::pair<uint8_t, uint8_t> refused[] = {{1, 1}, {1, 2}, {1, 0}, {0, 3}, {2, 3}};
    for (auto [im, iff] : refused) {
        SCOPED_TRACE(testing::Message() << "im " << int{im} << " iff " << int{iff});
        cpu_state.im = im, cpu_state.iff = iff;
        z80_state before = cpu_state;
        auto memory = z80_memory;
        EXPECT_EQ(z80_irq_im1(&cpu_state), z80_irq::refused);
        EXPECT_TRUE(same_state(cpu_state, before));
        EXPECT_TRUE(memory == z80_memory);
    }
}

// Acceptance costs 13 T-states, taken from cycles_left: -2 - 13 = -15. cycle_clock does not move.
TEST_F(Interrupt, AcceptancePushesPcAndEntersAt0038) {
    EXPECT_EQ(z80_irq_im1(&cpu_state), z80_irq::accepted);
    EXPECT_EQ(cpu_state.cycles_left, -15);
    EXPECT_EQ(cpu_state.cycle_clock, 500);
    EXPECT_EQ(cpu_state.iff, 0);
    EXPECT_EQ(cpu_state.PC, 0x0038);
    EXPECT_EQ(cpu_state.SP, 0x6FFE);
    EXPECT_EQ(z80_memory[0x6FFE], 0x34);
    EXPECT_EQ(z80_memory[0x6FFF], 0x12);
    // The cost comes out of the next slice.
    cpu_state.cycles_left += 20;
    // An instruction starts while cycles_left is above 0: the first NOP takes 5 to 1, the second
    // takes 1 to -3.
    z80_run(&cpu_state);
    EXPECT_EQ(cpu_state.PC, 0x0038 + 2); // two NOPs in the 5 T-states left
}

TEST_F(Interrupt, AHaltedCpuResumesBehindTheHalt) {
    poke(0x1234, {0x76}); // halt
    cpu_state.cycles_left = 10;
    ASSERT_EQ(z80_run(&cpu_state), z80_result::halted);
    EXPECT_EQ(z80_irq_im1(&cpu_state), z80_irq::accepted);
    EXPECT_EQ(cpu_state.halted, 0);
    // The address behind the one-byte HALT; pushing 0x1234 would halt the CPU again on return.
    EXPECT_EQ(peek16(0x6FFE), 0x1235);
    cpu_state.cycles_left += 100;
    EXPECT_EQ(z80_run(&cpu_state), z80_result::budget);
}

TEST_F(Interrupt, AStackInRomLosesTheReturnAddress) {
    // The push lowers SP to 0x7FFF. That word reaches into ROM, so its RAM byte is not written
    // either.
    cpu_state.SP = 0x8001;
    poke(0x7FFF, {0xAA});
    EXPECT_EQ(z80_irq_im1(&cpu_state), z80_irq::accepted);
    EXPECT_EQ(cpu_state.SP, 0x7FFF);
    EXPECT_EQ(z80_memory[0x7FFF], 0xAA);
    EXPECT_EQ(z80_memory[0x8000], 0x00);
}

TEST_F(Interrupt, ANativeServiceReturnsToTheInterruptedCode) {
    cpu_state.iocs_on = 1;
    // Runs after the push, with PC at the vector. A result that is not negative means the service
    // was performed, and the return address is then popped. The iff set here replaces the 0 from
    // acceptance.
    bus.dispatch = [this](z80_state* cpu, uint16_t target) {
        EXPECT_EQ(cpu->PC, 0x0038);
        EXPECT_EQ(peek16(cpu->SP), 0x1234);
        cpu->iff = 3;
        return target == 0x0038 ? 1000 : -1;
    };
    EXPECT_EQ(z80_irq_im1(&cpu_state), z80_irq::accepted);
    EXPECT_EQ(bus.dispatched, (std::vector<uint16_t>{0x0038}));
    EXPECT_EQ(cpu_state.PC, 0x1234);
    EXPECT_EQ(cpu_state.SP, 0x7000);
    EXPECT_EQ(cpu_state.cycles_left, -15); // the service's cost is not charged
    EXPECT_EQ(cpu_state.iff, 3);
}

TEST_F(Interrupt, ANativeServiceReturningAboveTheStackLimitGivesTwo) {
    cpu_state.iocs_on = 1;
    // The return brings SP from 0x6FFE to 0x7000, above this limit; PC and SP are restored all the
    // same.
    cpu_state.stack_limit = 0x6FFF;
    bus.dispatch = [](z80_state*, uint16_t) { return 1000; };
    EXPECT_EQ(z80_irq_im1(&cpu_state), z80_irq::accepted_returned);
    EXPECT_EQ(cpu_state.PC, 0x1234);
    EXPECT_EQ(cpu_state.SP, 0x7000);
}

TEST_F(Interrupt, AServiceNotEmulatedLeavesTheCpuAtTheVector) {
    cpu_state.iocs_on = 1;
    // The return address stays on the stack for the code at 0x0038 to use.
    EXPECT_EQ(z80_irq_im1(&cpu_state), z80_irq::accepted);
    EXPECT_EQ(cpu_state.PC, 0x0038);
    EXPECT_EQ(cpu_state.SP, 0x6FFE);
}

} // namespace
} // namespace vexo
