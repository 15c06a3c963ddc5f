#pragma once
// Dots, lines and boxes on the LCD, and the bank-selecting graphics entry of the PC-G815 and
// PC-G850. Coordinates are signed dot positions, x to the right and y down from the top-left dot;
// dots off the screen are skipped.
#include <cstdint>

#include "cpu/z80.h"

namespace vexo {

struct iocs_machine;

// RAM locations of the graphics routines (words little-endian).
inline constexpr uint16_t gr_end_x_address = 0x7967; // second point of lines and boxes
inline constexpr uint16_t gr_end_y_address = 0x7969;
inline constexpr uint16_t gr_mode_address = 0x777F;     // dot mode of most routines
inline constexpr uint16_t gr_mode_alt_address = 0x7F0F; // dot mode of some PC-G815 routines
inline constexpr uint16_t gr_cursor_x_address = 0x79DB; // dot-column routine; steps right each call
inline constexpr uint16_t gr_cursor_y_address = 0x79DD; // its bottom dot row

// Dot modes: 0 clears, 1 sets, any other value inverts.
void plot_dot(iocs_machine& m, int16_t x, int16_t y, uint8_t mode);
// The whole LCD byte holding the dot; 0 off the screen.
uint8_t read_dot_byte(const iocs_machine& m, int16_t x, int16_t y);
// Every dot of the major axis between the ends, both ends included.
void draw_line(iocs_machine& m, int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t mode);
// The outline, each dot once, so that inverting draws a clean frame.
void draw_box(iocs_machine& m, int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t mode);
// Corners clamped into the screen first, so a box beyond an edge fills the nearest edge line.
void fill_box(iocs_machine& m, int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t mode);
// Eight dots upwards from (x, y): bit 7 of the pattern at y, bit 0 at y - 7; 1 sets, 0 clears.
void draw_dot_column(iocs_machine& m, int16_t x, int16_t y, uint8_t pattern);

// The graphics entries (PC-G815 93CD and 9490; PC-G850 93CB, 93CD and BB6B). The calling CALL is
// followed by three bytes naming the routine: bank, then address low and high. The routine runs
// and the call returns behind those bytes. With ROM images the ROM's own code runs instead (-1).
int graphics_bank_call(iocs_machine& m, z80_state* cpu);

} // namespace vexo
