/*
 * Checks the text console by the bytes it leaves in lcd_vram, from single glyphs up to formatted
 * printing. The PC-G850 keeps eight text rows as a ring and shows six of them from
 * console_top_page on, so a scroll there moves the start and empties rows; the four-row models
 * keep text row n in lcd_vram row n and have the picture itself moved. The tests read the result
 * back as raw bytes through vram() or as characters through lcd_text_row(). Where one test runs
 * several cases, restart() comes first, then use_model(), and only then the state the case needs.
 */
#include <gtest/gtest.h>

#include <string>

#include "iocs/console.h"
#include "iocs_fixture.h"
#include "support/lcd_text.h"

namespace vexo {
namespace {

// Shared by the tests below, which run on the PC-G850 unless they call use_model().
class console_test : public iocs_test {
  protected:
    // Takes a raw lcd_vram index, not a text position: on the PC-G850 it is row * 145 + x, with x
    // from 0 to 143 for dots and 144 for the status symbols. Being a reference, it also lets a
    // test plant bytes.
    uint8_t& vram(int index) { return m.lcd.lcd_vram[static_cast<std::size_t>(index)]; }
};

// The scroll's write of the display start goes to the machine's LCD controller; what the
// controller does to the picture is checked there.
class console_scroll_test : public console_test {};

// Fills a text out to the 24 columns that lcd_text_row() returns. The text may have at most 24
// characters: a longer one makes the unsigned subtraction wrap, and the string constructor throws.
std::string padded(const std::string& text) { return text + std::string(24 - text.size(), ' '); }

TEST_F(console_test, text_rows_follow_the_top_page_only_on_the_pc_g850) {
    struct row_case {
        int model;
        uint8_t top_page;
        uint8_t row;
        int vram_row;
    };
    const row_case cases[] = {
        {model_g850, 0, 0, 0}, {model_g850, 3, 5, 0},   {model_g850, 3, 0, 3},
        {model_g850, 7, 2, 1}, {model_g850, 200, 1, 1}, // 200 + 1 is 201, row 1 of 8
        {model_e200, 3, 2, 2}, {model_g815, 5, 3, 3},
    };
    // On the PC-G850 the row is (top page + text row) mod 8, so top page 7 with row 2 gives 9 mod
    // 8 = 1. The other models ignore the top page: 3 with row 2 stays 2.
    for (const row_case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << model_name(c.model) << " top " << int(c.top_page) << " row " << int(c.row));
        restart();
        use_model(m, c.model);
        console_top_page(m) = c.top_page;
        EXPECT_EQ(console_vram_row(m, c.row), c.vram_row);
        console_put_glyph(m, 1, c.row, '1');
        // Start of the cell in column 1. The stem of the 1 is its third dot column, so a wrong
        // row, stride or cell width moves the 0x7F away from at + 2.
        const int at = c.vram_row * m.config.model->vram_stride + m.config.model->cell_width;
        EXPECT_EQ(vram(at + 1), 0x42);
        EXPECT_EQ(vram(at + 2), 0x7F);
        EXPECT_EQ(lcd_text_row(m, c.row), padded(" 1"));
    }
}

TEST_F(console_test, a_glyph_replaces_whole_bytes_of_its_cell_only) {
    m.lcd.lcd_vram.fill(0xFF);
    console_put_glyph(m, 2, 0, 'A');
    // The cell's eighth dot line and its gap column are cleared; the cells beside stay.
    EXPECT_EQ(vram(11), 0xFF);
    // Column 2 covers bytes 12 to 17. Each byte is eight dots high with bit 7 the lowest line, so
    // none of these values has bit 7 set although the memory was filled with FFh.
    const uint8_t expected[6] = {0x60, 0x1C, 0x13, 0x1C, 0x60, 0x00};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(vram(12 + k), expected[k]) << k;
    EXPECT_EQ(vram(18), 0xFF);
}

TEST_F(console_test, five_dot_cells_of_the_pc_e200_have_no_gap_column) {
    use_model(m, model_e200);
    console_put_glyph(m, 0, 0, 0x10); // full block
    console_put_glyph(m, 1, 0, 0x10);
    // The cells take bytes 0-4 and 5-9 with no space between; a six-dot step would leave byte 5 at
    // zero.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(vram(x), 0x7F) << x;
    EXPECT_EQ(lcd_text_row(m, 0), padded("\x10\x10"));
}

TEST_F(console_test, drawing_a_blank_code_empties_the_cell) {
    for (uint8_t code : {0x20, 0xFF, 0x00, 0x7F}) {
        // The W lights dots first, so a blank code that merely skipped drawing would leave them
        // and fail.
        console_put_glyph(m, 0, 0, 'W');
        console_put_glyph(m, 0, 0, code);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(vram(k), 0) << int(code);
    }
}

TEST_F(console_test, columns_past_the_row_draw_nothing) {
    // Without the limit, column 24 would start at 24 * 6 = 144, the status symbol byte of row 0,
    // and column 25 would land in row 1.
    for (uint8_t col : {24, 25, 200, 255})
        console_put_glyph(m, col, 0, 0x10);
    for (int i = 0; i < lcd_vram_size; ++i)
        ASSERT_EQ(vram(i), 0) << i;
}

TEST_F(console_test, clearing_keeps_the_status_symbol_bytes) {
    m.lcd.lcd_vram.fill(0xAA);
    console_top_page(m) = 5;
    console_clear_row(m, 1); // lcd_vram row 6 on the PC-G850 with top page 5
    for (int x = 0; x < 144; ++x)
        EXPECT_EQ(vram(6 * 145 + x), 0) << x;
    EXPECT_EQ(vram(6 * 145 + 144), 0xAA);
    // The last dot byte of the row above and the first one of the row below show that exactly one
    // row was cleared.
    EXPECT_EQ(vram(5 * 145 + 143), 0xAA);
    EXPECT_EQ(vram(7 * 145), 0xAA);

    console_clear(m);
    // All eight rows are cleared, the two out of view as well, so a later scroll brings no old
    // text up.
    for (int row = 0; row < 8; ++row) {
        for (int x = 0; x < 144; ++x)
            EXPECT_EQ(vram(row * 145 + x), 0) << row << " " << x;
        EXPECT_EQ(vram(row * 145 + 144), 0xAA) << row;
    }
}

TEST_F(console_test, cursor_arithmetic) {
    enum op_type { newline, advance, back };
    struct cursor_case {
        const char* name;
        int model;
        op_type op;
        uint8_t col, row;
        uint8_t want_col, want_row;
        bool want_scroll;
    };
    // The bottom row is 5 on the PC-G850 and 3 on the four-row models. A newline there keeps the
    // row and asks for a scroll, and a row already below it is pulled back to it.
    const cursor_case cases[] = {
        {"newline mid-screen", model_g850, newline, 7, 2, 0, 3, false},
        {"newline on the bottom row", model_g850, newline, 7, 5, 0, 5, true},
        {"newline below the bottom row", model_g850, newline, 3, 7, 0, 5, true},
        {"newline on the bottom row of four", model_e200, newline, 0, 3, 0, 3, true},
        {"advance inside a row", model_g850, advance, 5, 1, 6, 1, false},
        {"advance from the last column", model_g850, advance, 23, 1, 0, 2, false},
        {"advance from the bottom-right cell", model_g815, advance, 23, 3, 0, 3, true},
        {"advance from a column past the row", model_g850, advance, 40, 0, 0, 1, false},
        {"back inside a row", model_g850, back, 5, 1, 4, 1, false},
        {"back from column 0", model_g850, back, 0, 3, 23, 2, false},
        {"back at the top-left cell", model_g850, back, 0, 0, 0, 0, false},
    };
    for (const cursor_case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        use_model(m, c.model);
        uint8_t col = c.col, row = c.row;
        bool scroll = false;
        // Newline and advance change the position in place and return whether a scroll is due.
        // Back gives no such answer, so scroll stays false for it.
        if (c.op == newline) scroll = console_newline(m, &col, &row);
        if (c.op == advance) scroll = console_advance(m, &col, &row);
        if (c.op == back) console_back(m, &col, &row);
        EXPECT_EQ(col, c.want_col);
        EXPECT_EQ(row, c.want_row);
        EXPECT_EQ(scroll, c.want_scroll);
    }
}

TEST_F(console_test, scrolling_the_pc_g850_moves_the_top_page_and_empties_the_rows_coming_into_view) {
    for (int row = 0; row < 8; ++row) {
        for (int x = 0; x < 144; ++x)
            vram(row * 145 + x) = 0x11;
        vram(row * 145 + 144) = static_cast<uint8_t>(row + 1); // status bytes 1..8
    }
    console_top_page(m) = 2;
    // Top page 2 shows lcd_vram rows 2 to 7; top page 3 shows 3 to 7 and then 0.
    console_scroll_up(m);
    EXPECT_EQ(console_top_page(m), 3);
    // Text row 0 (lcd_vram row 2) and the two rows below the visible six (rows 0 and 1) are empty.
    for (int row = 0; row < 8; ++row) {
        const bool emptied = row == 2 || row == 0 || row == 1;
        EXPECT_EQ(vram(row * 145 + 10), emptied ? 0 : 0x11) << row;
    }
    // Status bytes turn one row down, the last to the first.
    const uint8_t status[8] = {8, 1, 2, 3, 4, 5, 6, 7};
    // This keeps the symbols still on the display while the start moves: row 2 was at the top with
    // status 3, and now row 3 is at the top and holds that 3.
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(vram(row * 145 + 144), status[row]) << row;
}

TEST_F(console_test, eight_scrolls_of_the_pc_g850_come_back_round) {
    for (int row = 0; row < 8; ++row)
        vram(row * 145 + 144) = static_cast<uint8_t>(0x30 + row);
    // Starting at 6 makes the top page pass from 7 to 0 on the way, and eight turns of the eight
    // status bytes put each back in its own row.
    console_top_page(m) = 6;
    for (int i = 0; i < 8; ++i)
        console_scroll_up(m);
    EXPECT_EQ(console_top_page(m), 6);
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(vram(row * 145 + 144), 0x30 + row) << row;
}

// The scroll moves the display start through the LCD command port, as the ROM does; the
// controllers of the four-row models answer by moving the picture up one 8-dot row.
TEST_F(console_scroll_test, scrolling_the_four_row_models_moves_the_picture_and_keeps_the_status_symbols) {
    for (int model : {model_e200, model_g815}) {
        SCOPED_TRACE(model_name(model));
        restart();
        use_model(m, model);
        // The status byte follows the last dot column, and both the stride and the width are taken
        // from the model in use.
        const auto status_byte = [&](int row) -> uint8_t& {
            return vram(row * m.config.model->vram_stride + lcd_width_of(*m.config.model));
        };
        for (int row = 0; row < 4; ++row)
            console_print_at(m, 0, static_cast<uint8_t>(row), "row %d", row);
        for (int row = 0; row < 4; ++row)
            status_byte(row) = static_cast<uint8_t>(0x50 + row);
        console_scroll_up(m);
        EXPECT_EQ(console_top_page(m), 1);
        EXPECT_EQ(m.lcd.lcd_start_page, 1);
        EXPECT_EQ(lcd_text_rows(m),
                  (std::vector<std::string>{padded("row 1"), padded("row 2"), padded("row 3"), padded("")}));
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(status_byte(row), 0x50 + row) << row;

        // Console and controller are set to 7 together, so the next scroll is one step for both.
        // Row 2 at the top shows that the picture moved up by one row, not by seven back.
        console_top_page(m) = 7;
        m.lcd.lcd_start_page = 7;
        console_scroll_up(m);
        EXPECT_EQ(console_top_page(m), 0) << "counts round in eight";
        EXPECT_EQ(m.lcd.lcd_start_page, 0);
        EXPECT_EQ(lcd_text_row(m, 0), padded("row 2"));
    }
}

// The PC-G850's controller only shows the picture from another line; the text stays in place in
// lcd_vram and the console finds its rows through the top page.
TEST_F(console_scroll_test, scrolling_the_pc_g850_moves_its_display_start_line) {
    for (int row = 0; row < 6; ++row)
        console_print_at(m, 0, static_cast<uint8_t>(row), "row %d", row);
    console_scroll_up(m);
    EXPECT_EQ(m.lcd.lcd_start_line, 8);
    EXPECT_EQ(lcd_text_row(m, 0), padded("row 1"));
    EXPECT_EQ(lcd_text_row(m, 4), padded("row 5"));
    EXPECT_EQ(lcd_text_row(m, 5), padded(""));
    // With the scroll above this makes eight, or 64 dot lines, which is the whole ring.
    for (int i = 0; i < 7; ++i)
        console_scroll_up(m);
    EXPECT_EQ(console_top_page(m), 0);
    EXPECT_EQ(m.lcd.lcd_start_line, 0) << "eight scrolls come back round";
}

TEST_F(console_test, printf_defers_the_scroll_of_a_text_ending_in_the_bottom_right_cell) {
    console_locate(m, 0, 5);
    console_printf(m, "%s", "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(console_top_page(m), 0) << "no scroll";
    EXPECT_EQ(lcd_text_row(m, 5), "ABCDEFGHIJKLMNOPQRSTUVWX");
    // The row is full, yet the cursor is back on its first cell instead of on a new empty row.
    EXPECT_EQ(m.console.console_col, 0);
    EXPECT_EQ(m.console.console_row, 5);

    restart();
    console_locate(m, 0, 5);
    console_printf(m, "%s", "ABCDEFGHIJKLMNOPQRSTUVWXY");
    // restart() put the top page back to 0, so 1 means a single scroll.
    EXPECT_EQ(console_top_page(m), 1) << "the 25th character scrolls first";
    EXPECT_EQ(lcd_text_row(m, 4), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(lcd_text_row(m, 5), padded("Y"));
    EXPECT_EQ(m.console.console_col, 1);
    EXPECT_EQ(m.console.console_row, 5);
}

TEST_F(console_test, printf_newline_scrolls_on_the_bottom_row_even_at_the_end) {
    console_locate(m, 4, 5);
    console_printf(m, "end\n");
    // Unlike a row that is merely full, a newline scrolls at once, even with no character after
    // it.
    EXPECT_EQ(console_top_page(m), 1);
    EXPECT_EQ(lcd_text_row(m, 4), padded("    end"));
    EXPECT_EQ(lcd_text_row(m, 5), padded(""));
    EXPECT_EQ(m.console.console_col, 0);
    EXPECT_EQ(m.console.console_row, 5);
}

TEST_F(console_test, printf_formats_wraps_and_returns_to_the_row_start) {
    console_locate(m, 20, 0);
    console_printf(m, "%04X=%02X%s\r>", 0xBEEFu, 0x7u, "!");
    // "BEEF" fills columns 20-23, the rest wraps to row 1; "\r" then returns to column 0 of row 1.
    EXPECT_EQ(lcd_text_row(m, 0), padded("                    BEEF"));
    // The text wrapped as =07! and the > then replaced the =, so a return moves the cursor without
    // clearing the row.
    EXPECT_EQ(lcd_text_row(m, 1), padded(">07!"));
    EXPECT_EQ(m.console.console_col, 1);
    EXPECT_EQ(m.console.console_row, 1);
}

TEST_F(console_test, printf_cuts_a_text_at_255_characters) {
    const std::string long_text(300, 'x');
    // Uncut, 300 characters would be 12 full rows and 12 more, ending in column 12 after seven
    // scrolls.
    console_printf(m, "%s", long_text.c_str());
    // 255 characters: 10 full rows and 15 more, scrolling the screen five rows up.
    EXPECT_EQ(m.console.console_col, 15);
    EXPECT_EQ(m.console.console_row, 5);
    EXPECT_EQ(console_top_page(m), 5);
}

TEST_F(console_test, print_at_draws_controls_as_glyphs_clips_at_the_row_end_and_leaves_the_cursor) {
    console_locate(m, 3, 4);
    console_print_at(m, 20, 2, "ab\x1c%s", "cdef");
    // Four cells are left from column 20, so def is cut off. The literal is split because a hex
    // escape takes in every hex digit after it, and the c would become part of it.
    EXPECT_EQ(lcd_text_row(m, 2), padded("                    ab\x1c"
                                      "c"));
    EXPECT_EQ(lcd_text_row(m, 3), padded("")) << "nothing runs on into the next row";
    EXPECT_EQ(m.console.console_col, 3);
    EXPECT_EQ(m.console.console_row, 4);
    // The width 4 comes from an argument and gives three spaces before the x; the precision keeps
    // three characters of the last text.
    console_print_at(m, 0, 0, "%*s|%.3s", 4, "x", "truncate");
    EXPECT_EQ(lcd_text_row(m, 0), padded("   x|tru"));
}

} // namespace
} // namespace vexo
