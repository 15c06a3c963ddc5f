// The CPU on any code, any registers and any port results, a few slices at a time with
// interrupts offered between them, as the main loop runs it. Checked besides the sanitizers:
// - no write through the CPU lands in the ROM windows 0x8000-0xFFFF;
// - the record's fields keep their ranges (iff 0..3, im 0..2, halted 0 or 1);
// - the T-state accounting: at every instruction boundary the elapsed count cycle_clock -
//   cycles_left grows by at least the 4 T-states of the cheapest instruction and by no more
//   than the dearest one costs, the first boundary of a slice carries on where the clock
//   stood, and each of the three results leaves the counters as the interpreter promises.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "cpu/trace.h"
#include "cpu/z80.h"
#include "fuzz/fuzz_support.h"

namespace vexo::fuzz {
namespace {

// A 64 KB block transfer (LDIR, CPIR ...) is one instruction: 65536 x 21 - 5 T-states, plus
// the most a service of this bus charges.
constexpr int64_t dearest_instruction = 65536 * 21 + 1000;
constexpr int acceptance_cycles = 13;

// Port results, service answers and the like come from this pool, in turn.
struct byte_pool {
    std::vector<uint8_t> bytes;
    std::size_t next = 0;
    uint8_t take() { return bytes.empty() ? 0x78 : bytes[next++ % bytes.size()]; }
};
byte_pool pool;

// What the trace hook saw during one call of z80_run.
struct slice_watch {
    int boundaries = 0;
    bool trace_switched = false; // the service switched the trace, so boundaries went unseen
    int64_t first_elapsed = 0;
    int64_t last_elapsed = 0;
    int32_t last_cycles_left = 0;
    int32_t clock_in_slice = 0;
    uint16_t last_pc = 0;
    uint8_t last_opcode = 0; // read before the instruction ran, which may overwrite it
};
slice_watch watch;

int64_t elapsed(const z80_state* cpu) { return int64_t{cpu->cycle_clock} - cpu->cycles_left; }

void check_fields(const z80_state* cpu) {
    FUZZ_CHECK(cpu->iff <= 3 && cpu->im <= 2 && cpu->halted <= 1, "iff %d im %d halted %d", cpu->iff, cpu->im,
               cpu->halted);
}

void at_boundary(void*, const z80_state* cpu) {
    check_fields(cpu);
    const int64_t now = elapsed(cpu);
    if (watch.boundaries == 0) {
        watch.first_elapsed = now;
        watch.clock_in_slice = cpu->cycle_clock;
        // The trace's own text, once a slice: an exactly sized buffer shows any overflow.
        std::vector<char> text(256);
        z80_format_registers(text.data(), cpu);
        FUZZ_CHECK(std::memchr(text.data(), '\0', text.size()) != nullptr, "register dump not terminated");
    } else {
        const int64_t cost = now - watch.last_elapsed;
        // Across a switch of the trace the instructions in between went unseen.
        FUZZ_CHECK(cost >= 4 && (cost <= dearest_instruction || watch.trace_switched),
                   "the instruction at %04x cost %lld T-states", watch.last_pc, static_cast<long long>(cost));
        FUZZ_CHECK(cpu->cycle_clock == watch.clock_in_slice, "the clock moved inside a slice");
    }
    ++watch.boundaries;
    watch.last_elapsed = now;
    watch.last_cycles_left = cpu->cycles_left;
    watch.last_pc = cpu->PC;
    watch.last_opcode = cpu->mem[cpu->PC];
}

int pool_port_in(void*, z80_state*, uint8_t* destination, uint8_t) {
    *destination = pool.take();
    return pool.take() & 7;
}

int pool_port_out(void*, z80_state*, uint8_t, uint8_t) { return pool.take() & 3; }

// Mostly "not emulated"; otherwise a routine that costs something, halts the CPU, moves the
// stack or switches the trace, as the machine's services may.
int pool_dispatch(void*, z80_state* cpu, uint16_t) {
    const uint8_t b = pool.take();
    if (b < 0xC0) return -1;
    if (b < 0xF8) return (b - 0xC0) * 8;
    switch (b) {
    case 0xF8:
    case 0xF9: cpu->halted = 1; return 0;
    case 0xFA: cpu->SP = static_cast<uint16_t>(pool.take() << 8 | pool.take()); return 3;
    case 0xFB:
        cpu->trace_on = !cpu->trace_on;
        watch.trace_switched = true;
        return -1;
    default: return -1;
    }
}

void check_rom(const z80_state& cpu, const std::vector<uint8_t>& rom) {
    FUZZ_CHECK(std::equal(rom.begin(), rom.end(), cpu.mem + 0x8000), "a ROM window byte changed");
}

// One call of z80_run; false when the run is over (a return past the stack limit).
bool run_slice(z80_state& cpu, const std::vector<uint8_t>& rom) {
    const int32_t clock_before = cpu.cycle_clock;
    const int32_t left_before = cpu.cycles_left;
    const bool halted_before = cpu.halted != 0;
    const uint16_t pc_before = cpu.PC;
    watch = {};
    const bool traced_from_start = cpu.trace_on != 0;

    const z80_result result = z80_run(&cpu);

    FUZZ_CHECK(result <= z80_result::stack_returned, "result %d", static_cast<int>(result));
    check_fields(&cpu);
    check_rom(cpu, rom);
    const bool whole_slice_seen = traced_from_start && !watch.trace_switched && watch.boundaries > 0;
    if (watch.boundaries > 0 && traced_from_start)
        FUZZ_CHECK(watch.first_elapsed == clock_before,
                   "the slice began at %lld T-states, the clock stood at %d",
                   static_cast<long long>(watch.first_elapsed), clock_before);
    const int32_t clock_entry = clock_before + left_before; // no wrap: clocks stay below 2^31

    switch (result) {
    case z80_result::budget:
        FUZZ_CHECK(cpu.cycles_left <= 0, "budget spent with %d left", cpu.cycles_left);
        FUZZ_CHECK(!cpu.halted, "halted after a spent budget");
        FUZZ_CHECK(cpu.cycle_clock == clock_entry - cpu.cycles_left, "clock %d, entry %d, left %d",
                   cpu.cycle_clock, clock_entry, cpu.cycles_left);
        if (whole_slice_seen && watch.boundaries > 1)
            FUZZ_CHECK(watch.last_cycles_left > 0, "an instruction ran with the budget already spent");
        return true;
    case z80_result::halted:
        FUZZ_CHECK(cpu.halted == 1 && cpu.cycles_left == 0, "halted %d, left %d", cpu.halted,
                   cpu.cycles_left);
        if (halted_before) {
            FUZZ_CHECK(watch.boundaries == 0 && cpu.PC == pc_before, "a halted CPU ran");
            FUZZ_CHECK(cpu.cycle_clock == clock_entry, "a halted slice counts its whole budget");
        } else if (whole_slice_seen) {
            if (watch.last_opcode == 0x76) {
                FUZZ_CHECK(cpu.cycle_clock == watch.last_elapsed, "the clock did not stop at the HALT");
                FUZZ_CHECK(cpu.PC == static_cast<uint16_t>(watch.last_pc + 1), "PC after HALT %04x", cpu.PC);
            } else {
                FUZZ_CHECK(cpu.cycle_clock >= watch.last_elapsed + 4, "a halting service was not charged");
            }
        }
        return true;
    default:
        FUZZ_CHECK(cpu.SP > cpu.stack_limit, "stopped with SP %04x, limit %04x", cpu.SP, cpu.stack_limit);
        if (whole_slice_seen) {
            FUZZ_CHECK(cpu.cycles_left == watch.last_cycles_left, "the return past the limit was charged");
            FUZZ_CHECK(cpu.cycle_clock == watch.clock_in_slice,
                       "the clock was settled after a return past the limit");
        }
        return false;
    }
}

// An interrupt offered between slices; false when its service's return ended the run.
bool offer_interrupt(z80_state& cpu, const std::vector<uint8_t>& rom) {
    const z80_state before = cpu;
    const z80_irq accepted = z80_irq_im1(&cpu);
    check_fields(&cpu);
    check_rom(cpu, rom);
    if (accepted == z80_irq::refused) {
        FUZZ_CHECK(before.im != 1 || before.iff != 3, "mode 1 with interrupts enabled refused the interrupt");
        FUZZ_CHECK(cpu.PC == before.PC && cpu.SP == before.SP && cpu.cycles_left == before.cycles_left,
                   "a refused interrupt changed the CPU");
        return true;
    }
    FUZZ_CHECK(before.im == 1 && before.iff == 3, "accepted in mode %d with iff %d", before.im, before.iff);
    FUZZ_CHECK(cpu.iff == 0, "after acceptance iff %d", cpu.iff);
    // A service dispatched at the vector may halt the CPU again, as the power-off routine does.
    if (!cpu.iocs_on) FUZZ_CHECK(cpu.halted == 0, "still halted after acceptance");
    FUZZ_CHECK(cpu.cycle_clock == before.cycle_clock, "acceptance is not counted on the clock");
    FUZZ_CHECK(int64_t{cpu.cycles_left} == int64_t{before.cycles_left} - acceptance_cycles,
               "acceptance cost %d", before.cycles_left - cpu.cycles_left);
    if (!cpu.iocs_on)
        FUZZ_CHECK(cpu.PC == 0x0038 && cpu.SP == static_cast<uint16_t>(before.SP - 2), "vector");
    if (accepted == z80_irq::accepted_returned) FUZZ_CHECK(cpu.SP > cpu.stack_limit, "stopped with SP %04x", cpu.SP);
    return accepted != z80_irq::accepted_returned;
}

void run(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // A machine of the input's own.
    const auto m = std::make_unique<machine>();
    machine_init(*m);
    auto& memory = m->memory;
    z80_state& cpu = m->cpu;
    auto word = [&] { return in.ConsumeIntegral<uint16_t>(); };
    cpu.set_af(word()), cpu.set_bc(word()), cpu.set_de(word()), cpu.set_hl(word());
    cpu.IX = word(), cpu.IY = word(), cpu.SP = word(), cpu.PC = word();
    cpu.AF_alt = word(), cpu.BC_alt = word(), cpu.DE_alt = word(), cpu.HL_alt = word();
    cpu.I = in.ConsumeIntegral<uint8_t>(), cpu.R = in.ConsumeIntegral<uint8_t>();
    cpu.iff = in.ConsumeIntegralInRange<uint8_t>(0, 3);
    cpu.im = in.ConsumeIntegralInRange<uint8_t>(0, 2);
    cpu.halted = in.ConsumeBool() ? 1 : 0;
    cpu.stack_limit = in.ConsumeBool() ? 0xFFFF : word();
    cpu.iocs_on = in.ConsumeBool();
    cpu.trace_on = in.ConsumeBool();
    // Far enough from both ends of the counter that it never wraps during one input.
    cpu.cycle_clock = in.ConsumeIntegralInRange<int32_t>(1 << 24, 1 << 30);
    cpu.r_register_seed = in.ConsumeIntegral<uint32_t>();
    const int slices = in.ConsumeIntegralInRange(1, 12);
    std::array<int32_t, 12> budgets{};
    std::array<bool, 12> interrupts{};
    for (int i = 0; i < slices; ++i) {
        budgets[i] = in.ConsumeIntegralInRange<int32_t>(-64, 4096);
        interrupts[i] = in.ConsumeBool();
    }
    pool.bytes = in.ConsumeBytes<uint8_t>(64);
    pool.next = 0;
    // The code: the rest of the input from PC on, repeated over the whole address space.
    const std::vector<uint8_t> code = in.ConsumeRemainingBytes<uint8_t>();
    for (uint32_t i = 0; i < z80_memory_size; ++i)
        memory[static_cast<uint16_t>(cpu.PC + i)] = code.empty() ? 0 : code[i % code.size()];
    const std::vector<uint8_t> rom(memory.begin() + 0x8000, memory.end());

    cpu.bus = {nullptr, pool_port_in, pool_port_out, pool_dispatch, at_boundary};
    for (int i = 0; i < slices; ++i) {
        cpu.cycles_left += budgets[i]; // the main loop adds each frame's budget to what is left
        if (!run_slice(cpu, rom)) return;
        if (interrupts[i] && !offer_interrupt(cpu, rom)) return;
    }
}

} // namespace
} // namespace vexo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vexo::fuzz::run(data, size);
    return 0;
}
