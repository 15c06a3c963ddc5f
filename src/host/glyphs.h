#pragma once
// 1-bit bitmaps the front-end draws: status-symbol legends, on-screen key legends, and the
// text of the soft-key pop-up.
#include <array>
#include <cstdint>

namespace vexo {

// Rows of whole bytes, most significant bit leftmost.
struct glyph {
    int width = 1;
    int rows = 1;
    const uint8_t* bits = nullptr;
};

// zoom_class 1..3 (other values are taken as the nearest); symbol 0..17.
const glyph& symbol_glyph(int zoom_class, int symbol);
// zoom_class 1..3; code 0..81. Codes without an on-screen key give a blank 1 x 1 entry.
const glyph& soft_key_glyph(int zoom_class, int code);
// The pop-up's 5 x 7 text font; characters it lacks come out blank.
const glyph& text_glyph(char c);
inline constexpr int text_glyph_width = 5;
inline constexpr int text_glyph_rows = 7;

// Palette indexes of each on-screen key's face and legend, by key code.
inline constexpr std::array<uint8_t, 88> face_colour_index = [] {
    std::array<uint8_t, 88> table{};
    for (int code : {81, 1, 43, 35, 74, 75, 78, 79, 65, 66, 76, 77, 71, 72, 59, 67, 68, 69, 70, 64})
        table[code] = 1;
    table[25] = table[26] = 2; // BASIC, TEXT
    table[73] = 3;             // 2ndF
    table[80] = 4;             // CLS
    return table;
}();
inline constexpr std::array<uint8_t, 88> label_colour_index = [] {
    std::array<uint8_t, 88> table{};
    for (int code : {81, 1, 26, 43, 35, 74, 75, 78, 79, 65, 66, 76, 77, 71, 72, 59, 67, 68, 69, 70, 64})
        table[code] = 5;
    table[25] = 6; // BASIC
    table[73] = 7; // 2ndF
    table[80] = 8; // CLS
    return table;
}();

} // namespace vexo
