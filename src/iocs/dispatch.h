#pragma once
// Native ROM services: which called addresses run on the host, and the key primitives.
#include <cstdint>

#include "cpu/z80.h"
#include "hw/ports.h"

namespace vexo {

struct iocs_machine;

// -1: not emulated; 0 or more: performed, the value is its cost in T-states; z80_service_waits:
// the service waits for keys, and service_wait_step (iocs/services.h) finishes it in a later
// frame. The service works on the registers in cpu (the CPU record running on m) and on the
// rest of m.
int iocs_dispatch(iocs_machine& m, z80_state* cpu, uint16_t target);
// Whether a transfer to address is performed natively whatever the registers hold, and no ROM
// code is there to be seen: every address of the ROM windows while services run without a ROM
// (the routines of the tables, and the missing ROM's other routines, which return at once), and
// the register display at 0030 and the interrupt's entry at 0038 whenever services run.
bool iocs_native_entry(const iocs_machine& m, uint16_t address);
// The same, in the form the CPU's bus calls it: the context is the machine the CPU belongs to.
int bus_iocs_dispatch(void* context, z80_state* cpu, uint16_t target);
// 0 none, 1..80 one key (+0x80 with shift), 81 ON, 82 several keys. Never waits.
uint8_t key_scan(const iocs_machine& m);
// RST 30h: the registers on the LCD until a key is pressed.
int show_registers(iocs_machine& m, z80_state* cpu);
// BD03, PC-G850: every register, the alternate set and IX, IY too, over the six text rows until a
// key is pressed; the registers come back unchanged.
int show_all_registers(iocs_machine& m, z80_state* cpu);

} // namespace vexo
