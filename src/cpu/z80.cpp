/*
 * Puts a CPU record into its reset state; memory, bus bindings, debugger pointer, I, R,
 * stack_limit and the trace and service switches keep their values.
 */
#include "cpu/z80.h"

namespace vexo {


int z80_reset(z80_state* cpu) {
    cpu->set_af(0xFFFF);
    cpu->set_bc(0xFFFF);
    cpu->set_de(0xFFFF);
    cpu->set_hl(0xFFFF);
    cpu->IX = cpu->IY = 0xFFFF;
    cpu->AF_alt = cpu->BC_alt = cpu->DE_alt = cpu->HL_alt = 0xFFFF;
    cpu->SP = 0xFFFF;
    cpu->PC = 0;
    cpu->iff = 0;
    cpu->im = 0;
    cpu->halted = 0;
    cpu->cycles_left = 0;
    cpu->cycle_clock = 0;
    cpu->native_entry = -1;
    return 1;
}

} // namespace vexo
