// The LCD controllers as a program drives them through the ports.
#include "hw_test.h"

namespace vexo::test {
namespace {

using lcd_test = hw_test;

// Each row is the picture's width plus one status byte: 120 + 1 here, 144 + 1 below.
constexpr int e200_stride = 121;
constexpr int g8xx_stride = 145;

// The row is (page - start) & 7. Rows 0-3 run rightwards from the left edge; rows 4-7 fold onto
// rows 0-3 and run leftwards from byte 119, or 143 on model 1. For page 0 with start page 1, row 7
// folds to row 3 and column 7 to 119 - 7 = 112. The status column, 60 or 72, is not folded: it
// stays in the last byte of its unfolded row.
TEST_F(lcd_test, folding_maps_pages_to_rows_and_mirrors_the_right_half) {
    struct case_ {
        int model, column, page, start, index;
    };
    const case_ cases[] = {
        {0, 0, 0, 0, 0},
        {0, 5, 3, 0, 3 * e200_stride + 5},
        {0, 0, 4, 0, 119},                    // page 4 starts at the right edge
        {0, 59, 5, 0, 1 * e200_stride + 60},  // and runs leftwards
        {0, 60, 3, 0, 3 * e200_stride + 120}, // the last column is the status byte
        {0, 60, 6, 0, 6 * e200_stride + 120}, // of every row, rows 4-7 included
        {0, 7, 1, 1, 7},                      // start page 1: page 1 is row 0
        {0, 7, 0, 1, 3 * e200_stride + 112},  // and page 0 wraps to row 7
        {1, 0, 4, 0, 143},
        {1, 72, 0, 0, 144},
        {1, 60, 2, 0, 2 * g8xx_stride + 60},
        {1, 72, 7, 3, 4 * g8xx_stride + 144},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " column " << c.column << " page " << c.page
                                        << " start " << c.start);
        EXPECT_EQ(fold_index(machine_model_get(c.model), c.column, c.page, c.start), c.index);
    }
}

TEST_F(lcd_test, e200_writes_land_where_the_page_folds) {
    use_model(m, 0);
    // A command from 0x40 to 0x7F sets the column from its low six bits, and 0x80 to 0x87 set the
    // page. A stored data byte moves the column on by one.
    out(0x58, 0x40); // column 0
    out(0x58, 0x80); // page 0
    out(0x5A, 0xFF);
    EXPECT_EQ(m.lcd.lcd_vram[0], 0xFF) << "top-left 8 dots";
    EXPECT_EQ(m.lcd.lcd_column, 1);
    out(0x50, 0x40);
    out(0x50, 0x84); // page 4, through the other port group
    out(0x56, 0x3C);
    EXPECT_EQ(m.lcd.lcd_vram[119], 0x3C) << "top-right 8 dots";
    out(0x58, 0x7C); // column 60
    out(0x58, 0x83);
    out(0x5A, 0x40);
    EXPECT_EQ(m.lcd.lcd_vram[3 * e200_stride + 120], 0x40) << "status byte of row 3";
    EXPECT_EQ(m.lcd.lcd_column, 61);
    // The column stands at 61 here, so the next write is already out of range.
    const auto before = m.lcd.lcd_vram;
    out(0x5A, 0x77);
    out(0x58, 0x7F); // column 63
    out(0x5A, 0x77);
    EXPECT_EQ(m.lcd.lcd_vram, before) << "columns past 60 are not stored";
    out(0x58, 0x3F); // below 0x40: not a command
    // Still 63: neither the ignored data write nor the rejected command moved the column.
    EXPECT_EQ(m.lcd.lcd_column, 63);
}

TEST_F(lcd_test, e200_reads_run_one_column_behind) {
    use_model(m, 0);
    for (int x = 0; x < 8; ++x) m.lcd.lcd_vram[static_cast<std::size_t>(x)] = static_cast<uint8_t>(0x10 + x);
    out(0x58, 0x80);
    out(0x58, 0x40);
    EXPECT_EQ(in(0x5B), 0x00);
    EXPECT_EQ(m.lcd.lcd_column, 0) << "a read at column 0 changes nothing";
    // Column 5 hands back the byte of column 4, 0x14, and moves on to 6; the next read, through
    // the other port group, gives column 5's 0x15.
    out(0x58, 0x45);
    EXPECT_EQ(in(0x5B), 0x14);
    EXPECT_EQ(in(0x57), 0x15);
    EXPECT_EQ(m.lcd.lcd_column, 7);
    // Past the readable range a read gives zero and, as at column 0, leaves the column where it
    // is.
    out(0x58, 0x7E); // column 62
    EXPECT_EQ(in(0x5B), 0x00);
    EXPECT_EQ(m.lcd.lcd_column, 62);
}

// Bytes are stored by their place on the screen and not by page, so changing the start page has to
// move the stored bytes themselves. Later writes then fold with the new start page.
TEST_F(lcd_test, a_new_start_page_moves_the_picture_by_whole_rows) {
    use_model(m, 0);
    out(0x58, 0x40);
    out(0x58, 0x81);
    out(0x5A, 0xA1); // column 0, page 1: row 1
    out(0x58, 0x40);
    out(0x58, 0x80);
    out(0x5A, 0xB0); // column 0, page 0: row 0
    out(0x58, 0x7C);
    out(0x5A, 0x55);                           // status byte of page 0
    m.lcd.lcd_vram[4 * e200_stride + 10] = 0x99; // no controller address reaches this byte
    ASSERT_EQ(m.lcd.lcd_vram[e200_stride], 0xA1);

    // The start page is (command / 8) & 7, so 0xC8 gives 1 and the low three bits are ignored.
    out(0x58, 0xC8); // start page 1
    EXPECT_EQ(m.lcd.lcd_start_page, 1);
    EXPECT_EQ(m.lcd.lcd_vram[0], 0xA1) << "page 1 is now row 0";
    EXPECT_EQ(m.lcd.lcd_vram[3 * e200_stride + 119], 0xB0) << "page 0 went to row 7, mirrored";
    EXPECT_EQ(m.lcd.lcd_vram[7 * e200_stride + 120], 0x55) << "its status byte went with it";
    EXPECT_EQ(m.lcd.lcd_vram[4 * e200_stride + 10], 0x99);

    // The column must be set again, because the status byte write left it at 61.
    out(0x58, 0x40);
    out(0x58, 0x81);
    out(0x5A, 0xC3);
    EXPECT_EQ(m.lcd.lcd_vram[0], 0xC3) << "a write to page 1 lands in row 0 now";

    out(0x58, 0xC7); // (0xC7 / 8) & 7 is still 0: start page 0 again
    EXPECT_EQ(m.lcd.lcd_start_page, 0);
    EXPECT_EQ(m.lcd.lcd_vram[e200_stride], 0xC3);
    EXPECT_EQ(m.lcd.lcd_vram[0], 0xB0);
}

// The second controller holds the left 60 columns and the first continues at 60, so its column 12
// is picture column 72, the status column. Port 0x50 commands both and 0x52 writes to both, each
// at its own column.
TEST_F(lcd_test, g815_broadcast_writes_reach_both_controllers) {
    use_model(m, 1);
    out(0x50, 0x80);      // both page registers 0
    out(0x54, 0x40 + 59); // second controller, column 59
    out(0x58, 0x40 + 12); // first controller, column 12
    out(0x52, 0x81);
    EXPECT_EQ(m.lcd.lcd_vram[59], 0x81);
    EXPECT_EQ(m.lcd.lcd_vram[144], 0x81) << "status byte of row 0";
    EXPECT_EQ(m.lcd.lcd_column2, 60);
    EXPECT_EQ(m.lcd.lcd_column, 13);
    const auto before = m.lcd.lcd_vram;
    // Both columns are now one past their ends, 60 and 13, so this write is dropped on each side
    // and neither column moves.
    out(0x52, 0x42);
    EXPECT_EQ(m.lcd.lcd_vram, before);
    EXPECT_EQ(m.lcd.lcd_column2, 60);
    EXPECT_EQ(m.lcd.lcd_column, 13);
}

TEST_F(lcd_test, g815_controllers_keep_their_own_registers) {
    use_model(m, 1);
    // Ports 0x54 and 0x56 command and write the second controller, 0x58 and 0x5A the first. The
    // commands are interleaved to show that neither disturbs the other's page or column.
    out(0x54, 0x82); // second: page 2
    out(0x58, 0x85); // first: page 5
    out(0x54, 0x40);
    out(0x58, 0x40);
    out(0x56, 0x11);
    out(0x5A, 0x22);
    EXPECT_EQ(m.lcd.lcd_vram[2 * g8xx_stride + 0], 0x11);
    EXPECT_EQ(m.lcd.lcd_vram[1 * g8xx_stride + 143 - 60], 0x22) << "column 60 of page 5, mirrored";
    EXPECT_EQ(m.lcd.lcd_page2, 2);
    EXPECT_EQ(m.lcd.lcd_page, 5);
}

TEST_F(lcd_test, g815_reads_run_one_behind_and_the_first_starts_in_the_second) {
    use_model(m, 1);
    for (int x = 57; x < 64; ++x) m.lcd.lcd_vram[static_cast<std::size_t>(x)] = static_cast<uint8_t>(x);
    out(0x50, 0x80);
    out(0x54, 0x40 + 58);
    EXPECT_EQ(in(0x57), 57);
    EXPECT_EQ(in(0x57), 58);
    EXPECT_EQ(in(0x57), 59);
    // Byte 60 of the memory holds 60, so this zero comes from the range limit and not from empty
    // memory.
    EXPECT_EQ(in(0x57), 0x00) << "column 61 is past the second controller";
    out(0x54, 0x40);
    EXPECT_EQ(in(0x57), 0x00);
    EXPECT_EQ(m.lcd.lcd_column2, 0);

    // The first controller's column 0 is picture column 60, and reading one behind crosses into
    // the second's column 59.
    out(0x58, 0x40);
    EXPECT_EQ(in(0x5B), 59) << "column 0 hands back the second controller's last column";
    EXPECT_EQ(in(0x5B), 60);
    out(0x58, 0x40 + 13);
    EXPECT_EQ(in(0x5B), m.lcd.lcd_vram[144]) << "column 13 reads the status byte";
    EXPECT_EQ(in(0x5B), 0x00);
    EXPECT_EQ(m.lcd.lcd_column, 14);
}

TEST_F(lcd_test, g850_columns_reach_the_status_byte_and_run_into_the_next_row) {
    use_model(m, 2);
    // The column is set in two halves: 0x0n gives the low four bits and 0x1n the high four, so
    // 0x00 and 0x19 make 0x90 = 144. Pages are not folded on this model: the byte's index is page
    // * 145 + column.
    out(0x40, 0x00);
    out(0x40, 0x19);
    EXPECT_EQ(m.lcd.lcd_column, 0x90);
    out(0x40, 0xB2);
    out(0x41, 0x01);
    EXPECT_EQ(m.lcd.lcd_vram[2 * g8xx_stride + 144], 0x01) << "symbol 4 of the PC-G850";

    out(0x5E, 0xB0);
    out(0x5E, 0x01);
    out(0x5E, 0x19); // column 145
    out(0x5F, 0xE1);
    EXPECT_EQ(m.lcd.lcd_vram[145], 0xE1) << "column 145 is the first byte of row 1";
    out(0x40, 0x05);
    out(0x40, 0x1A); // column 165
    out(0x40, 0xB7);
    out(0x41, 0xE2);
    // Column 165 is the last one a write accepts. On page 7 it is index 1180, beyond the 8 * 145 =
    // 1160 bytes of the picture, so the memory has to be longer than eight rows.
    EXPECT_EQ(m.lcd.lcd_vram[7 * g8xx_stride + 165], 0xE2);
    const auto before = m.lcd.lcd_vram;
    out(0x41, 0xE3); // column 166
    out(0x40, 0xB8); // page 8
    out(0x40, 0x00);
    out(0x40, 0x10);
    out(0x41, 0xE4);
    EXPECT_EQ(m.lcd.lcd_vram, before);
    EXPECT_EQ(m.lcd.lcd_column, 0) << "an ignored write does not move the column";
}

TEST_F(lcd_test, g850_reads_start_with_a_dummy) {
    use_model(m, 2);
    m.lcd.lcd_vram[0] = 0xA0;
    m.lcd.lcd_vram[1] = 0xA1;
    m.lcd.lcd_vram[2] = 0xA2;
    out(0x40, 0x00);
    out(0x40, 0x10);
    out(0x40, 0xB0);
    // The first read after the column is set does not return picture data. The following ones give
    // columns 0, 1 and 2, whichever of the data ports is used.
    EXPECT_EQ(in(0x41), 0x10);
    EXPECT_EQ(in(0x41), 0xA0);
    EXPECT_EQ(in(0x43), 0xA1);
    EXPECT_EQ(in(0x5F), 0xA2);
    EXPECT_EQ(in(0x40), 0x00) << "the command port reads as never busy";

    out(0x40, 0x05);
    out(0x40, 0x1A); // column 165
    // A write is accepted at column 165, but a read there gives 0xFF and does not advance.
    EXPECT_EQ(in(0x41), 0xFF);
    EXPECT_EQ(m.lcd.lcd_column, 165);
    out(0x40, 0x01);
    out(0x40, 0x10);
    out(0x40, 0xB9);
    EXPECT_EQ(in(0x41), 0xFF) << "page 9";
    EXPECT_EQ(m.lcd.lcd_column, 1);
}

TEST_F(lcd_test, g850_commands_set_the_display_state) {
    use_model(m, 2);
    struct case_ {
        const char* name;
        std::vector<uint8_t> commands;
        lcd_state expected; // only the controller fields; lcd_vram stays zero
    };
    // Builds an expected state from the power-up defaults plus the one change a case makes, so
    // each unnamed field is checked to be still at its default.
    auto with = [](auto change) {
        lcd_state state{};
        change(state);
        return state;
    };
    const case_ cases[] = {
        {"blank", {0x24}, with([](lcd_state& s) { s.lcd_blank = 1; })},
        {"unblank", {0x24, 0x25}, with([](lcd_state&) {})},
        {"contrast 31", {0x9F}, with([](lcd_state& s) { s.lcd_contrast = 31; })},
        {"contrast reset", {0x9F, 0xE2}, with([](lcd_state&) {})},
        {"all dots on and off", {0xA5}, with([](lcd_state& s) { s.lcd_all_on = 1; })},
        {"all dots back", {0xA5, 0xA4}, with([](lcd_state&) {})},
        {"reverse", {0xA7}, with([](lcd_state& s) { s.lcd_reverse = 1; })},
        {"boost", {0xA8}, with([](lcd_state& s) { s.lcd_boost = 1; })},
        {"boost off", {0xA8, 0xA9}, with([](lcd_state&) {})},
        {"display off", {0xAE}, with([](lcd_state& s) { s.lcd_display_off = 1; })},
        {"display on", {0xAE, 0xAF}, with([](lcd_state&) {})},
        {"start line 7", {0x47}, with([](lcd_state& s) { s.lcd_start_line = 7; })},
        {"start line 63", {0x7F}, with([](lcd_state& s) { s.lcd_start_line = 63; })},
        {"page 15", {0xBF}, with([](lcd_state& s) { s.lcd_page = 15; })},
        {"column nibbles", {0x1A, 0x05}, with([](lcd_state& s) { s.lcd_column = 0xA5; })},
        {"commands without effect",
         {0x20, 0x2F, 0x30, 0x3F, 0xA0, 0xA3, 0xAA, 0xAD, 0xC0, 0xCF, 0xD0, 0xE0, 0xE3, 0xFF},
         with([](lcd_state&) {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Registers keep their values between commands, so each case needs a fresh state.
        m.lcd = {};
        for (uint8_t command : c.commands)
            out(0x40, command);
        EXPECT_EQ(m.lcd.lcd_column, c.expected.lcd_column);
        EXPECT_EQ(m.lcd.lcd_page, c.expected.lcd_page);
        EXPECT_EQ(m.lcd.lcd_start_line, c.expected.lcd_start_line);
        EXPECT_EQ(m.lcd.lcd_contrast, c.expected.lcd_contrast);
        EXPECT_EQ(m.lcd.lcd_blank, c.expected.lcd_blank);
        EXPECT_EQ(m.lcd.lcd_all_on, c.expected.lcd_all_on);
        EXPECT_EQ(m.lcd.lcd_reverse, c.expected.lcd_reverse);
        EXPECT_EQ(m.lcd.lcd_boost, c.expected.lcd_boost);
        EXPECT_EQ(m.lcd.lcd_display_off, c.expected.lcd_display_off);
        // 0xCF would select start page 1 on the E200; here it must do nothing.
        EXPECT_EQ(m.lcd.lcd_start_page, 0);
        EXPECT_EQ(m.lcd.lcd_vram, lcd_state{}.lcd_vram);
    }
}

} // namespace
} // namespace vexo::test
