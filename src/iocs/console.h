#pragma once
// Text with the built-in font straight into the LCD memory, with cursor and scrolling.
#include <array>
#include <cstdint>

#include "cpu/z80.h"

namespace vexo {

struct console_state {
    uint8_t console_col = 0;
    uint8_t console_row = 0;
};

extern console_state& console; // part of the program's machine (app/machine.h)

// Row of the LCD memory holding text row 0 on the PC-G850; kept in emulated RAM.
inline constexpr uint16_t console_top_page_address = 0x790D;
inline uint8_t& console_top_page() { return z80_memory[console_top_page_address]; }

// 256 glyphs of 7 column bytes, bit 0 on top.
extern const std::array<uint8_t, 256 * 7> console_font;

// The lcd_vram row (0..vram_rows - 1) that holds text row `row`: shifted by the top page on the
// PC-G850, whose controller scrolls by display start; in display order on the other models.
int console_vram_row(uint8_t row);

// A column at or past text_columns draws nothing: text never leaves its row.
void console_put_glyph(uint8_t col, uint8_t row, uint8_t code);
void console_clear_row(uint8_t row);
void console_clear();
bool console_newline(uint8_t* col, uint8_t* row);
bool console_advance(uint8_t* col, uint8_t* row);
void console_back(uint8_t* col, uint8_t* row);
bool console_put_next(uint8_t* col, uint8_t* row, uint8_t code);
void console_scroll_up();
void console_locate(uint8_t col, uint8_t row);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console_print_at(uint8_t col, uint8_t row, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace vexo
