#pragma once
// 1-bit bitmaps the front-end draws: status-symbol legends, on-screen key legends, and the
// text of the soft-key pop-up.
#include <array>
#include <cstdint>

#include "base/model.h"
#include "base/keys.h"

namespace vexo {

// Rows of whole bytes, most significant bit leftmost.
struct glyph {
    int width = 1;
    int rows = 1;
    const uint8_t* bits = nullptr;
};

// zoom_class 1..3 (other values are taken as the nearest); symbol 0..17; the model's index,
// since at one pixel per dot the legends follow where each model puts its symbols.
const glyph& symbol_glyph(int zoom_class, int symbol, int model);
// zoom_class 1..3; an on-screen key's slot (model.h). Slots without a key give a blank 1 x 1
// entry.
const glyph& soft_key_glyph(int zoom_class, int slot);
// The pop-up's 5 x 7 text font; characters it lacks come out blank.
const glyph& text_glyph(char c);
inline constexpr int text_glyph_width = 5;
inline constexpr int text_glyph_rows = 7;

// Palette indexes of each on-screen key's face and legend, by slot.
inline constexpr std::array<uint8_t, 88> face_colour_index = [] {
    std::array<uint8_t, 88> table{};
    for (int code : {key_on, key_off, key_const, key_ans,   key_sin,        key_cos,        key_tan,
                     key_fe, key_npr, key_deg,   key_ln,    key_log,        key_rcp,        key_mdf,
                     key_pi, key_sqr, key_squ,   key_caret, key_open_paren, key_close_paren})
        table[code] = 1;
    table[menu_key_slot] = 1;
    table[key_basic] = table[key_text] = 2;
    table[key_2ndf] = 3;
    table[key_cls] = 4;
    return table;
}();
inline constexpr std::array<uint8_t, 88> label_colour_index = [] {
    std::array<uint8_t, 88> table{};
    for (int code : {key_on,  key_off, key_text, key_const, key_ans,   key_sin,        key_cos,
                     key_tan, key_fe,  key_npr,  key_deg,   key_ln,    key_log,        key_rcp,
                     key_mdf, key_pi,  key_sqr,  key_squ,   key_caret, key_open_paren, key_close_paren})
        table[code] = 5;
    table[menu_key_slot] = 5;
    table[key_basic] = 6;
    table[key_2ndf] = 7;
    table[key_cls] = 8;
    return table;
}();

// Every on-screen key has its colours, and only those keys have any.
constexpr bool colours_follow_legends() {
    for (std::size_t slot = 0; slot < face_colour_index.size(); ++slot) {
        const bool on_screen = slot < soft_key_slots && is_on_screen_key(soft_key_code(static_cast<int>(slot)));
        if (on_screen != (face_colour_index[slot] != 0) || on_screen != (label_colour_index[slot] != 0))
            return false;
    }
    return true;
}
static_assert(colours_follow_legends());

} // namespace vexo
