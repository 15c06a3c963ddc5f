// Instructions whose behaviour is particular to this interpreter, or easy to get wrong: the flag
// rules, block instructions, port instructions, the index prefixes and the ED page, and the
// memory rules as instructions see them. Each case states its T-states with its result.
#include <gtest/gtest.h>

#include <functional>

#include "cpu/flags.h"
#include "cpu_machine.h"

namespace vexo {
namespace {

using test::port_access;

// Fixture for the tests below. As the expected values show, run_code executes one instruction
// placed at 0x1000, and the stack starts at 0x7000. State carries over between two run_code calls,
// so the second half of a test often builds on the first; table loops that need a fresh machine
// per row call clean_machine themselves.
class Instructions : public test::cpu_test {
  protected:
    void SetUp() override { clean_machine(); }
};

// ---- Flags

struct daa_case {
    uint8_t a, f, a_out, f_out;
};

// The correction is added even after a subtraction, and H is the carry out of bit 3 of that
// addition. First row: 0x1B + 0xFA = 0x115, so A is 0x15; 0xB + 0xA carries, so H joins N; three
// bits set leave P clear: F 0x12. Second row: 0x15 + 0xFA leaves 0x0F without a half carry, and
// even parity sets P: F 0x06. Bit 7 carries out in both rows, yet C stays clear.
TEST_F(Instructions, DaaAddsTheCorrectionAndTakesHalfCarryFromTheLowNibbles) {
    const daa_case cases[] = {
        {0x1B, 0x02, 0x15, 0x12}, // after a subtraction: correction 0xFA, 0xB + 0xA carries out of bit 3
        {0x15, 0x12, 0x0F, 0x06}, // H set after a subtraction: 0x5 + 0xA does not carry
        {0x3C, 0x00, 0x42, 0x14}, // after an addition: low nibble above 9
        {0x9A, 0x00, 0x00, 0x55}, // both corrections, carry out, zero
        {0x00, 0x03, 0xA0, 0x87}, // carry after a subtraction: 0xA0 added
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "A " << int{c.a} << " F " << int{c.f});
        clean_machine();
        cpu_state.A = c.a, cpu_state.F = c.f;
        EXPECT_EQ(run_code({0x27}).tstates, 4);
        EXPECT_EQ(cpu_state.A, c.a_out);
        EXPECT_EQ(cpu_state.F, c.f_out);
    }
}

// The arguments are A, N, H and C before DAA. Bits 0 to 7 of the result are the value to add, bit
// 8 is the new C. After a subtraction the value is a two's complement: -0x06 is 0xFA, -0x60 is
// 0xA0, -0x66 is 0x9A.
TEST(DaaCorrection, GivesTheValueToAddAndTheNewCarry) {
    EXPECT_EQ(daa_correction(0x1B, true, false, false), 0x0FA);
    EXPECT_EQ(daa_correction(0x9A, false, false, false), 0x166);
    EXPECT_EQ(daa_correction(0x00, true, false, true), 0x1A0);
    EXPECT_EQ(daa_correction(0x00, true, true, true), 0x19A);
    EXPECT_EQ(daa_correction(0x05, false, false, false), 0x000);
    EXPECT_EQ(daa_correction(0x90, false, false, false), 0x000);
}

// One instruction with A and F before and after it. The initializer_list does not own its bytes;
// they live as long as the table the braces initialise, so a case must not be kept beyond it.
struct flag_case {
    const char* name;
    std::initializer_list<uint8_t> code;
    uint8_t a, f;
    uint8_t a_out, f_out;
};

// F is compared whole, so a row also fixes the bits its name leaves out. In the add row 0x20 +
// 0x08 = 0x28 has bits 5 and 3 set, yet F is 0x00: they are not copied from the result. neg of
// 0x01 sets S, H, N and C, 0x93; neg of 0x80 overflows back to 0x80, so P/V joins S, N and C,
// 0x87.
TEST_F(Instructions, FlagRules) {
    const flag_case cases[] = {
        {"scf clears H and N, keeps bits 5 and 3", {0x37}, 0x00, 0x3A, 0x00, 0x29},
        {"ccf moves C into H", {0x3F}, 0x00, 0x01, 0x00, 0x10},
        {"ccf writes bits 5 and 3 as 0", {0x3F}, 0x00, 0x2A, 0x00, 0x01},
        {"cpl sets H and N only", {0x2F}, 0x00, 0x00, 0xFF, 0x12},
        {"cpl keeps bits 5 and 3", {0x2F}, 0x0F, 0x28, 0xF0, 0x3A},
        {"add writes bits 5 and 3 as 0", {0xC6, 0x08}, 0x20, 0x28, 0x28, 0x00},
        {"inc keeps C, bits 5 and 3 as 0", {0x3C}, 0x27, 0x29, 0x28, 0x01},
        {"rlca keeps S Z P", {0x07}, 0x81, 0xC4, 0x03, 0xC5},
        {"bit 7,a set: S", {0xCB, 0x7F}, 0x80, 0x01, 0x80, 0x91},
        {"bit 7,a clear: Z and P", {0xCB, 0x7F}, 0x00, 0x00, 0x00, 0x54},
        {"bit 0,a clear", {0xCB, 0x47}, 0xFE, 0x28, 0xFE, 0x54},
        {"bit 1,a set", {0xCB, 0x4F}, 0x02, 0x00, 0x02, 0x10},
        {"neg", {0xED, 0x44}, 0x01, 0x00, 0xFF, 0x93},
        {"neg mirror", {0xED, 0x7C}, 0x80, 0x00, 0x80, 0x87},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean_machine();
        cpu_state.A = c.a, cpu_state.F = c.f;
        run_code(c.code);
        EXPECT_EQ(cpu_state.A, c.a_out);
        EXPECT_EQ(cpu_state.F, c.f_out);
    }
}

TEST_F(Instructions, BitOnMemoryAndIndexedOperandsTestsOnly) {
    cpu_state.set_hl(0x2000);
    poke(0x2000, {0x08});
    cpu_state.F = 0xFF;
    EXPECT_EQ(run_code({0xCB, 0x5E}).tstates, 12); // bit 3,(hl)
    EXPECT_EQ(cpu_state.F, 0x11);
    cpu_state.IX = 0x3000;
    cpu_state.F = 0x00;
    EXPECT_EQ(run_code({0xDD, 0xCB, 0x02, 0x4E}).tstates, 20); // bit 1,(ix+2)
    EXPECT_EQ(cpu_state.F, 0x54);
    // The low three bits of 0x48 are 0, the code of B, where 0x4E has 6. The test gives the same
    // flags but is charged 12 T-states instead of 20.
    EXPECT_EQ(run_code({0xDD, 0xCB, 0x02, 0x48}).tstates, 12); // the mirror with a register code
    EXPECT_EQ(cpu_state.F, 0x54);
    EXPECT_EQ(cpu_state.B, 0xFF); // no register copy for BIT
    EXPECT_EQ(z80_memory[0x3002], 0x00);
}

TEST_F(Instructions, LoadsOfFAsAWholeKeepBits5And3) {
    poke(0x7000, {0x28, 0x12});
    run_code({0xF1}); // pop af
    EXPECT_EQ(cpu_state.F, 0x28);
    EXPECT_EQ(cpu_state.A, 0x12);
    cpu_state.AF_alt = 0x34FF;
    // Swaps with what the pop left in A and F, so the pop has to run first.
    run_code({0x08}); // ex af,af'
    EXPECT_EQ(cpu_state.F, 0xFF);
    EXPECT_EQ(cpu_state.A, 0x34);
    EXPECT_EQ(cpu_state.AF_alt, 0x1228);
}

// Bit 0 of iff is IFF1, bit 1 is IFF2. With iff 2 and I 0x80 the flags are S, P/V and the kept C:
// 0x80 + 0x04 + 0x01 = 0x85. With iff 1 and I 0 only Z is set, so P/V follows neither IFF1 nor
// parity.
TEST_F(Instructions, LdAIGivesIff2InPv) {
    cpu_state.I = 0x80, cpu_state.iff = 2, cpu_state.F = 0x01;
    EXPECT_EQ(run_code({0xED, 0x57}).tstates, 9);
    EXPECT_EQ(cpu_state.A, 0x80);
    EXPECT_EQ(cpu_state.F, 0x85);
    cpu_state.I = 0x00, cpu_state.iff = 1, cpu_state.F = 0x00;
    run_code({0xED, 0x57});
    EXPECT_EQ(cpu_state.F, 0x40);
}

// The value comes from r_register_seed, which moves on with the reads, so a fixed seed gives a
// fixed sequence: 114, then 9. The last check pins the seed after both reads.
TEST_F(Instructions, LdARTakesValuesFromTheGenerator) {
    cpu_state.r_register_seed = 0x12345678;
    cpu_state.iff = 3, cpu_state.F = 0x01;
    EXPECT_EQ(run_code({0xED, 0x5F}).tstates, 9);
    EXPECT_EQ(cpu_state.A, 114);
    EXPECT_EQ(cpu_state.F, 0x05);
    // The 9 read next has even parity, yet F stays 0: P/V is IFF2 here as well.
    cpu_state.iff = 0, cpu_state.F = 0x00;
    run_code({0xED, 0x5F});
    EXPECT_EQ(cpu_state.A, 9);
    EXPECT_EQ(cpu_state.F, 0x00);
    EXPECT_EQ(cpu_state.r_register_seed, 0x133291BEu);
}

TEST_F(Instructions, LdRADoesNothing) {
    cpu_state.A = 0x55, cpu_state.F = 0xAA, cpu_state.R = 0x11;
    EXPECT_EQ(run_code({0xED, 0x4F}).tstates, 9);
    EXPECT_EQ(cpu_state.R, 0x11);
    EXPECT_EQ(cpu_state.A, 0x55);
    EXPECT_EQ(cpu_state.F, 0xAA);
    EXPECT_EQ(cpu_state.PC, 0x1002);
}

// ---- Block instructions: each runs to its end inside one step.

TEST_F(Instructions, LdirCopiesInOneStep) {
    poke(0x2000, {1, 2, 3});
    cpu_state.set_hl(0x2000), cpu_state.set_de(0x3000), cpu_state.set_bc(3), cpu_state.F = 0xFF;
    // A repeated round costs 21 T-states and the last one 16, hence 21 per round less 5: here 58.
    // The other repeating block instructions follow the same formula.
    EXPECT_EQ(run_code({0xED, 0xB0}).tstates, 3 * 21 - 5);
    EXPECT_EQ(z80_memory[0x3000], 1);
    EXPECT_EQ(z80_memory[0x3002], 3);
    EXPECT_EQ(cpu_state.hl(), 0x2003);
    EXPECT_EQ(cpu_state.de(), 0x3003);
    EXPECT_EQ(cpu_state.bc(), 0);
    EXPECT_EQ(cpu_state.F, 0xC1); // S Z C kept, H N P/V clear, bits 5 and 3 as 0
    EXPECT_EQ(cpu_state.PC, 0x1002);
}

// BC is decremented before it is tested, so 0 means 65536 rounds: 65536 * 21 - 5 = 1376251. HL
// goes once around the address space, back to 0x4000. Source and destination are equal, so the
// copy does not alter the instruction at 0x1000 on its way.
TEST_F(Instructions, LdirWithBcZeroMovesSixtyFourKilobytes) {
    cpu_state.set_hl(0x4000), cpu_state.set_de(0x4000), cpu_state.set_bc(0);
    EXPECT_EQ(run_code({0xED, 0xB0}).tstates, 1376251);
    EXPECT_EQ(cpu_state.bc(), 0);
    EXPECT_EQ(cpu_state.hl(), 0x4000);
}

// The ROM rule is applied byte by byte: the first two bytes land in RAM at 0x7FFE and 0x7FFF, the
// next two are dropped. DE and BC count the dropped bytes too. poke is not bound by the rule and
// can fill the windows.
TEST_F(Instructions, LdirIntoTheRomWindowsLeavesThemAlone) {
    poke(0x2000, {1, 2, 3, 4});
    poke(0x7FFE, {0xAA, 0xBB});
    poke(0x8000, {0x11, 0x22});
    cpu_state.set_hl(0x2000), cpu_state.set_de(0x7FFE), cpu_state.set_bc(4);
    run_code({0xED, 0xB0});
    EXPECT_EQ(z80_memory[0x7FFE], 1);
    EXPECT_EQ(z80_memory[0x7FFF], 2);
    EXPECT_EQ(z80_memory[0x8000], 0x11);
    EXPECT_EQ(z80_memory[0x8001], 0x22);
    EXPECT_EQ(cpu_state.de(), 0x8002);
    EXPECT_EQ(cpu_state.bc(), 0);
}

// P/V tells whether BC is not 0 after the step: LDD takes BC from 2 to 1 and sets it, the LDI that
// follows takes BC to 0 and clears it.
TEST_F(Instructions, LddAndLdiReportWhetherBcIsLeft) {
    poke(0x2000, {7});
    cpu_state.set_hl(0x2000), cpu_state.set_de(0x3000), cpu_state.set_bc(2), cpu_state.F = 0x00;
    EXPECT_EQ(run_code({0xED, 0xA8}).tstates, 16); // ldd
    EXPECT_EQ(z80_memory[0x3000], 7);
    EXPECT_EQ(cpu_state.hl(), 0x1FFF);
    EXPECT_EQ(cpu_state.de(), 0x2FFF);
    EXPECT_EQ(cpu_state.F, flag_p);
    run_code({0xED, 0xA0}); // ldi
    EXPECT_EQ(cpu_state.F, 0);
}

// The repeat ends on a match, shown by Z, or when BC reaches 0, shown by a clear P/V. HL and BC
// also move for the matching byte, so HL ends one past it, or one below it for CPDR.
TEST_F(Instructions, CpirStopsAtTheEndOrAtAMatch) {
    poke(0x2000, {0x10, 0x20, 0x30});
    // BC 1, no match: runs out, P/V clear, C kept.
    cpu_state.A = 0x99, cpu_state.F = 0x01, cpu_state.set_hl(0x2000), cpu_state.set_bc(1);
    EXPECT_EQ(run_code({0xED, 0xB1}).tstates, 16);
    EXPECT_EQ(cpu_state.bc(), 0);
    // S and H are left out of the mask; 0x99 - 0x10 = 0x89 sets S.
    EXPECT_EQ(cpu_state.F & (flag_p | flag_c | flag_z | flag_n), flag_c | flag_n);
    // A match at the first byte with BC 5.
    cpu_state.A = 0x10, cpu_state.F = 0x00, cpu_state.set_hl(0x2000), cpu_state.set_bc(5);
    EXPECT_EQ(run_code({0xED, 0xB1}).tstates, 16);
    EXPECT_EQ(cpu_state.bc(), 4);
    EXPECT_EQ(cpu_state.hl(), 0x2001);
    EXPECT_EQ(cpu_state.F, flag_z | flag_p | flag_n);
    // A match at the third byte.
    cpu_state.A = 0x30, cpu_state.set_hl(0x2000), cpu_state.set_bc(5);
    EXPECT_EQ(run_code({0xED, 0xB1}).tstates, 3 * 21 - 5);
    EXPECT_EQ(cpu_state.bc(), 2);
    // CPDR from the top.
    cpu_state.A = 0x10, cpu_state.set_hl(0x2002), cpu_state.set_bc(5);
    run_code({0xED, 0xB9});
    EXPECT_EQ(cpu_state.hl(), 0x1FFF);
    EXPECT_EQ(cpu_state.bc(), 2);
    EXPECT_TRUE(cpu_state.F & flag_z);
}

// C is set beforehand and must survive, although 0x10 - 0x01 does not borrow as a whole. The
// difference 0x0F goes nowhere: A keeps 0x10.
TEST_F(Instructions, CpiTakesSZHFromTheComparison) {
    poke(0x2000, {0x01});
    cpu_state.A = 0x10, cpu_state.F = 0x01, cpu_state.set_hl(0x2000), cpu_state.set_bc(1);
    EXPECT_EQ(run_code({0xED, 0xA1}).tstates, 16);
    EXPECT_EQ(cpu_state.F, flag_h | flag_n | flag_c); // 0x10 - 0x01 borrows from bit 4; BC now 0
    EXPECT_EQ(cpu_state.A, 0x10);
}

TEST_F(Instructions, InirWithBZeroReads256BytesFromPortC) {
    // Static, so the lambda can use it without a capture; set to 0 by hand because it keeps its
    // value if the test is repeated in one process.
    static int n;
    n = 0;
    bus.input = [](uint8_t) { return static_cast<uint8_t>(n++); };
    cpu_state.set_bc(0x0010), cpu_state.set_hl(0x2000), cpu_state.F = 0x00;
    EXPECT_EQ(run_code({0xED, 0xB2}).tstates, 256 * 21 - 5);
    ASSERT_EQ(bus.reads.size(), 256u);
    for (const port_access& r : bus.reads)
        EXPECT_EQ(r.port, 0x10);
    EXPECT_EQ(z80_memory[0x2000], 0);
    EXPECT_EQ(z80_memory[0x20FF], 255);
    EXPECT_EQ(cpu_state.hl(), 0x2100);
    EXPECT_EQ(cpu_state.B, 0);
    EXPECT_EQ(cpu_state.F, flag_z | flag_n);
}

// The charge counts per transfer: 2 * 21 - 5 = 37 for two rounds, plus 2 * 3, gives 43. Both bytes
// sent are 0, yet N is set, so OTIR does not take N from the data.
TEST_F(Instructions, BlockPortInstructionsAddEachHandlersCharge) {
    bus.port_extra = 3;
    cpu_state.set_bc(0x0210), cpu_state.set_hl(0x2000), cpu_state.F = 0x00;
    EXPECT_EQ(run_code({0xED, 0xB3}).tstates, 2 * 21 - 5 + 2 * 3); // otir
    EXPECT_EQ(bus.writes.size(), 2u);
    EXPECT_EQ(cpu_state.F, flag_z | flag_n);
}

TEST_F(Instructions, IniAndIndSetZFromB) {
    bus.input = [](uint8_t) { return uint8_t{0x80}; };
    cpu_state.set_bc(0x0210), cpu_state.set_hl(0x2000), cpu_state.F = 0x85;
    EXPECT_EQ(run_code({0xED, 0xA2}).tstates, 16); // ini: B 2 -> 1
    EXPECT_EQ(cpu_state.F, 0x87);
    EXPECT_EQ(cpu_state.hl(), 0x2001);
    run_code({0xED, 0xAA}); // ind: B 1 -> 0
    EXPECT_EQ(cpu_state.F, 0xC7);
    EXPECT_EQ(cpu_state.hl(), 0x2000);
}

// N follows bit 7 of what memory holds after the store, not of what the port gave. The port gives
// 0x80 throughout; at 0x9000 the store is dropped, 0x00 is read back and N is clear. B starts at
// 5, so three steps do not use it up.
TEST_F(Instructions, IndTakesNFromTheByteReadBack) {
    bus.input = [](uint8_t) { return uint8_t{0x80}; };
    cpu_state.set_bc(0x0510), cpu_state.set_hl(0x2000);
    run_code({0xED, 0xAA}); // into RAM: the byte read
    EXPECT_TRUE(cpu_state.F & flag_n);
    cpu_state.set_hl(0x9000); // into ROM holding 0x00
    run_code({0xED, 0xAA});
    EXPECT_FALSE(cpu_state.F & flag_n);
    // Set directly in the array, since a CPU store would be dropped.
    z80_memory[0x9001] = 0x80; // into ROM holding 0x80
    cpu_state.set_hl(0x9001);
    run_code({0xED, 0xAA});
    EXPECT_TRUE(cpu_state.F & flag_n);
    EXPECT_EQ(z80_memory[0x9000], 0x00);
}

TEST_F(Instructions, OutiAndOutdSendFromHl) {
    poke(0x2000, {0x41, 0x42});
    cpu_state.set_bc(0x0133), cpu_state.set_hl(0x2001), cpu_state.F = 0x00;
    EXPECT_EQ(run_code({0xED, 0xAB}).tstates, 16); // outd
    EXPECT_EQ(bus.writes, (std::vector<port_access>{{0x33, 0x42}}));
    EXPECT_EQ(cpu_state.F, flag_z | flag_n);
    EXPECT_EQ(cpu_state.hl(), 0x2000);
}

// ---- Ports: the number is n, or C for every other form; B never takes part.

TEST_F(Instructions, PortInputs) {
    bus.input = [](uint8_t port) { return static_cast<uint8_t>(port == 0x10 ? 0x00 : 0x81); };
    cpu_state.set_bc(0xFF10), cpu_state.A = 0x55, cpu_state.F = 0xFF;
    EXPECT_EQ(run_code({0xDB, 0x22}).tstates, 11); // in a,(22h)
    EXPECT_EQ(cpu_state.A, 0x81);
    EXPECT_EQ(cpu_state.F, 0xFF);                  // flags unchanged
    EXPECT_EQ(run_code({0xED, 0x78}).tstates, 11); // in a,(c)
    EXPECT_EQ(cpu_state.A, 0x00);
    EXPECT_EQ(cpu_state.F, flag_z | flag_p | flag_c);
    EXPECT_EQ(run_code({0xED, 0x50}).tstates, 12); // in d,(c)
    EXPECT_EQ(cpu_state.D, 0x00);
    EXPECT_EQ(bus.reads, (std::vector<port_access>{{0x22, 0x81}, {0x10, 0x00}, {0x10, 0x00}}));
}

// IN A,(C) keeps C, but here C changes with the byte: 0x01 turns it from 0 to 1, then 0xA8 turns
// it back to 0. No register receives the byte.
TEST_F(Instructions, InFCReplacesTheFlagsOnly) {
    bus.input = [](uint8_t) { return uint8_t{0x01}; };
    cpu_state.set_bc(0x1234), cpu_state.A = 0x56, cpu_state.F = 0xFE;
    EXPECT_EQ(run_code({0xED, 0x70}).tstates, 8);
    EXPECT_EQ(cpu_state.F, 0x01);
    EXPECT_EQ(cpu_state.A, 0x56);
    EXPECT_EQ(cpu_state.bc(), 0x1234);
    bus.input = [](uint8_t) { return uint8_t{0xA8}; };
    run_code({0xED, 0x70});
    EXPECT_EQ(cpu_state.F, 0x80); // S; odd parity; bits 5 and 3 as 0
}

TEST_F(Instructions, PortOutputs) {
    cpu_state.set_bc(0x9911), cpu_state.set_hl(0x5566), cpu_state.A = 0x77;
    EXPECT_EQ(run_code({0xD3, 0x40}).tstates, 11); // out (40h),a
    EXPECT_EQ(run_code({0xED, 0x61}).tstates, 12); // out (c),h
    EXPECT_EQ(run_code({0xED, 0x71}).tstates, 8);  // out (c),0
    EXPECT_EQ(bus.writes, (std::vector<port_access>{{0x40, 0x77}, {0x11, 0x55}, {0x11, 0x00}}));
}

TEST_F(Instructions, PortHandlerChargesAreAdded) {
    bus.port_extra = 5;
    EXPECT_EQ(run_code({0xDB, 0x10}).tstates, 16);
    EXPECT_EQ(run_code({0xED, 0x79}).tstates, 17);
}

// ---- Index prefixes

TEST_F(Instructions, PrefixBeforeAnOpcodeWithoutHlIsATwoByteNoOp) {
    // dd 01: no-op; 34: inc (hl); 12: ld (de),a
    poke(0x1000, {0xDD, 0x01, 0x34, 0x12});
    // Without the prefix, 01 34 12 would be one ld bc,1234h. After DD only the 01 is used up, so
    // 34 and 12 run as instructions of their own, and BC keeps 0x1111. PC is set once; the three
    // steps go on from one another.
    cpu_state.PC = 0x1000;
    cpu_state.set_hl(0x2000), cpu_state.set_de(0x3000), cpu_state.A = 0x66;
    cpu_state.set_bc(0x1111);
    EXPECT_EQ(step().tstates, 8);
    EXPECT_EQ(cpu_state.PC, 0x1002);
    EXPECT_EQ(cpu_state.bc(), 0x1111);
    EXPECT_EQ(step().tstates, 11);
    EXPECT_EQ(z80_memory[0x2000], 1);
    EXPECT_EQ(step().tstates, 7);
    EXPECT_EQ(z80_memory[0x3000], 0x66);
}

struct noop_case {
    const char* name;
    std::initializer_list<uint8_t> code;
};

// Two bytes and 8 T-states, whatever follows. In dd dd 21 the second DD is used up and does not
// start a new prefix; in fd ed b0 the ED does not open its page, so no LDIR runs and BC keeps its
// 1.
TEST_F(Instructions, PrefixNoOps) {
    const noop_case cases[] = {
        {"dd halt", {0xDD, 0x76}},
        {"dd ex de,hl", {0xDD, 0xEB}},
        {"dd dd", {0xDD, 0xDD, 0x21, 0x00, 0x00}},
        {"fd ed", {0xFD, 0xED, 0xB0}},
        {"dd exx", {0xDD, 0xD9}},
        {"ed 77", {0xED, 0x77}},
        {"ed 7f", {0xED, 0x7F}},
        {"ed 00", {0xED, 0x00}},
        {"ed ff", {0xED, 0xFF}},
        {"ed 80", {0xED, 0x80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean_machine();
        cpu_state.set_de(0x1234), cpu_state.set_hl(0x5678), cpu_state.IX = 0x9ABC, cpu_state.set_bc(0x0001);
        z80_state before = cpu_state;
        test::step_result r = run_code(c.code);
        EXPECT_EQ(r.status, z80_result::budget);
        EXPECT_EQ(r.tstates, 8);
        EXPECT_EQ(cpu_state.PC, 0x1002);
        EXPECT_EQ(cpu_state.de(), before.de());
        EXPECT_EQ(cpu_state.hl(), before.hl());
        EXPECT_EQ(cpu_state.IX, before.IX);
        EXPECT_EQ(cpu_state.bc(), before.bc());
        EXPECT_EQ(cpu_state.BC_alt, before.BC_alt);
        EXPECT_EQ(cpu_state.halted, 0);
    }
}

struct index_case {
    const char* name;
    std::initializer_list<uint8_t> code;
    int tstates;
    std::function<void()> check;
};

// Where both operands are H or L, the prefix changes only the destination: dd 64 takes H of HL,
// 0x22, and IX 0x2ABB becomes 0x22BB. In ld b,ixh the source is the index half. Displacements are
// signed: FF is -1, address 0x2ABA. The halves of IX, IY and HL all differ, so a wrong half shows.
TEST_F(Instructions, IndexForms) {
    const index_case cases[] = {
        {"ld ixh,h loads H of HL", {0xDD, 0x64}, 8, [this] { EXPECT_EQ(cpu_state.IX, 0x22BB); }},
        {"ld ixh,l", {0xDD, 0x65}, 8, [this] { EXPECT_EQ(cpu_state.IX, 0x33BB); }},
        {"ld ixl,h", {0xDD, 0x6C}, 8, [this] { EXPECT_EQ(cpu_state.IX, 0x2A22); }},
        {"ld iyl,l", {0xFD, 0x6D}, 8, [this] { EXPECT_EQ(cpu_state.IY, 0x3C33); }},
        {"ld b,ixh", {0xDD, 0x44}, 8, [this] { EXPECT_EQ(cpu_state.B, 0x2A); }},
        {"ld ixl,a", {0xDD, 0x6F}, 8, [this] { EXPECT_EQ(cpu_state.IX, 0x2A77); }},
        {"ld ixh,n", {0xDD, 0x26, 0x12}, 12, [this] { EXPECT_EQ(cpu_state.IX, 0x12BB); }},
        {"inc iyl", {0xFD, 0x2C}, 8, [this] { EXPECT_EQ(cpu_state.IY, 0x3CDE); }},
        {"add ixh", {0xDD, 0x84}, 8, [this] { EXPECT_EQ(cpu_state.A, 0xA1); }},
        {"ld h,(ix+1) loads H",
         {0xDD, 0x66, 0x01},
         19,
         [this] {
             // The memory operand already uses IX, so the register named is H itself.
             EXPECT_EQ(cpu_state.H, 0x5A);
             EXPECT_EQ(cpu_state.IX, 0x2ABB);
         }},
        {"ld (ix-1),l stores L", {0xDD, 0x75, 0xFF}, 19, [this] { EXPECT_EQ(z80_memory[0x2ABA], 0x33); }},
        {"ld a,(iy+0)", {0xFD, 0x7E, 0x00}, 19, [this] { EXPECT_EQ(cpu_state.A, 0x99); }},
        {"ld (ix+2),n",
         {0xDD, 0x36, 0x02, 0x7F},
         19,
         [this] {
             EXPECT_EQ(z80_memory[0x2ABD], 0x7F);
             EXPECT_EQ(cpu_state.PC, 0x1004);
         }},
        {"inc (ix+1)", {0xDD, 0x34, 0x01}, 19, [this] { EXPECT_EQ(z80_memory[0x2ABC], 0x5B); }},
        {"add ix,ix", {0xDD, 0x29}, 10, [this] { EXPECT_EQ(cpu_state.IX, 0x5576); }},
        {"ld iy,nn", {0xFD, 0x21, 0x34, 0x12}, 14, [this] { EXPECT_EQ(cpu_state.IY, 0x1234); }},
        {"ex (sp),ix",
         {0xDD, 0xE3},
         23,
         [this] {
             EXPECT_EQ(cpu_state.IX, 0x4321);
             EXPECT_EQ(peek16(0x7000), 0x2ABB);
         }},
        {"push iy", {0xFD, 0xE5}, 15, [this] { EXPECT_EQ(peek16(0x6FFE), 0x3CDD); }},
        {"ld sp,ix", {0xDD, 0xF9}, 10, [this] { EXPECT_EQ(cpu_state.SP, 0x2ABB); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean_machine();
        cpu_state.IX = 0x2ABB, cpu_state.IY = 0x3CDD, cpu_state.set_hl(0x2233), cpu_state.A = 0x77;
        poke(0x2ABC, {0x5A});
        poke(0x3CDD, {0x99});
        poke(0x7000, {0x21, 0x43});
        EXPECT_EQ(run_code(c.code).tstates, c.tstates);
        c.check();
    }
}

struct indexed_bit_case {
    const char* name;
    uint8_t op;
    uint8_t memory_out;
    uint8_t b_out, h_out;
};

// The low three bits of op name the register that gets a copy of the result; 6 names none and
// costs 23 T-states instead of 12. The byte is 0x0A with C set: rr gives 0x05 with the old C in
// bit 7, 0x85; sll gives 0x14 with a 1 shifted in, 0x15; rlc gives 0x14.
TEST_F(Instructions, IndexedBitFormsCopyTheirResultIntoTheNamedRegister) {
    const indexed_bit_case cases[] = {
        {"rr (ix+5),b", 0x18, 0x80 | 0x0A >> 1, 0x85, 0x22},
        {"res 0,(ix+5),b", 0x80, 0x0A & 0xFE, 0x0A, 0x22},
        {"set 0,(ix+5),h", 0xC4, 0x0B, 0x11, 0x0B},
        {"sll (ix+5),h", 0x34, 0x15, 0x11, 0x15},
        {"rlc (ix+5)", 0x06, 0x14, 0x11, 0x22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean_machine();
        cpu_state.IX = 0x3000, cpu_state.set_bc(0x1100), cpu_state.set_hl(0x2233), cpu_state.F = flag_c;
        poke(0x3005, {0x0A});
        EXPECT_EQ(run_code({0xDD, 0xCB, 0x05, c.op}).tstates, (c.op & 7) == 6 ? 23 : 12);
        EXPECT_EQ(z80_memory[0x3005], c.memory_out);
        EXPECT_EQ(cpu_state.B, c.b_out);
        EXPECT_EQ(cpu_state.H, c.h_out);
        EXPECT_EQ(cpu_state.PC, 0x1004);
    }
}

TEST_F(Instructions, IndexedBitFormsWithIyAndANegativeDisplacement) {
    cpu_state.IY = 0x3005;
    poke(0x3003, {0x01});
    // 0xFE is -2, so the address is 0x3003. Register code 7 is A. 0x01 shifted right leaves 0 and
    // moves its bit into C.
    EXPECT_EQ(run_code({0xFD, 0xCB, 0xFE, 0x3F}).tstates, 12); // srl (iy-2),a
    EXPECT_EQ(z80_memory[0x3003], 0x00);
    EXPECT_EQ(cpu_state.A, 0x00);
    EXPECT_EQ(cpu_state.F, flag_z | flag_p | flag_c);
}

TEST_F(Instructions, SllShiftsInAOne) {
    cpu_state.set_bc(0x8100);
    EXPECT_EQ(run_code({0xCB, 0x30}).tstates, 8); // sll b
    EXPECT_EQ(cpu_state.B, 0x03);
    EXPECT_EQ(cpu_state.F, flag_p | flag_c);
}

TEST_F(Instructions, DisplacementWrapsAroundTheAddressSpace) {
    cpu_state.IX = 0xFFFF;
    poke(0x0000, {0x42});
    run_code({0xDD, 0x7E, 0x01}); // ld a,(ix+1)
    EXPECT_EQ(cpu_state.A, 0x42);
}

// ---- ED page

TEST_F(Instructions, RetnCopiesIff2IntoIff1AndRetiDoesNot) {
    // With iff 2, copying IFF2 into IFF1 gives 3. 0x55 and 0x7D act as RETN but cost 14 T-states
    // where 0x45 costs 20. The RETI after the loop leaves iff at 2.
    for (uint8_t op : {0x45, 0x55, 0x7D}) {
        SCOPED_TRACE(int{op});
        clean_machine();
        cpu_state.iff = 2;
        poke(0x7000, {0x34, 0x12});
        EXPECT_EQ(run_code({0xED, op}).tstates, op == 0x45 ? 20 : 14);
        EXPECT_EQ(cpu_state.iff, 3);
        EXPECT_EQ(cpu_state.PC, 0x1234);
        EXPECT_EQ(cpu_state.SP, 0x7002);
    }
    clean_machine();
    cpu_state.iff = 2;
    EXPECT_EQ(run_code({0xED, 0x4D}).tstates, 20);
    EXPECT_EQ(cpu_state.iff, 2);
}

TEST_F(Instructions, InterruptModesAndTheirMirrors) {
    const std::pair<uint8_t, uint8_t> cases[] = {{0x46, 0}, {0x56, 1}, {0x5E, 2}, {0x4E, 0},
                                                 {0x66, 0}, {0x6E, 0}, {0x76, 1}, {0x7E, 2}};
    for (auto [op, mode] : cases) {
        // 7 is not among the expected modes, so an opcode that left im alone could not pass on the
        // value of the row before.
        cpu_state.im = 7;
        EXPECT_EQ(run_code({0xED, op}).tstates, 8);
        EXPECT_EQ(cpu_state.im, mode) << std::hex << int{op};
    }
}

TEST_F(Instructions, DiAndEiSetBothEnableBits) {
    run_code({0xFB});
    EXPECT_EQ(cpu_state.iff, 3);
    run_code({0xF3});
    EXPECT_EQ(cpu_state.iff, 0);
}

TEST_F(Instructions, WordLoadsOfTheEdPage) {
    cpu_state.set_hl(0xBEEF);
    EXPECT_EQ(run_code({0xED, 0x63, 0x00, 0x20}).tstates, 16); // ld (2000h),hl
    EXPECT_EQ(peek16(0x2000), 0xBEEF);
    EXPECT_EQ(cpu_state.PC, 0x1004);
    EXPECT_EQ(run_code({0xED, 0x7B, 0x00, 0x20}).tstates, 20); // ld sp,(2000h)
    EXPECT_EQ(cpu_state.SP, 0xBEEF);
}

// RRD passes three nibbles round: the 4 of memory goes to A, the 2 of A to the high half of
// memory, and the 3 moves down, giving A 0x14 and memory 0x23. The high nibble of A stays. P is
// the parity of the new A, and C is kept.
TEST_F(Instructions, RrdAndRld) {
    cpu_state.set_hl(0x2000), cpu_state.A = 0x12, cpu_state.F = 0x01;
    poke(0x2000, {0x34});
    EXPECT_EQ(run_code({0xED, 0x67}).tstates, 18); // rrd
    EXPECT_EQ(cpu_state.A, 0x14);
    EXPECT_EQ(z80_memory[0x2000], 0x23);
    EXPECT_EQ(cpu_state.F, flag_p | flag_c);
    run_code({0xED, 0x6F}); // rld undoes it
    EXPECT_EQ(cpu_state.A, 0x12);
    EXPECT_EQ(z80_memory[0x2000], 0x34);
}

// ---- Memory rules as instructions meet them

TEST_F(Instructions, StoresIntoTheRomWindowsAreDropped) {
    cpu_state.A = 0x5A;
    run_code({0x32, 0x00, 0x80}); // ld (8000h),a
    run_code({0x32, 0x23, 0xC1}); // ld (0c123h),a
    EXPECT_EQ(z80_memory[0x8000], 0);
    EXPECT_EQ(z80_memory[0xC123], 0);
    cpu_state.SP = 0x8002;
    cpu_state.set_bc(0x1234);
    run_code({0xC5}); // push bc
    EXPECT_EQ(cpu_state.SP, 0x8000);
    EXPECT_EQ(z80_memory[0x8000], 0);
    EXPECT_EQ(z80_memory[0x8001], 0);
}

// The ROM rule judges the word as a whole: 0x8000 is ROM, so the low byte meant for 0x7FFF is
// dropped with the high one, although a byte store there succeeds, as in the LDIR test. At 0x7FFE
// both bytes are in RAM.
TEST_F(Instructions, AWordStoreAt7FFFWritesNeitherByte) {
    cpu_state.set_hl(0x1234);
    poke(0x7FFE, {0xAA, 0xBB});
    run_code({0x22, 0xFF, 0x7F}); // ld (7fffh),hl
    EXPECT_EQ(z80_memory[0x7FFF], 0xBB);
    EXPECT_EQ(z80_memory[0x8000], 0x00);
    run_code({0x22, 0xFE, 0x7F}); // ld (7ffeh),hl
    EXPECT_EQ(peek16(0x7FFE), 0x1234);
}

// 0x0001 - 2 wraps to 0xFFFF, so the word lies at 0xFFFF and 0x0000. The first is ROM, so the RAM
// byte at 0x0000 is kept too. The pop reads 0x56 as the low and 0x78 as the high byte.
TEST_F(Instructions, TheStackWrapsAtTheTopOfMemory) {
    cpu_state.SP = 0x0001;
    cpu_state.set_bc(0x1234);
    poke(0xFFFF, {0x56});
    poke(0x0000, {0x78});
    run_code({0xC5}); // push bc: SP 0xFFFF, nothing written
    EXPECT_EQ(cpu_state.SP, 0xFFFF);
    EXPECT_EQ(z80_memory[0xFFFF], 0x56);
    run_code({0xD1}); // pop de
    EXPECT_EQ(cpu_state.de(), 0x7856);
    EXPECT_EQ(cpu_state.SP, 0x0001);
}

// CALL still jumps and lowers SP although its push is dropped. RET then pops the bytes poked at
// 0x8FFE, giving 0x3000 instead of 0x1003, the address behind the call.
TEST_F(Instructions, ACallWithTheStackInRomLosesItsReturnAddress) {
    cpu_state.SP = 0x9000;
    poke(0x8FFE, {0x00, 0x30});
    poke(0x2000, {0xC9}); // ret
    run_code({0xCD, 0x00, 0x20});
    EXPECT_EQ(cpu_state.PC, 0x2000);
    EXPECT_EQ(cpu_state.SP, 0x8FFE);
    step();
    EXPECT_EQ(cpu_state.PC, 0x3000); // whatever the ROM held
}

TEST_F(Instructions, ReadsOfAWordWrapAtTheTop) {
    poke(0xFFFF, {0x34});
    poke(0x0000, {0x12});
    EXPECT_EQ(z80_read16(&cpu_state, 0xFFFF), 0x1234);
    run_code({0x2A, 0xFF, 0xFF}); // ld hl,(0ffffh)
    EXPECT_EQ(cpu_state.hl(), 0x1234);
}

// I, the stack limit and the two switches must survive a reset. PC, iff, im, halted and
// cycle_clock start nonzero so that their return to 0 shows; the register pairs checked go to
// 0xFFFF.
TEST_F(Instructions, ResetKeepsIAndTheSwitches) {
    cpu_state.I = 0x3F, cpu_state.stack_limit = 0x7FF6, cpu_state.trace_on = 1, cpu_state.iocs_on = 1;
    cpu_state.PC = 0x1234, cpu_state.iff = 3, cpu_state.im = 1, cpu_state.halted = 1,
    cpu_state.cycle_clock = 9;
    EXPECT_EQ(z80_reset(&cpu_state), 1);
    EXPECT_EQ(cpu_state.I, 0x3F);
    EXPECT_EQ(cpu_state.stack_limit, 0x7FF6);
    EXPECT_EQ(cpu_state.trace_on, 1);
    EXPECT_EQ(cpu_state.iocs_on, 1);
    EXPECT_EQ(cpu_state.PC, 0);
    EXPECT_EQ(cpu_state.SP, 0xFFFF);
    EXPECT_EQ(cpu_state.af(), 0xFFFF);
    EXPECT_EQ(cpu_state.IY, 0xFFFF);
    EXPECT_EQ(cpu_state.HL_alt, 0xFFFF);
    EXPECT_EQ(cpu_state.iff, 0);
    EXPECT_EQ(cpu_state.im, 0);
    EXPECT_EQ(cpu_state.halted, 0);
    EXPECT_EQ(cpu_state.cycle_clock, 0);
}

} // namespace
} // namespace vexo
