/*
 * Checks the console font at two levels: the bytes of console_font, and the glyphs as they appear
 * on the LCD. The table tests read it through font_byte and compare it with code_has_glyph and a
 * few exact rows. The character_set tests draw with console_put_glyph and read the cells back, so
 * they depend on the font, the drawing and the reading helpers together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "iocs/console.h"
#include "iocs_fixture.h"
#include "support/lcd_text.h"

namespace vexo {
namespace {

// The blank codes are the gaps between the ranges: 00 to 0F, 20, 60, 7F, 80, A0 and F9 to FF. The
// test compares both ways, so adding or blanking a glyph needs a change here too.
bool code_has_glyph(int code) {
    return (code >= 0x10 && code <= 0x1F) || (code >= 0x21 && code <= 0x5F) ||
           (code >= 0x61 && code <= 0x7E) || (code >= 0x81 && code <= 0x9F) || (code >= 0xA1 && code <= 0xF8);
}

// Seven bytes belong to each code, so code 0x21 starts at 33 * 7 = 231. The column must be 0 to 6,
// or the read lands in another code.
uint8_t font_byte(int code, int column) { return console_font[static_cast<std::size_t>(code * 7 + column)]; }

TEST(console_font, glyphs_are_five_by_seven_and_only_the_listed_codes_are_blank) {
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        bool any = false;
        for (int column = 0; column < 5; ++column) {
            EXPECT_EQ(font_byte(code, column) & 0x80, 0) << "eighth dot line stays clear";
            any = any || font_byte(code, column) != 0;
        }
        EXPECT_EQ(font_byte(code, 5), 0);
        EXPECT_EQ(font_byte(code, 6), 0);
        EXPECT_EQ(any, code_has_glyph(code));
    }
}

TEST(console_font, listed_rows_are_exact) {
    struct row_case {
        int code;
        std::array<uint8_t, 5> columns;
    };
    // The test above accepts any nonzero picture; these rows also catch a table shifted by one
    // code or with its columns mirrored.
    const row_case cases[] = {
        {0x21, {0x00, 0x00, 0x5F, 0x00, 0x00}}, {0x30, {0x3E, 0x51, 0x49, 0x45, 0x3E}},
        {0x31, {0x00, 0x42, 0x7F, 0x40, 0x00}}, {0x41, {0x60, 0x1C, 0x13, 0x1C, 0x60}},
        {0x61, {0x00, 0x20, 0x54, 0x54, 0x78}}, {0xE0, {0x14, 0x14, 0x14, 0x14, 0x14}},
    };
    for (const row_case& c : cases) {
        SCOPED_TRACE(c.code);
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(font_byte(c.code, column), c.columns[column]);
    }
}

class character_set : public iocs_test {};

// Letters, digits, signs and katakana must each be told apart from every other glyph on the
// screen, or text read back from the LCD would be ambiguous; the tools' cursor and mark too.
TEST_F(character_set, every_text_character_reads_back_as_itself_on_every_model) {
    for (int model : {model_e200, model_g815, model_g850}) {
        SCOPED_TRACE(model_name(model));
        restart();
        use_model(m, model);
        for (int code = 0; code < 256; ++code) {
            // 0x60 is left out because it is blank in the font and cannot be told from the space,
            // 0x20.
            const bool text = code == 0x20 || (code >= 0x21 && code <= 0x7E && code != 0x60) ||
                              (code >= 0xA1 && code <= 0xDF) || code == 0x10 || code == 0x13;
            if (!text) continue;
            // Each glyph is drawn over the previous one in the same cell, so old dots left behind
            // would spoil the reading.
            console_put_glyph(m, 3, 1, static_cast<uint8_t>(code));
            EXPECT_EQ(lcd_cell_code(m, 3, 1), code) << std::hex << code;
        }
    }
}

// Shows the whole set on the PC-G850 screen, 16 codes to a row after the code of the row's first,
// in three screens. With VEXO_FONT_PICTURE set to a file name the dot pictures are written there.
TEST_F(character_set, whole_set_on_the_screen) {
    std::string picture;
    for (int screen = 0; screen < 3; ++screen) {
        console_clear(m);
        const int first = screen * 96;
        for (int row = 0; row < 6; ++row) {
            const int code = first + row * 16;
            // The third screen starts at code 192, so its fourth row is F0 and a fifth would begin
            // at 256.
            if (code > 0xFF) break;
            console_print_at(m, 0, static_cast<uint8_t>(row), "%02X", code);
            for (int i = 0; i < 16 && code + i <= 0xFF; ++i)
                console_put_glyph(m, static_cast<uint8_t>(3 + i), static_cast<uint8_t>(row),
                                  static_cast<uint8_t>(code + i));
        }
        for (int row = 0; row < 6; ++row) {
            const int code = first + row * 16;
            if (code > 0xFF) break;
            char label[8];
            std::snprintf(label, sizeof label, "%02X", code);
            const std::string text = lcd_text_row(m, row);
            EXPECT_EQ(text.substr(0, 3), std::string(label) + " ");
            for (int i = 0; i < 16 && code + i <= 0xFF; ++i) {
                if ((code + i >= 0x21 && code + i <= 0x7E && code + i != 0x60) ||
                    (code + i >= 0xA1 && code + i <= 0xDF)) {
                    // Where char is signed, 0xA1 would compare as -95; the cast brings it back to
                    // 161.
                    EXPECT_EQ(static_cast<uint8_t>(text[3 + i]), code + i);
                }
            }
        }
        // The label, a gap and 16 glyphs take 19 columns of six dots, so each dot line is cut to
        // 114.
        for (const std::string& line : lcd_dot_rows(m))
            picture += line.substr(0, 19 * 6) + "\n";
        picture += "\n";
    }
    if (const char* path = std::getenv("VEXO_FONT_PICTURE")) std::ofstream(path) << picture;
}

} // namespace
} // namespace vexo
