#pragma once
// Reads the console's text back off lcd_vram by matching every character cell against the
// console font, for the machine's model (cell width, rows, and on the PC-G850 the top page).
#include <string>
#include <vector>

namespace vexo {

struct machine;

// The code whose glyph fills cell (col, row): 0x20 for an empty cell, the lowest matching code
// where glyphs look alike, -1 when no glyph matches.
int lcd_cell_code(const machine& m, int col, int row);

// One text row, text_columns characters: each cell's code as a byte, ' ' for an empty cell and
// '?' for a cell that matches no glyph.
std::string lcd_text_row(const machine& m, int row);

// All text rows, top to bottom.
std::vector<std::string> lcd_text_rows(const machine& m);

// The dots of the text rows as a picture: one string per dot line, '#' dark and '.' clear.
std::vector<std::string> lcd_dot_rows(const machine& m);

} // namespace vexo
