#pragma once
// The text the LCD shows, read back from the LCD memory: every character cell is matched
// against the console font, and the lit status symbols are named.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vexo {

struct machine; // machine/machine.h

// The character code whose glyph has these dot columns, comparing only the dot lines set in
// `lines` (columns past the glyph's seven are blank): 0x20 for an empty cell, the lowest code
// where glyphs look alike, -1 when no glyph matches.
int font_code_of(std::span<const uint8_t> columns, uint8_t lines = 0xFF);

// The character code whose glyph fills cell (col, row) of the screen as the machine's LCD shows
// it in its model's cells (through the display start line): 0x20 for an empty cell, the lowest code where
// glyphs look alike, -1 when no glyph matches.
int lcd_screen_code(const machine& m, int col, int row);

// A character code of the machine as UTF-8 text: ASCII as it is, katakana as half-width
// katakana, the block and line graphics as the nearest Unicode signs. "?" for codes without a
// glyph.
std::string machine_char_utf8(int code);

// Every text row, top to bottom, as UTF-8 with its trailing blanks removed; "?" for a cell
// that matches no glyph.
std::vector<std::string> lcd_screen_rows(const machine& m);

// The names of the lit status symbols in panel order (RUN, PRO, TEXT, CASL, STAT, 2ndF, M,
// CAPS, KANA, SMALL, DE, G, RAD, CONST, PRINT, BUSY, BATT, E).
std::vector<std::string> lit_symbol_names(const machine& m);

// The name of status symbol i in panel order ("RUN" ... "E"); nullptr past the last.
const char* symbol_name(int i);

// The rows, one line each, then one line of the lit symbol names separated by blanks (empty
// when none is lit).
std::string lcd_text(const machine& m);

// lcd_text(m) at path, replacing the file only once it is complete; false on failure.
bool write_lcd_text(const machine& m, const char* path);

} // namespace vexo
