#pragma once
// Text with the built-in font straight into the LCD memory, with cursor and scrolling.
#include <array>
#include <cstdint>

#include "cpu/z80.h"

namespace vexo {

struct iocs_machine;

struct console_state {
    uint8_t console_col = 0;
    uint8_t console_row = 0;
};


// Row of the LCD memory holding text row 0 on the PC-G850; kept in the machine's RAM.
inline constexpr uint16_t console_top_page_address = 0x790D;
uint8_t& console_top_page(iocs_machine& m);

// 256 glyphs of 7 column bytes, bit 0 on top.
extern const std::array<uint8_t, 256 * 7> console_font;

// The lcd_vram row (0..vram_rows - 1) that holds text row `row`: shifted by the top page on the
// PC-G850, whose controller scrolls by display start; in display order on the other models.
int console_vram_row(const iocs_machine& m, uint8_t row);

// A column at or past text_columns draws nothing: text never leaves its row.
void console_put_glyph(iocs_machine& m, uint8_t col, uint8_t row, uint8_t code);
void console_clear_row(iocs_machine& m, uint8_t row);
void console_clear(iocs_machine& m);
// Cursor steps on the position given, within the machine's text rows and columns; true when the
// step needs the screen scrolled.
bool console_newline(const iocs_machine& m, uint8_t* col, uint8_t* row);
bool console_advance(const iocs_machine& m, uint8_t* col, uint8_t* row);
void console_back(const iocs_machine& m, uint8_t* col, uint8_t* row);
bool console_put_next(iocs_machine& m, uint8_t* col, uint8_t* row, uint8_t code);
void console_scroll_up(iocs_machine& m);
void console_locate(iocs_machine& m, uint8_t col, uint8_t row);
void console_printf(iocs_machine& m, const char* format, ...) __attribute__((format(printf, 2, 3)));
void console_print_at(iocs_machine& m, uint8_t col, uint8_t row, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

} // namespace vexo
