// Mode-1 interrupt acceptance, offered by the main loop between slices.
#include <cstdint>
#include <limits>

#include "cpu/z80.h"

namespace vexo {

namespace {
constexpr int acceptance_cycles = 13;
constexpr uint16_t im1_vector = 0x0038;
} // namespace

z80_irq z80_irq_im1(z80_state* cpu) {
    if (cpu->im != 1 || (cpu->iff & 3) != 3) return z80_irq::refused;
    // Taken from the next slice: the main loop adds its budget to what is left here.
    int64_t left = int64_t{cpu->cycles_left} - acceptance_cycles;
    cpu->cycles_left = left < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                                  : static_cast<int32_t>(left);
    cpu->iff = 0;
    cpu->halted = 0;
    cpu->SP = static_cast<uint16_t>(cpu->SP - 2);
    z80_write16(cpu, cpu->SP, cpu->PC);
    cpu->PC = im1_vector;
    if (cpu->iocs_on && cpu->debug != nullptr &&
        (cpu->debug->marks[im1_vector] & z80_mark_breaks)) {
        // A debugger's breakpoint at the entry: the CPU stops there first, and the debugger's
        // loop performs the entry as its instruction (charging its cost, which the entry taken
        // here would not).
        cpu->native_entry = im1_vector;
        return z80_irq::accepted;
    }
    if (cpu->iocs_on && cpu->bus.iocs_dispatch(cpu->bus.context, cpu, im1_vector) >= 0) {
        // Serviced natively: back to the interrupted code. The service's cost is not charged.
        cpu->PC = z80_read16(cpu, cpu->SP);
        cpu->SP = static_cast<uint16_t>(cpu->SP + 2);
        if (cpu->SP > cpu->stack_limit) return z80_irq::accepted_returned;
    }
    return z80_irq::accepted;
}

} // namespace vexo
