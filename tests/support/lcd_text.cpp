#include "support/lcd_text.h"

#include <algorithm>
#include <array>

#include "machine/machine.h"
#include "base/model.h"
#include "cpu/z80.h"
#include "machine/lcd_text.h"
#include "iocs/console.h"
#include "iocs/vram.h"

namespace vexo {

namespace {

// Worked out here again rather than taken from the console, so that the console is checked.
// The cell is read in memory order through the top page, not through the display start line as
// the product's reader does, and all eight lines count, hidden or not.
int vram_row_start(const machine& m, int text_row) {
    const machine_model& model = *m.config.model;
    const int top = model.index == model_g850 ? m.memory[console_top_page_address] : 0;
    return (text_row + top) % model.vram_rows * model.vram_stride;
}

} // namespace

int lcd_cell_code(const machine& m, int col, int row) {
    const int at = vram_row_start(m, row) + col * m.config.model->cell_width;
    const int width = std::clamp(m.config.model->cell_width, 0, 8);
    std::array<uint8_t, 8> cell{};
    for (int k = 0; k < width; ++k) cell[static_cast<std::size_t>(k)] = vram_load(m.lcd, at + k);
    return font_code_of(std::span(cell.data(), static_cast<std::size_t>(width)));
}

std::string lcd_text_row(const machine& m, int row) {
    std::string text;
    for (int col = 0; col < m.config.model->text_columns; ++col) {
        const int code = lcd_cell_code(m, col, row);
        text += code < 0 ? '?' : static_cast<char>(code);
    }
    return text;
}

std::vector<std::string> lcd_text_rows(const machine& m) {
    std::vector<std::string> rows;
    for (int row = 0; row < m.config.model->text_rows; ++row)
        rows.push_back(lcd_text_row(m, row));
    return rows;
}

std::vector<std::string> lcd_dot_rows(const machine& m) {
    std::vector<std::string> lines;
    for (int y = 0; y < lcd_height_of(*m.config.model); ++y) {
        std::string line;
        for (int x = 0; x < lcd_width_of(*m.config.model); ++x)
            line += vram_load(m.lcd, vram_row_start(m, y / 8) + x) >> (y % 8) & 1 ? '#' : '.';
        lines.push_back(line);
    }
    return lines;
}

} // namespace vexo
