#pragma once
// The execution trace: a register dump with the instruction at PC, printed before every
// instruction while trace_on is set.
#include <cstdint>

#include "cpu/z80.h"

namespace vexo {

// Two lines: flags, A, pairs, SP, PC and the instruction at PC; then the alternate set, IX, IY
// and "HALT" while halted. out must hold 256 characters. Returns out.
char* z80_format_registers(char* out, const z80_state* cpu);

// Prints the register dump, the elapsed T-states and milliseconds (at the record's
// trace_clock_hz), and an empty line.
void z80_trace(const z80_state* cpu);

} // namespace vexo
