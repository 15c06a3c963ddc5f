#pragma once
// Native ROM services: which called addresses run on the host, and the key primitives.
#include <cstdint>

#include "cpu/z80.h"

namespace vexo {

// -1: not emulated; 0 or more: performed, the value is its cost in T-states.
int iocs_dispatch(z80_state* cpu, uint16_t target);
// The same, in the form the CPU's bus calls it.
inline int bus_iocs_dispatch(void*, z80_state* cpu, uint16_t target) { return iocs_dispatch(cpu, target); }
// 0 none, 1..80 one key (+0x80 with shift), 81 ON, 82 several keys. Never waits.
uint8_t key_scan();
// Waits for a fresh key press and returns its key value.
uint8_t key_wait();
int show_registers(z80_state* cpu);

} // namespace vexo
