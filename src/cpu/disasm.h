#pragma once
// The disassembler: one line of Z80 assembly text per instruction, as the monitor's unassemble
// screen and the trace show it.
#include <cstdint>

namespace vexo {

// Writes the instruction at code as text (no newline, NUL-terminated, at most 31 characters)
// and returns where the next instruction starts; code must point at four readable bytes.
const uint8_t* z80_disassemble(char* out, const uint8_t* code);
// The same for code inside a 64 KB address space (memory): the bytes are read from successive
// addresses wrapping from 0xFFFF to 0x0000, and the returned pointer wraps likewise (so at the
// top of memory it may lie below code). A code pointer outside memory is read as above.
const uint8_t* z80_disassemble(char* out, const uint8_t* code, const uint8_t* memory);

// The same for the instruction at an address of the 64 KB memory; returns the address that
// follows it.
uint16_t z80_disassemble_at(char* out, const uint8_t* memory, uint16_t address);

} // namespace vexo
