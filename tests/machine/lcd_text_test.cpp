// Reading the LCD back as text, as the end of a scripted run writes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "base/model.h"
#include "cpu/z80.h"
#include "machine/lcd_text.h"
#include "hw/lcd.h"
#include "iocs/console.h"

namespace vexo {
namespace {

using lines = std::vector<std::string>;

class LcdText : public ::testing::Test {
  protected:
    void SetUp() override { use_model(model_g850); }
    void TearDown() override { use_model(model_g850); }
    // A fresh machine m of the model to read.
    void use_model(int model) {
        m = machine{};
        machine_init(m);
        select_model(m.config, model);
    }
    // Glyph bytes of a character, as the console draws it.
    static const uint8_t* glyph(uint8_t code) { return &console_font[static_cast<std::size_t>(code) * 7]; }

    std::unique_ptr<machine> owned = std::make_unique<machine>();
    machine& m = *owned;
};

TEST_F(LcdText, ReadsWhatTheConsoleWroteOnEveryModel) {
    for (int model : {model_e200, model_g815, model_g850}) {
        SCOPED_TRACE(model);
        use_model(model);
        console_locate(m, 0, 0);
        console_printf(m, "10 PRINT \"HI\"\n  x=1+2*3");
        console_print_at(m, 20, 1, "END");
        std::vector<std::string> rows = lcd_screen_rows(m);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(m.config.model->text_rows));
        EXPECT_EQ(rows[0], "10 PRINT \"HI\"");
        EXPECT_EQ(rows[1], "  x=1+2*3           END"); // leading blanks kept, trailing ones cut
        for (std::size_t r = 2; r < rows.size(); ++r) EXPECT_EQ(rows[r], "");
    }
}

// What the display shows, not the order in memory: after scrolling, the PC-G850 shows its
// memory from the display start line on.
TEST_F(LcdText, FollowsTheDisplayStartLine) {
    console_locate(m, 0, 0);
    for (int i = 1; i <= 9; ++i) console_printf(m, "\nLINE %d", i); // scrolls four times
    EXPECT_NE(m.lcd.lcd_start_line, 0);
    EXPECT_EQ(lcd_screen_rows(m), (lines{"LINE 4", "LINE 5", "LINE 6", "LINE 7", "LINE 8", "LINE 9"}));

    // A start line between two rows: the cell's dots come from two memory rows.
    use_model(model_g850);
    m.lcd.lcd_start_line = 3;
    for (int k = 0; k < 5; ++k) {
        m.lcd.lcd_vram[static_cast<std::size_t>(k)] = static_cast<uint8_t>(glyph('A')[k] << 3);
        m.lcd.lcd_vram[static_cast<std::size_t>(145 + k)] = static_cast<uint8_t>(glyph('A')[k] >> 5);
    }
    EXPECT_EQ(lcd_screen_rows(m).at(0), "A");
}

TEST_F(LcdText, ComparesOnlyTheLinesACellShows) {
    // The PC-E200's cells are 7 dots high: a dot on the hidden eighth line is not seen.
    use_model(model_e200);
    console_put_glyph(m, 0, 0, 'Q');
    m.lcd.lcd_vram[0] |= 0x80;
    EXPECT_EQ(lcd_screen_code(m, 0, 0), 'Q');
    // The PC-G850 shows the eighth line: the same cell is no character.
    use_model(model_g850);
    console_put_glyph(m, 0, 0, 'Q');
    m.lcd.lcd_vram[0] |= 0x80;
    EXPECT_EQ(lcd_screen_code(m, 0, 0), -1);
    EXPECT_EQ(lcd_screen_rows(m).at(0), "?");
}

TEST_F(LcdText, WritesTheMachinesCharactersAsUtf8) {
    struct char_case {
        int code;
        const char* text;
    } cases[] = {
        {'A', "A"},       {'~', "~"},       {0xB1, "\uFF71"}, {0xDF, "\uFF9F"}, {0x10, "\u2588"},
        {0x8C, "\u253C"}, {0xE9, "\u2665"}, {0xF8, "\u266A"}, {0x00, "?"},      {0x60, "?"},
        {0xF9, "?"},      {-1, "?"},        {256, "?"},
    };
    for (const char_case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(machine_char_utf8(c.code), c.text);
    }
    // Every code with a glyph has a character, and a glyph read back gives its own code (or
    // the lowest one that looks the same).
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        console_put_glyph(m, 0, 0, static_cast<uint8_t>(code));
        const int read = lcd_screen_code(m, 0, 0);
        bool blank = true;
        for (int k = 0; k < 5; ++k) blank = blank && glyph(static_cast<uint8_t>(code))[k] == 0;
        if (blank) {
            EXPECT_EQ(read, 0x20);
        } else {
            ASSERT_GE(read, 0);
            EXPECT_LE(read, code);
            EXPECT_TRUE(read == '?' || machine_char_utf8(read) != "?");
        }
    }
}

TEST_F(LcdText, NamesTheLitSymbolsAfterTheRows) {
    const machine_model& g850 = machine_model_get(model_g850);
    for (int symbol : {0, 7, 16})
        m.lcd.lcd_vram[static_cast<std::size_t>(g850.symbol_row[symbol] * 145 + 144)] |=
            g850.symbol_mask[symbol];
    console_print_at(m, 0, 0, "READY");
    EXPECT_EQ(lit_symbol_names(m), (lines{"RUN", "CAPS", "BATT"}));
    EXPECT_EQ(lcd_text(m), "READY\n\n\n\n\n\nRUN CAPS BATT\n");

    // The status bytes move with the start line, as the renderer reads them.
    use_model(model_g850);
    m.lcd.lcd_start_line = 8;
    m.lcd.lcd_vram[static_cast<std::size_t>(1 * 145 + 144)] = 0x02; // row 1 is shown as row 0
    EXPECT_EQ(lit_symbol_names(m), (lines{"RUN"}));

    use_model(model_e200);
    const machine_model& e200 = machine_model_get(model_e200);
    m.lcd.lcd_vram[static_cast<std::size_t>(e200.symbol_row[17] * 121 + 120)] |= e200.symbol_mask[17];
    EXPECT_EQ(lcd_text(m), "\n\n\n\nE\n");
}

} // namespace
} // namespace vexo
