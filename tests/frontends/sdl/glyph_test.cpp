// The legend bitmaps: sizes per zoom class, something drawn in each, and the key colours.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/model.h"
#include "frontends/sdl/glyphs.h"

namespace vexo {
namespace {

// Rows are packed to whole bytes with the leftmost pixel in the top bit, so a row takes (width +
// 7) / 8 bytes. For a glyph 9 wide that is 2 bytes, and pixel 8 is the top bit of the second one.
// The padding bits are not visited.
int lit_pixels(const glyph& g) {
    int lit = 0;
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x) lit += (g.bits[y * ((g.width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
    return lit;
}

// Each row of the table is one symbol, holding a width and a row count for each class in turn.
// Class 2 of symbol 0 reads entries 2 and 3, so it must be 18 by 9.
TEST(SymbolGlyphs, SizesPerZoomClass) {
    // width x rows at classes 1, 2, 3
    // clang-format off
    const int sizes[symbol_count][6] = {
        {9, 4, 18, 9, 27, 14},  {9, 4, 18, 9, 27, 14},  {12, 4, 24, 9, 36, 14}, {12, 4, 24, 9, 36, 14},
        {12, 4, 24, 9, 36, 14}, {12, 4, 24, 9, 36, 14}, {6, 4, 12, 9, 18, 15},  {12, 4, 24, 9, 36, 14},
        {9, 4, 18, 9, 27, 14},  {6, 4, 12, 9, 18, 14},  {6, 4, 12, 9, 18, 14},  {3, 4, 6, 9, 9, 14},
        {9, 4, 18, 9, 27, 14},  {15, 4, 30, 9, 45, 14}, {15, 4, 30, 9, 45, 14}, {12, 4, 24, 9, 36, 14},
        {15, 4, 30, 9, 45, 14}, {3, 4, 6, 9, 9, 14},
    };
    // clang-format on
    for (int i = 0; i < symbol_count; ++i)
        for (int c = 1; c <= 3; ++c) {
            SCOPED_TRACE(testing::Message() << "symbol " << i << " class " << c);
            const glyph& g = symbol_glyph(c, i, model_e200);
            EXPECT_EQ(g.width, sizes[i][2 * (c - 1)]);
            EXPECT_EQ(g.rows, sizes[i][2 * (c - 1) + 1]);
            const int lit = lit_pixels(g);
            EXPECT_GT(lit, 0);
            // Together with the check above, this rules out both a blank bitmap and a solid block,
            // without fixing the drawing itself.
            EXPECT_LT(lit, g.width * g.rows);
        }
    EXPECT_EQ(symbol_glyph(7, 0, model_e200).width, symbol_glyph(3, 0, model_e200).width)
        << "beyond class 3 the largest set";
}

TEST(SoftKeyGlyphs, SizesPerZoomClass) {
    // The codes that have a legend; their order does not matter, because the loop searches the
    // list for each slot.
    const int key_codes[] = {81, 1,  25, 26, 43, 35, 73, 74, 75, 78, 79, 80,
                             65, 66, 76, 77, 71, 72, 59, 67, 68, 69, 70, 64, menu_key_slot};
    const int sizes[3][2] = {{8, 6}, {16, 12}, {24, 18}};
    for (int c = 1; c <= 3; ++c) {
        int with_key = 0;
        for (int code = 0; code < soft_key_slots; ++code) {
            SCOPED_TRACE(testing::Message() << "code " << code << " class " << c);
            const glyph& g = soft_key_glyph(c, code);
            const bool has_key =
                std::find(std::begin(key_codes), std::end(key_codes), code) != std::end(key_codes);
            // The bool adds 0 or 1, so with_key counts the listed codes that the loop really met.
            with_key += has_key;
            if (has_key) {
                EXPECT_EQ(g.width, sizes[c - 1][0]);
                EXPECT_EQ(g.rows, sizes[c - 1][1]);
                EXPECT_GT(lit_pixels(g), 2);
            } else {
                // A code without a soft key still gives a glyph, one unlit pixel, so a lookup by
                // code has something to return for each slot.
                EXPECT_EQ(g.width, 1);
                EXPECT_EQ(g.rows, 1);
                EXPECT_EQ(lit_pixels(g), 0);
            }
        }
        // A listed code at or past soft_key_slots would never be visited, and one listed twice
        // would count once; either makes this total fall short of 25.
        EXPECT_EQ(with_key, 25);
    }
}

TEST(SoftKeyColours, FaceAndLegendIndexes) {
    struct case_ {
        int code, face, legend;
    };
    // The last row, code 2, is not among the soft keys, and both of its indexes are 0.
    const case_ cases[] = {{81, 1, 5}, {1, 1, 5},  {25, 2, 6}, {26, 2, 5},
                           {73, 3, 7}, {80, 4, 8}, {64, 1, 5}, {2, 0, 0}};
    for (const case_& c : cases) {
        EXPECT_EQ(face_colour_index[c.code], c.face) << c.code;
        EXPECT_EQ(label_colour_index[c.code], c.legend) << c.code;
    }
}

TEST(TextGlyphs, CoverTheMenuText) {
    for (const char* text :
         {"Keys", "F1 >", "more", "BASIC", "F<->E", "->DEG", "1/x", "yx^", "Kana", "RESET", "Space"})
        for (const char* c = text; *c != '\0'; ++c) {
            // A blank has no pixels to find; it is checked by itself after the loop.
            if (*c == ' ') continue;
            EXPECT_GT(lit_pixels(text_glyph(*c)), 0) << "'" << *c << "' of " << text;
        }
    EXPECT_EQ(lit_pixels(text_glyph(' ')), 0);
    // Where char is signed this value is negative, so the check also covers a lookup with a
    // character outside ASCII.
    EXPECT_EQ(lit_pixels(text_glyph(char(0xC8))), 0);
}

} // namespace
} // namespace vexo
