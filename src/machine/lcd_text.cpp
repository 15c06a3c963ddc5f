// Reading the LCD back as text, off the screen as machine/screen.h decodes it from the memory.
// Only the cell's visible lines are compared, so the PC-E200's hidden eighth line does not spoil
// a match.
#include "machine/lcd_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/file_write.h"
#include "machine/machine.h"
#include "base/model.h"
#include "hw/lcd.h"
#include "iocs/console.h"
#include "machine/screen.h"

namespace vexo {

namespace {

// Builds the mask of dot lines that font_code_of compares, bit 0 being the first line. A cell 7
// lines high gives 0xFF >> 1 = 0x7F, one of 8 gives 0xFF; the clamp keeps the shift within 0 to 7.
uint8_t visible_lines(const machine_model& model) {
    const int height = std::clamp<int>(model.cell_height, 1, 8);
    return static_cast<uint8_t>(0xFF >> (8 - height));
}

// Unicode for each machine character code; 0 where the code has no glyph.
// clang-format off
constexpr std::array<char32_t, 256> code_points = [] {
    // Starting from zeros matters: codes that no step below fills, such as 0x00-0x0F, 0x7F, 0x80,
    // 0xA0 and 0xF9-0xFF, stay 0, which machine_char_utf8 turns into "?".
    std::array<char32_t, 256> t{};
    for (int c = 0x20; c <= 0x7E; ++c) t[c] = static_cast<char32_t>(c);
    t[0x60] = 0; // blank in the font
    for (int c = 0xA1; c <= 0xDF; ++c) t[c] = static_cast<char32_t>(0xFF61 + (c - 0xA1)); // half-width katakana
    // 0x10-0x1F: blocks, marks, arrows
    const char32_t marks[16] = {U'█', U'▒', U'□', U'▶', U'◀', U'▲', U'▼', U'▫',
                                U'▪', U'◇', U'✓', U'↵', U'→', U'←', U'↑', U'↓'};
    for (int i = 0; i < 16; ++i) t[0x10 + i] = marks[i];
    // 0x81-0x9F: growing blocks, single lines, bars, corners, shade
    const char32_t lines[31] = {U'▁', U'▂', U'▃', U'▄', U'▅', U'▆', U'█',        // 81-87
                                U'▏', U'▎', U'▍', U'▌',                          // 88-8B
                                U'┼', U'┴', U'┬', U'┤', U'├',                    // 8C-90
                                U'▔', U'─', U'│', U'▕',                          // 91-94
                                U'┌', U'┐', U'└', U'┘', U'╭', U'╮', U'╰', U'╯',  // 95-9C
                                U'▀', U'▐', U'░'};                               // 9D-9F
    // The mapping cannot be reversed, since 0x87 here and 0x10 above both become the full block.
    for (int i = 0; i < 31; ++i) t[0x81 + i] = lines[i];
    // 0xE0-0xF8: double lines, triangles, card suits, circles, diagonals, quadrants, arrow, note
    const char32_t signs[25] = {U'═', U'╠', U'╬', U'╣', U'◢', U'◣', U'◥', U'◤',  // E0-E7
                                U'♠', U'♥', U'♦', U'♣', U'●', U'○', U'╱', U'╲',  // E8-EF
                                U'╳', U'▖', U'▗', U'▘', U'▝', U'▞', U'▚', U'↕',  // F0-F7
                                U'♪'};                                           // F8
    for (int i = 0; i < 25; ++i) t[0xE0 + i] = signs[i];
    return t;
}();
// clang-format on

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes are the longest form needed, because the table ends at U+FF9F. The full
        // block U+2588 becomes E2 96 88.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The position is the symbol number passed to screen_symbol_lit, so the order must stay in step
// with it.
constexpr const char* symbol_names[symbol_count] = {
    "RUN",   "PRO", "TEXT", "CASL", "STAT",  "2ndF",  "M",    "CAPS", "KANA",
    "SMALL", "DE",  "G",    "RAD",  "CONST", "PRINT", "BUSY", "BATT", "E",
};

} // namespace

int font_code_of(std::span<const uint8_t> columns, uint8_t lines) {
    bool empty = true;
    for (const uint8_t column : columns) empty = empty && (column & lines) == 0;
    // Settled before the search, which would otherwise return a lower code whose glyph is blank on
    // these lines. An empty span also ends here.
    if (empty) return 0x20;
    for (int code = 0; code < 256; ++code) {
        bool same = true;
        for (std::size_t k = 0; k < columns.size() && same; ++k) {
            // The font holds seven column bytes for each code, so column 2 of code 0x41 is at 65 *
            // 7 + 2 = 457. An eighth column has no byte there and must be blank to match.
            const uint8_t glyph = k < 7 ? console_font[static_cast<std::size_t>(code) * 7 + k] : 0;
            same = ((columns[k] ^ glyph) & lines) == 0;
        }
        if (same) return code;
    }
    return -1;
}

int lcd_screen_code(const machine& m, int col, int row) {
    const machine_model& model = *m.config.model;
    // The clamp keeps the loop below inside the eight bytes of cell.
    const int width = std::clamp<int>(model.cell_width, 1, 8);
    std::array<uint8_t, 8> cell{};
    for (int k = 0; k < width; ++k) cell[k] = screen_lines(m, row, col * model.cell_width + k);
    return font_code_of(std::span(cell.data(), static_cast<std::size_t>(width)), visible_lines(model));
}

// Takes an int so that the -1 of an unmatched cell can be passed straight in; the range test has
// to come before the table is indexed.
std::string machine_char_utf8(int code) {
    if (code < 0 || code > 255 || code_points[static_cast<std::size_t>(code)] == 0) return "?";
    return utf8(code_points[static_cast<std::size_t>(code)]);
}

std::vector<std::string> lcd_screen_rows(const machine& m) {
    std::vector<std::string> rows;
    for (int row = 0; row < m.config.model->text_rows; ++row) {
        std::string text;
        // Counted in bytes, not cells: "A", one katakana and then blanks keep 1 + 3 = 4, so the
        // cut never splits a character.
        std::size_t kept = 0; // length up to the last cell that is not blank
        for (int col = 0; col < m.config.model->text_columns; ++col) {
            const int code = lcd_screen_code(m, col, row);
            text += code == 0x20 ? std::string(" ") : machine_char_utf8(code);
            if (code != 0x20) kept = text.size();
        }
        text.resize(kept);
        // A blank row is kept as an empty string, so the index in the result is the row number.
        rows.push_back(text);
    }
    return rows;
}

std::vector<std::string> lit_symbol_names(const machine& m) {
    std::vector<std::string> names;
    for (int i = 0; i < symbol_count; ++i)
        if (screen_symbol_lit(m, i)) names.emplace_back(symbol_names[i]);
    return names;
}

const char* symbol_name(int i) { return i >= 0 && i < symbol_count ? symbol_names[i] : nullptr; }

std::string lcd_text(const machine& m) {
    std::string text;
    for (const std::string& row : lcd_screen_rows(m)) text += row + "\n";
    const std::vector<std::string> names = lit_symbol_names(m);
    for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : " ") + names[i];
    // Written even when no symbol is lit, so the text has one line more than the screen has rows.
    text += "\n";
    return text;
}

bool write_lcd_text(const machine& m, const char* path) { return write_file_replacing(path, lcd_text(m)); }

} // namespace vexo
