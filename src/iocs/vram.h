#pragma once
// Byte access to the LCD memory for the console and the services. Offsets come from registers and
// RAM that a program controls, so every access is checked against the memory's size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hw/lcd.h"

namespace vexo {

inline uint8_t vram_load(const lcd_state& lcd, int index) {
    return index >= 0 && index < lcd_vram_size ? lcd.lcd_vram[static_cast<std::size_t>(index)] : 0;
}

inline void vram_store(lcd_state& lcd, int index, uint8_t value) {
    if (index >= 0 && index < lcd_vram_size) lcd.lcd_vram[static_cast<std::size_t>(index)] = value;
}

inline void vram_fill(lcd_state& lcd, int index, int count, uint8_t value) {
    const int first = std::max(index, 0);
    const int end = std::min(index + count, lcd_vram_size);
    if (first < end) std::memset(lcd.lcd_vram.data() + first, value, static_cast<std::size_t>(end - first));
}

// Copies as one block (overlap allowed); the part that would leave the memory is dropped.
inline void vram_move(lcd_state& lcd, int to, int from, int count) {
    if (to < 0 || from < 0 || count <= 0) return;
    count = std::min({count, lcd_vram_size - to, lcd_vram_size - from});
    if (count > 0)
        std::memmove(lcd.lcd_vram.data() + to, lcd.lcd_vram.data() + from, static_cast<std::size_t>(count));
}

} // namespace vexo
