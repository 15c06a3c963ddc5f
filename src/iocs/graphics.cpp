// Dot graphics on the LCD memory. Dot row y lies in text row y / 8 (found as the console finds
// it, so graphics and text share one picture on the PC-G850 after scrolling), bit y mod 8 of the
// byte at column x. Coordinates arrive as signed 16-bit values; all arithmetic on them is done in
// int, so lines and boxes between the extremes never overflow.
#include "iocs/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "iocs/iocs_machine.h"
#include "base/model.h"
#include "iocs/console.h"
#include "iocs/vram.h"

namespace vexo {

namespace {

// The screen test works on int, so callers may hand over coordinates far outside the display. It
// has to pass before dot_index is used, which narrows the text row to eight bits and has no range
// check of its own.
bool on_screen(const iocs_machine& m, int x, int y) {
    const machine_model& model = *m.config.model;
    return x >= 0 && y >= 0 && x < lcd_width_of(model) && y < lcd_height_of(model);
}

// Maps the dot's text row to its VRAM row first, then counts in strides. For y = 19 the text row
// is 2, and the caller picks bit 3 of that byte.
int dot_index(const iocs_machine& m, int x, int y) {
    return console_vram_row(m, static_cast<uint8_t>(y / 8)) * m.config.model->vram_stride + x;
}

// Every drawing routine here ends in this read-modify-write of one byte. Mode 0 clears the dot, 1
// sets it and any other value inverts it. Dots off the screen are dropped, so lines and box
// outlines need no clipping beforehand.
void plot(iocs_machine& m, int x, int y, uint8_t mode) {
    if (!on_screen(m, x, y)) return;
    const int index = dot_index(m, x, y);
    const auto bit = static_cast<uint8_t>(1u << (y % 8));
    const uint8_t byte = vram_load(m.lcd, index);
    vram_store(m, index, mode == 0 ? static_cast<uint8_t>(byte & ~bit) : mode == 1 ? byte | bit : byte ^ bit);
}

// Low byte first, and the second address wraps from 0xFFFF to 0. The result is signed: stored
// bytes FF FF read as -1, not 65535.
int16_t read_word(const iocs_machine& m, uint16_t address) {
    return static_cast<int16_t>(m.memory[address] | m.memory[static_cast<uint16_t>(address + 1)] << 8);
}

void write_word(iocs_machine& m, uint16_t address, uint16_t value) {
    m.memory[address] = static_cast<uint8_t>(value);
    m.memory[static_cast<uint16_t>(address + 1)] = static_cast<uint8_t>(value >> 8);
}

} // namespace

void plot_dot(iocs_machine& m, int16_t x, int16_t y, uint8_t mode) { plot(m, x, y, mode); }

// Returns the whole byte of eight stacked dots, not the single dot; the caller isolates the dot
// with a mask for y mod 8. Off the screen the result is 0, so such a dot reads as clear.
uint8_t read_dot_byte(const iocs_machine& m, int16_t x, int16_t y) {
    return on_screen(m, x, y) ? vram_load(m.lcd, dot_index(m, x, y)) : 0;
}

// Steps along the longer axis and plots one dot per step, so no dot is visited twice and inverting
// modes work. Equal extents take the vertical branch; there a line of zero length plots exactly
// one dot.
void draw_line(iocs_machine& m, int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t mode) {
    int ax0 = x0, ay0 = y0, ax1 = x1, ay1 = y1;
    int dx = ax1 - ax0, dy = ay1 - ay0;
    const int wide = std::abs(dx), tall = std::abs(dy);
    if (wide > tall) {
        // The loop only counts upwards, so the end points are exchanged when needed. The sign of
        // dy must flip with them, or the line would slope the wrong way.
        if (dx < 0) {
            std::swap(ax0, ax1);
            std::swap(ay0, ay1);
            dy = -dy;
        }
        // The error gains tall per column, and y moves once it exceeds wide. From (0,0) to (4,2)
        // it reads 2, 4, 2, 4, 2 after each column's adjustment, giving y = 0, 0, 1, 1, 2. The
        // strict comparison makes the line end exactly on its end point.
        int y = ay0, error = 0;
        for (int x = ax0; x <= ax1; ++x) {
            error += tall;
            if (error > wide) {
                error -= wide;
                y += dy > 0 ? 1 : -1;
            }
            plot(m, x, y, mode);
        }
    } else {
        if (dy < 0) {
            std::swap(ax0, ax1);
            std::swap(ay0, ay1);
            dx = -dx;
        }
        int x = ax0, error = 0;
        for (int y = ay0; y <= ay1; ++y) {
            error += wide;
            if (error > tall) {
                error -= tall;
                x += dx > 0 ? 1 : -1;
            }
            plot(m, x, y, mode);
        }
    }
}

// Each outline dot is plotted once, since a second visit would undo an inversion. The sides leave
// out the corner rows.
void draw_box(iocs_machine& m, int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t mode) {
    const int left = std::min(x0, x1), right = std::max(x0, x1);
    const int top = std::min(y0, y1), bottom = std::max(y0, y1);
    for (int x = left; x <= right; ++x)
        plot(m, x, top, mode);
    for (int y = top + 1; y < bottom; ++y)
        plot(m, left, y, mode);
    // A box one column wide or one row high has coinciding edges; this test and the one for the
    // bottom row keep them from being drawn twice.
    if (right != left)
        for (int y = top + 1; y < bottom; ++y)
            plot(m, right, y, mode);
    if (bottom != top)
        for (int x = left; x <= right; ++x)
            plot(m, x, bottom, mode);
}

void fill_box(iocs_machine& m, int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t mode) {
    const int width = lcd_width_of(*m.config.model), height = lcd_height_of(*m.config.model);
    // Clamping the corners bounds the loops by the screen size instead of the full 16-bit range.
    // std::clamp needs width and height to be at least 1.
    const auto clamp_x = [width](int x) { return std::clamp(x, 0, width - 1); };
    const auto clamp_y = [height](int y) { return std::clamp(y, 0, height - 1); };
    const int ax0 = clamp_x(x0), ax1 = clamp_x(x1), ay0 = clamp_y(y0), ay1 = clamp_y(y1);
    const int left = std::min(ax0, ax1), right = std::max(ax0, ax1);
    const int top = std::min(ay0, ay1), bottom = std::max(ay0, ay1);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            plot(m, x, y, mode);
}

// Here y is the lowest dot: bit 0 lands at y - 7 and bit 7 at y. Each pattern bit serves as the
// plot mode, so zero bits erase and the column replaces what was there. With y = 10 it covers rows
// 3 to 10, across two text rows.
void draw_dot_column(iocs_machine& m, int16_t x, int16_t y, uint8_t pattern) {
    for (int i = 0; i < 8; ++i)
        plot(m, x, y - 7 + i, static_cast<uint8_t>(pattern >> i & 1));
}

namespace {

enum class graphics_routine : uint8_t { line, box, filled_box, dot, point, pattern };
// Selects the memory byte that supplies the plot mode. Routines marked none get mode 0, which
// run_routine ignores for them.
enum class mode_from : uint8_t { none, gr_mode, gr_mode_alt };

struct g815_routine {
    uint8_t bank;
    uint16_t address;
    graphics_routine routine;
    mode_from mode;
    int cost;
};

// clang-format off
constexpr g815_routine g815_routines[] = {
    // bank  address routine                       mode from               T-states
    { 2,  0xF892, graphics_routine::pattern,    mode_from::none,        4000},
    { 2,  0xF9F8, graphics_routine::point,      mode_from::none,        1000},
    {13,  0xC442, graphics_routine::box,        mode_from::gr_mode,     10000},
    {13,  0xC4A9, graphics_routine::box,        mode_from::gr_mode_alt, 8000},
    {13,  0xC532, graphics_routine::filled_box, mode_from::gr_mode_alt, 10000},
    {13,  0xC595, graphics_routine::line,       mode_from::gr_mode,     6000},
    {13,  0xC5FC, graphics_routine::line,       mode_from::gr_mode_alt, 6000},
    {13,  0xC76E, graphics_routine::dot,        mode_from::gr_mode_alt, 1000},
};
// clang-format on

// The PC-G850 reaches each routine at two addresses and always takes the mode from gr_mode.
struct g850_routine {
    uint8_t bank;
    uint16_t address;
    // Either address matches, but only together with the same bank.
    uint16_t other_address;
    graphics_routine routine;
    int cost;
};

// clang-format off
constexpr g850_routine g850_routines[] = {
    // bank  addresses        routine                       T-states
    {13,  0xC442, 0xFFD6, graphics_routine::box,        6000},
    {13,  0xC4CB, 0xFFD9, graphics_routine::filled_box, 10000},
    {13,  0xC595, 0xFFD3, graphics_routine::line,       5000},
    {13,  0xC76E, 0xFFD0, graphics_routine::dot,        1000},
    {14,  0xC92E, 0xFFA3, graphics_routine::pattern,    3000},
    {14,  0xCA08, 0xFFCA, graphics_routine::point,      1000},
};
// clang-format on

constexpr int unlisted_routine_cost = 1000;

// Start coordinates come in HL and DE, the end point from work memory. Besides drawing, some cases
// leave results in registers that the calling program can see.
void run_routine(iocs_machine& m, z80_state* cpu, graphics_routine routine, uint8_t mode) {
    const auto x = static_cast<int16_t>(cpu->hl());
    const auto y = static_cast<int16_t>(cpu->de());
    const int16_t end_x = read_word(m, gr_end_x_address);
    const int16_t end_y = read_word(m, gr_end_y_address);
    switch (routine) {
    case graphics_routine::line: draw_line(m, x, y, end_x, end_y, mode); break;
    case graphics_routine::box:
        draw_box(m, x, y, end_x, end_y, mode);
        cpu->set_de(static_cast<uint16_t>(end_y));
        break;
    case graphics_routine::filled_box:
        fill_box(m, x, y, end_x, end_y, mode);
        cpu->set_de(static_cast<uint16_t>(end_y));
        break;
    case graphics_routine::dot: plot_dot(m, x, y, mode); break;
    case graphics_routine::point:
        cpu->A = read_dot_byte(m, x, y);
        // The mask matches the byte in A: for y = 19, C becomes 8.
        cpu->C = static_cast<uint8_t>(1u << (cpu->de() & 7));
        break;
    // Position comes from the graphics cursor, not HL and DE, and A holds the dots. The stored x
    // advances by one so that successive calls draw adjacent columns, while HL returns the column
    // just drawn.
    case graphics_routine::pattern: {
        const int16_t column = read_word(m, gr_cursor_x_address);
        const int16_t bottom = read_word(m, gr_cursor_y_address);
        write_word(m, gr_cursor_x_address, static_cast<uint16_t>(column + 1));
        cpu->set_hl(static_cast<uint16_t>(column));
        cpu->set_de(static_cast<uint16_t>(bottom) & 0xFF80);
        draw_dot_column(m, column, bottom, cpu->A);
        break;
    }
    }
}

} // namespace

// Handles a call whose three-byte selector, bank then address low byte first, follows the call
// instruction. Returns the cost in T-states, or -1 with nothing changed when a ROM is present.
int graphics_bank_call(iocs_machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    // The selector sits where the call returns to; the call returns behind it.
    const uint16_t back = z80_read16(cpu, cpu->SP);
    const uint8_t bank = m.memory[back];
    const auto address = static_cast<uint16_t>(m.memory[static_cast<uint16_t>(back + 1)] |
                                               m.memory[static_cast<uint16_t>(back + 2)] << 8);
    // Moved before the lookup so that unlisted selectors are skipped too; otherwise the CPU would
    // execute them as code. A return address of 0x0203 becomes 0x0206.
    z80_write16(cpu, cpu->SP, static_cast<uint16_t>(back + 3));

    if (m.config.model->index == model_g815) {
        for (const g815_routine& entry : g815_routines) {
            if (entry.bank != bank || entry.address != address) continue;
            uint8_t mode = 0;
            if (entry.mode == mode_from::gr_mode) mode = m.memory[gr_mode_address];
            if (entry.mode == mode_from::gr_mode_alt) mode = m.memory[gr_mode_alt_address];
            run_routine(m, cpu, entry.routine, mode);
            return entry.cost;
        }
    } else if (m.config.model->index == model_g850) {
        for (const g850_routine& entry : g850_routines) {
            if (entry.bank != bank || (entry.address != address && entry.other_address != address)) continue;
            run_routine(m, cpu, entry.routine, m.memory[gr_mode_address]);
            return entry.cost;
        }
    }
    // Unknown selectors, and all selectors on other models, draw nothing and cost a flat amount.
    return unlisted_routine_cost;
}

} // namespace vexo
