// Any bytes in memory with any register contents: long stretches of random code, with random
// port results and a dispatcher that sometimes performs a routine, must run without undefined
// behaviour (the sanitizer build checks) and without the CPU ever writing the ROM windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cpu/disasm.h"
#include "cpu/trace.h"
#include "cpu_machine.h"

namespace vexo {
namespace {

using RandomCode = test::cpu_test;

// Shared by the test and the bus callbacks. It is seeded again for each run, so the seed in the
// trace identifies the failing one.
std::mt19937 rng;

// n must be at least 1: for 0, n - 1 wraps and the range becomes the full 32 bits.
uint32_t random_below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }

void randomize_registers(z80_state& c) {
    auto word = [] { return static_cast<uint16_t>(random_below(0x10000)); };
    c.set_af(word()), c.set_bc(word()), c.set_de(word()), c.set_hl(word());
    c.IX = word(), c.IY = word(), c.SP = word(), c.PC = word();
    c.AF_alt = word(), c.BC_alt = word(), c.DE_alt = word(), c.HL_alt = word();
    c.I = static_cast<uint8_t>(word()), c.R = static_cast<uint8_t>(word());
    c.iff = static_cast<uint8_t>(random_below(4)), c.im = static_cast<uint8_t>(random_below(3));
    // Half the time 0xFFFF, a limit that a 16-bit SP cannot exceed.
    c.stack_limit = random_below(2) ? 0xFFFF : word();
}

int random_port_in(void*, z80_state*, uint8_t* destination, uint8_t) {
    *destination = static_cast<uint8_t>(random_below(256));
    return static_cast<int>(random_below(20));
}

int random_port_out(void*, z80_state*, uint8_t, uint8_t) { return static_cast<int>(random_below(20)); }

// Mostly "not emulated"; sometimes a routine that changes registers, halts, or switches the trace.
int random_dispatch(void*, z80_state* cpu, uint16_t) {
    // Twelve of 16 values decline with -1. Case 1 replaces SP and PC as well, so a return after it
    // pops from a random address.
    switch (random_below(16)) {
    case 0: return static_cast<int>(random_below(1000));
    case 1: randomize_registers(*cpu); return static_cast<int>(random_below(100));
    case 2: cpu->halted = 1; return 0;
    case 3: cpu->trace_on = !cpu->trace_on; return static_cast<int>(random_below(10));
    default: return -1;
    }
}

void format_trace(void*, const z80_state* cpu) {
    // The text is discarded; what counts is that formatting random registers stays within the
    // buffer.
    char out[256];
    z80_format_registers(out, cpu);
}

TEST_F(RandomCode, RunsWithoutFaultAndNeverWritesTheRom) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        rng.seed(seed);
        clean_machine();
        for (auto& b : z80_memory) b = static_cast<uint8_t>(random_below(256));
        // Copied after the fill and before the first slice, as the reference for everything from
        // 0x8000 up.
        const std::vector<uint8_t> rom(z80_memory.begin() + 0x8000, z80_memory.end());
        randomize_registers(cpu_state);
        cpu_state.iocs_on = static_cast<int32_t>(random_below(2));
        cpu_state.trace_on = random_below(8) == 0;
        cpu_state.cycle_clock = static_cast<int32_t>(random_below(0x7FFFFFFF));
        cpu_state.bus = {nullptr, random_port_in, random_port_out, random_dispatch, format_trace};
        for (int slice = 0; slice < 40; ++slice) {
            // Added, not assigned, so the overrun of one slice is paid for by the next.
            cpu_state.cycles_left += static_cast<int32_t>(random_below(20000));
            const z80_result status = z80_run(&cpu_state);
            ASSERT_LE(status, z80_result::stack_returned);
            if (status == z80_result::budget) {
                ASSERT_LE(cpu_state.cycles_left, 0);
            }
            if (status == z80_result::halted) {
                ASSERT_EQ(cpu_state.halted, 1);
                ASSERT_EQ(cpu_state.cycles_left, 0);
            }
            // A halted CPU needs an interrupt to go on, so one follows each halt. im and iff are
            // forced because a refusal would otherwise be a valid answer.
            if (random_below(4) == 0 || status == z80_result::halted) {
                cpu_state.im = 1, cpu_state.iff = 3;
                EXPECT_NE(z80_irq_im1(&cpu_state), z80_irq::refused);
            }
            ASSERT_TRUE(std::equal(rom.begin(), rom.end(), z80_memory.begin() + 0x8000));
        }
    }
}

TEST_F(RandomCode, DisassemblesEveryAddressOfRandomMemory) {
    rng.seed(7);
    for (auto& b : z80_memory) b = static_cast<uint8_t>(random_below(256));
    char out[32];
    // A 16-bit counter would wrap to 0 before it reached the end of memory.
    for (uint32_t address = 0; address < z80_memory_size; ++address) {
        const uint8_t* next = z80_disassemble(out, &z80_memory[address], z80_memory.data());
        ASSERT_GE(next, z80_memory.data());
        ASSERT_LT(next, z80_memory.data() + z80_memory_size);
        // An instruction at the top continues at address 0, so next can lie below address. The
        // cast undoes the wrap: three bytes at 0xFFFF end at 0x0002, and 2 - 0xFFFF cut to 16 bits
        // is 3.
        auto length = static_cast<uint16_t>((next - z80_memory.data()) - address);
        ASSERT_GE(length, 1);
        ASSERT_LE(length, 4);
    }
}

} // namespace
} // namespace vexo
