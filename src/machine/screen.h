#pragma once
// The screen as the LCD's glass shows it, decoded from the LCD memory: which memory dot each
// screen dot shows, and how lit it is. Screen line y shows memory line (y + start) mod 64, where
// start is the display start line (always 0 on the PC-E200 and PC-G815, whose controllers move
// the memory instead); byte x of a memory row is dot column x, bit 0 on top, and the byte after
// the last column holds the status symbols, which move with the start line as the dots do. Cells
// sit six dots apart whatever their width, so the PC-E200's five-dot cells keep a gap of one dot,
// and each text row is eight lines high, of which the PC-E200 shows seven.
#include <array>
#include <cstdint>
#include <span>

#include "base/model.h"

namespace vexo {

struct machine;

inline constexpr int screen_cell_pitch = 6; // dots from one cell to the next

constexpr int screen_width_of(const machine_model& model) { return model.text_columns * screen_cell_pitch; }
constexpr int screen_height_of(const machine_model& model) { return model.text_rows * 8; }

// The eight dots of memory column x in text row t as the screen shows them, bit 0 on top; x
// lcd_width is the status byte.
uint8_t screen_lines(const machine& m, int t, int x);
// Whether the status symbol is lit on the screen.
bool screen_symbol_lit(const machine& m, int symbol);

// Every dot's shade, row by row (dots holds screen_width_of * screen_height_of bytes), and each
// status symbol's. Two-level shading (lcd_scales 2, and every tool screen) gives 0 or 255; the
// other shadings give each dot's share of the last frame, so that a dot a program lights half
// the time is grey. A blank or switched-off display is dark, one switched all on lit, and
// reverse video turns every shade over.
void screen_decode(const machine& m, std::span<uint8_t> dots, std::array<uint8_t, symbol_count>& symbols);

} // namespace vexo
