#pragma once
// Byte access to the LCD memory for the console and the services. Offsets come from registers and
// RAM that a program controls, so every access is checked against the memory's size. Every byte
// stored is entered in the LCD's record of lit time at the moment it is written: the CPU's clock
// at the routine's call, moved on by the routine as it goes (lcd_lit_time::routine_offset).
#include <cstdint>

#include "iocs/iocs_machine.h"
#include "hw/lcd.h"

namespace vexo {

inline uint8_t vram_load(const lcd_state& lcd, int index) {
    return index >= 0 && index < lcd_vram_size ? lcd.lcd_vram[static_cast<std::size_t>(index)] : 0;
}

// The moment of a native write: lcd_clock at the CPU's place in its slice.
inline int32_t vram_now(const iocs_machine& m) { return lcd_clock(m.lcd, m.cpu.cycles_left); }

inline void vram_store(iocs_machine& m, int index, uint8_t value) { lcd_store(m.lcd, index, value, vram_now(m)); }

inline void vram_fill(iocs_machine& m, int index, int count, uint8_t value) {
    lcd_fill(m.lcd, index, count, value, vram_now(m));
}

// Copies as one block (overlap allowed); the part that would leave the memory is dropped.
inline void vram_move(iocs_machine& m, int to, int from, int count) {
    lcd_move(m.lcd, to, from, count, vram_now(m));
}

// A native routine's next write comes `offset` T-states after its call.
inline void vram_routine_at(iocs_machine& m, int64_t offset) {
    m.lcd.lit.routine_offset = static_cast<int32_t>(offset < 0 ? 0 : offset > INT32_MAX ? INT32_MAX : offset);
}

} // namespace vexo
