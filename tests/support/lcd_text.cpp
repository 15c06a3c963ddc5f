#include "support/lcd_text.h"

#include <algorithm>
#include <array>

#include "app/model.h"
#include "app/settings.h"
#include "cpu/z80.h"
#include "host/lcd_text.h"
#include "iocs/console.h"
#include "iocs/vram.h"

namespace vexo {

namespace {

// Worked out here again rather than taken from the console, so that the console is checked.
// The cell is read in memory order through the top page, not through the display start line as
// the product's reader does, and all eight lines count, hidden or not.
int vram_row_start(int text_row) {
    const int top = settings.model_index == model_g850 ? z80_memory[console_top_page_address] : 0;
    return (text_row + top) % settings.vram_rows * settings.vram_stride;
}

} // namespace

int lcd_cell_code(int col, int row) {
    const int at = vram_row_start(row) + col * settings.cell_width;
    const int width = std::clamp(settings.cell_width, 0, 8);
    std::array<uint8_t, 8> cell{};
    for (int k = 0; k < width; ++k) cell[static_cast<std::size_t>(k)] = vram_load(at + k);
    return font_code_of(std::span(cell.data(), static_cast<std::size_t>(width)));
}

std::string lcd_text_row(int row) {
    std::string text;
    for (int col = 0; col < settings.text_columns; ++col) {
        const int code = lcd_cell_code(col, row);
        text += code < 0 ? '?' : static_cast<char>(code);
    }
    return text;
}

std::vector<std::string> lcd_text_rows() {
    std::vector<std::string> rows;
    for (int row = 0; row < settings.text_rows; ++row)
        rows.push_back(lcd_text_row(row));
    return rows;
}

std::vector<std::string> lcd_dot_rows() {
    std::vector<std::string> lines;
    for (int y = 0; y < settings.text_rows * 8; ++y) {
        std::string line;
        for (int x = 0; x < settings.lcd_width; ++x)
            line += vram_load(vram_row_start(y / 8) + x) >> (y % 8) & 1 ? '#' : '.';
        lines.push_back(line);
    }
    return lines;
}

} // namespace vexo
