#include "support/lcd_text.h"

#include "app/model.h"
#include "app/settings.h"
#include "cpu/z80.h"
#include "hw/lcd.h"
#include "iocs/console.h"

namespace vexo {

namespace {

// Worked out here again rather than taken from the console, so that the console is checked.
int vram_row_start(int text_row) {
    const int top = settings.model_index == model_g850 ? z80_memory[console_top_page_address] : 0;
    return (text_row + top) % settings.vram_rows * settings.vram_stride;
}

uint8_t vram_byte(int index) {
    return index >= 0 && index < lcd_vram_size ? lcd.lcd_vram[static_cast<std::size_t>(index)] : 0;
}

} // namespace

int lcd_cell_code(int col, int row) {
    const int at = vram_row_start(row) + col * settings.cell_width;
    bool empty = true;
    for (int k = 0; k < settings.cell_width; ++k)
        empty = empty && vram_byte(at + k) == 0;
    if (empty) return 0x20;
    for (int code = 0; code < 256; ++code) {
        bool same = true;
        for (int k = 0; k < settings.cell_width && same; ++k) {
            const uint8_t glyph = k < 7 ? console_font[static_cast<std::size_t>(code * 7 + k)] : 0;
            same = vram_byte(at + k) == glyph;
        }
        if (same) return code;
    }
    return -1;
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
            line += vram_byte(vram_row_start(y / 8) + x) >> (y % 8) & 1 ? '#' : '.';
        lines.push_back(line);
    }
    return lines;
}

} // namespace vexo
