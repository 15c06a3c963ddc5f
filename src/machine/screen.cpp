// The screen decoded from the LCD memory (machine/screen.h).
#include "machine/screen.h"

#include <algorithm>

#include "hw/lcd.h"
#include "iocs/vram.h"
#include "machine/machine.h"

namespace vexo {

namespace {

// In C++ the remainder of a negative number is negative, so -1 % 8 is -1; adding 8 and reducing
// again gives row 7. Row 9 comes back as row 1.
int memory_row(int row) { return ((row % 8) + 8) % 8; }

int start_line(const machine& m) { return m.lcd.lcd_start_line % 64; }

// The memory byte and bit behind screen line y of memory column x.
struct memory_dot {
    int index;
    int bit;
};
memory_dot dot_at(const machine& m, int y, int x) {
    const int line = y + start_line(m);
    return {memory_row(line / 8) * m.config.model->vram_stride + x, line % 8};
}

// A dot's share of the last frame. A byte the frame's end did not see as it is now (drawn
// straight into memory since) shows as it stands.
uint8_t dot_share(const lcd_state& lcd, const memory_dot& d) {
    // An index outside the LCD memory reads as a dark dot, before either array is touched.
    if (d.index < 0 || d.index >= lcd_vram_size) return 0;
    const auto i = static_cast<std::size_t>(d.index);
    const uint8_t value = lcd.lcd_vram[i];
    if (lcd.lit.seen[i] != value) return lcd_steady_shares[value][static_cast<std::size_t>(d.bit)];
    // Shares lie eight to a byte: byte 3, bit 5 is entry 29.
    return lcd.lit.share[i * 8 + static_cast<std::size_t>(d.bit)];
}

uint8_t dot_shade(const machine& m, const memory_dot& d, bool two_level) {
    if (two_level) return (vram_load(m.lcd, d.index) >> d.bit & 1) ? lcd_share_full : 0;
    return dot_share(m.lcd, d);
}

} // namespace

// Joins two neighbouring memory rows when the start line is not a multiple of 8. With start 11, r
// is 3: bits 3 to 7 of the upper byte become bits 0 to 4, and bits 0 to 2 of the lower one become
// bits 5 to 7.
uint8_t screen_lines(const machine& m, int t, int x) {
    const int stride = m.config.model->vram_stride;
    const int start = start_line(m), q = t + start / 8, r = start % 8;
    const uint8_t upper = vram_load(m.lcd, memory_row(q) * stride + x);
    if (r == 0) return upper;
    const uint8_t lower = vram_load(m.lcd, memory_row(q + 1) * stride + x);
    return static_cast<uint8_t>(((lower << (8 - r)) & 0xFF) | (upper >> r));
}

// One set bit of the symbol's mask is enough, and a symbol number out of range is simply not lit.
bool screen_symbol_lit(const machine& m, int symbol) {
    const machine_model& model = *m.config.model;
    if (symbol < 0 || symbol >= symbol_count) return false;
    const auto s = static_cast<std::size_t>(symbol);
    return (screen_lines(m, model.symbol_row[s], lcd_width_of(model)) & model.symbol_mask[s]) != 0;
}

void screen_decode(const machine& m, std::span<uint8_t> dots, std::array<uint8_t, symbol_count>& symbols) {
    const machine_model& model = *m.config.model;
    const int width = screen_width_of(model), height = screen_height_of(model);
    const bool two_level = m.lcd.tool_screen || m.config.lcd_scales == 2;
    const bool dark = m.lcd.lcd_blank || m.lcd.lcd_display_off;
    // The order of the tests decides: dark wins over all-on, and all-on over reverse.
    const auto shown = [&](uint8_t shade) {
        if (dark) return uint8_t{0};
        if (m.lcd.lcd_all_on) return static_cast<uint8_t>(lcd_share_full); // every dot lit, as the window shows it
        return m.lcd.lcd_reverse ? static_cast<uint8_t>(lcd_share_full - shade) : shade;
    };
    std::fill(dots.begin(), dots.end(), uint8_t{0});
    const int cell_width = std::clamp<int>(model.cell_width, 1, screen_cell_pitch);
    const int cell_height = std::clamp<int>(model.cell_height, 1, 8);
    for (int y = 0; y < height; ++y) {
        const bool visible_line = y % 8 < cell_height;
        for (int x = 0; x < width; ++x) {
            const int cell = x / screen_cell_pitch, k = x % screen_cell_pitch;
            const auto at = static_cast<std::size_t>(y * width + x);
            // A buffer shorter than the screen ends the decoding here, and symbols then keeps what
            // the caller had in it.
            if (at >= dots.size()) return;
            if (!visible_line || k >= cell_width) {
                dots[at] = 0; // the glass between cells, never a dot
                continue;
            }
            // Memory holds the cells without gaps, while the screen sets them six dots apart. With
            // five-dot cells, screen x 13 is cell 2, dot 1, and so memory column 11.
            dots[at] = shown(dot_shade(m, dot_at(m, y, cell * model.cell_width + k), two_level));
        }
    }
    // A symbol is as bright as the brightest dot of its mask. Reverse is applied after that
    // maximum, to the one shade found.
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        uint8_t most = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if ((model.symbol_mask[i] >> bit & 1) == 0) continue;
            most = std::max(
                most, dot_shade(m, dot_at(m, model.symbol_row[i] * 8 + bit, lcd_width_of(model)), two_level));
        }
        symbols[i] = shown(most);
    }
}

} // namespace vexo
