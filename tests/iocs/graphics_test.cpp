/*
 * Tests the drawing routines at two levels. The first tests call them directly on the machine m
 * and judge the result by the dark dots of the visible screen or by raw lcd_vram bytes. The later
 * ones go the way of a Z80 program: graphics_call puts a return address on the stack and a
 * selector behind the call, iocs_dispatch or graphics_bank_call picks the routine, and the
 * registers, the return address and the dots are compared. Throughout, mode 0 clears a dot, 1 sets
 * it and other values invert it.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "iocs/dispatch.h"
#include "iocs/graphics.h"
#include "iocs_fixture.h"
#include "support/lcd_text.h"

namespace vexo {
namespace {

using dot_set = std::set<std::pair<int, int>>;

class graphics_test : public iocs_test {
  protected:
    // Every dark dot of the visible screen, as (x, y).
    dot_set dark_dots() {
        dot_set dots;
        const std::vector<std::string> lines = lcd_dot_rows(m);
        for (std::size_t y = 0; y < lines.size(); ++y)
            for (std::size_t x = 0; x < lines[y].size(); ++x)
                if (lines[y][x] == '#') dots.insert({int(x), int(y)});
        return dots;
    }

    // This goes by raw lcd_vram rows and so is valid only while the top page is 0: with top page
    // 3, text row 3 is stored in row 6 and would be taken for a stray write. On the PC-G850 the
    // status byte is number 144 of the 145 in a row.
    bool vram_all_zero_but_screen() {
        // Nothing outside the visible dots: status bytes and the rows below the screen stay clear.
        const machine_model& model = *m.config.model;
        for (int row = 0; row < 8; ++row) {
            if (m.lcd.lcd_vram[std::size_t(row * model.vram_stride + lcd_width_of(model))] != 0) return false;
            if (row >= model.text_rows)
                for (int x = 0; x < model.vram_stride; ++x)
                    if (m.lcd.lcd_vram[std::size_t(row * model.vram_stride + x)] != 0) return false;
        }
        return true;
    }

    // Stores the low byte first, as the Z80 does; -1 becomes FF FF and 0x00FF becomes FF 00.
    void write_word(uint16_t address, int16_t value) {
        m.memory[address] = static_cast<uint8_t>(value);
        m.memory[address + 1u] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    }
};

TEST_F(graphics_test, dots_set_clear_and_invert_and_skip_the_outside) {
    plot_dot(m, 3, 9, 1);
    // y 9 lies in text row 9 / 8 = 1, which starts at byte 145, and is bit 9 % 8 = 1, hence 0x02.
    // Inverting y 10 then adds bit 2 and gives 0x06.
    EXPECT_EQ(m.lcd.lcd_vram[145 + 3], 0x02);
    plot_dot(m, 3, 10, 7); // any other mode inverts
    EXPECT_EQ(m.lcd.lcd_vram[145 + 3], 0x06);
    // Mode 2 inverts the dark dot back to clear, and mode 0 clears the remaining one.
    plot_dot(m, 3, 10, 2);
    plot_dot(m, 3, 9, 0);
    EXPECT_EQ(m.lcd.lcd_vram[145 + 3], 0x00);
    EXPECT_EQ(read_dot_byte(m, 3, 9), 0);

    // 144 and 48 are the first coordinates past the edges. Without the range check, x 144 would
    // land in the status byte, which the dots alone would not show.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {144, 0}, {0, 48}, {-32768, 32767}, {32767, 5}}) {
        plot_dot(m, int16_t(x), int16_t(y), 1);
        EXPECT_EQ(read_dot_byte(m, int16_t(x), int16_t(y)), 0);
    }
    EXPECT_TRUE(dark_dots().empty());
    EXPECT_TRUE(vram_all_zero_but_screen());

    plot_dot(m, 143, 47, 1);
    EXPECT_EQ(read_dot_byte(m, 143, 47), 0x80);
    EXPECT_EQ(read_dot_byte(m, 143, 40), 0x80) << "the whole byte holding the dot";
}

TEST_F(graphics_test, dots_follow_the_text_rows_on_the_pc_g850) {
    // The top page is the lcd_vram row that holds text row 0, and rows wrap at eight: y 47 is text
    // row 5, and (3 + 5) % 8 = 0.
    console_top_page(m) = 3;
    plot_dot(m, 0, 0, 1);
    plot_dot(m, 1, 47, 1);
    EXPECT_EQ(m.lcd.lcd_vram[3 * 145 + 0], 0x01);
    EXPECT_EQ(m.lcd.lcd_vram[0 * 145 + 1], 0x80); // text row 5 is lcd_vram row 0
    EXPECT_EQ(dark_dots(), (dot_set{{0, 0}, {1, 47}}));
}

TEST_F(graphics_test, lines) {
    struct line_case {
        const char* name;
        int x0, y0, x1, y1;
        dot_set dots;
    };
    const dot_set gentle = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2},
                            {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 5}};
    // The expected dots fix where a sloping line steps, not only its ends. On the gentle slope y
    // is x / 2 rounded down. The line from (2, 4) up to (1, 0) keeps x at 1 for y 0 to 3, as if
    // counted from its upper end; counting from the lower end could move the step to another row.
    const line_case cases[] = {
        {"gentle slope", 0, 0, 10, 5, gentle},
        {"one dot", 5, 5, 5, 5, {{5, 5}}},
        {"steep, drawn upwards", 2, 4, 1, 0, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {"diagonal", 3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"horizontal leftwards", 6, 1, 3, 1, {{3, 1}, {4, 1}, {5, 1}, {6, 1}}},
        {"falling to the right", 0, 3, 4, 1, {{0, 3}, {1, 3}, {2, 2}, {3, 2}, {4, 1}}},
        {"partly off the screen", -3, 2, 2, 2, {{0, 2}, {1, 2}, {2, 2}}},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        draw_line(m, int16_t(c.x0), int16_t(c.y0), int16_t(c.x1), int16_t(c.y1), 1);
        EXPECT_EQ(dark_dots(), c.dots);
    }
}

TEST_F(graphics_test, lines_between_the_coordinate_extremes_stay_on_the_screen) {
    // The coordinates span 32767 + 32768 = 65535, which does not fit in sixteen signed bits, so
    // differences and error terms need a wider type.
    draw_line(m, -32768, -32768, 32767, 32767, 1);
    draw_line(m, 32767, -32768, -32768, 32767, 2);
    draw_line(m, -32768, 20, 32767, 20, 1);
    EXPECT_TRUE(vram_all_zero_but_screen());
    // At y 20 the first diagonal is at x 20 and the second at x -21, so this dot can only come
    // from the horizontal line.
    EXPECT_EQ(dark_dots().count({100, 20}), 1u);
}

TEST_F(graphics_test, boxes) {
    struct box_case {
        const char* name;
        int x0, y0, x1, y1;
        std::size_t count;
        dot_set some;
    };
    // The outline from (2, 1) to (5, 4) has four sides of four dots that share their corners, so
    // 12 dots. Corners drawn twice in mode 2 would vanish and leave 8. A box one dot wide or high
    // must likewise not draw its only line twice.
    const box_case cases[] = {
        {"outline", 5, 4, 2, 1, 12, {{2, 1}, {5, 1}, {2, 4}, {5, 4}, {2, 2}, {5, 3}}},
        {"one column", 3, 0, 3, 4, 5, {{3, 0}, {3, 4}}},
        {"one row", 0, 2, 4, 2, 5, {{0, 2}, {4, 2}}},
        {"one dot", 7, 7, 7, 7, 1, {{7, 7}}},
    };
    for (const box_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Inverting shows a dot drawn twice as a gap, so the outline must come out whole.
        for (uint8_t mode : {1, 2}) {
            restart();
            draw_box(m, int16_t(c.x0), int16_t(c.y0), int16_t(c.x1), int16_t(c.y1), mode);
            const dot_set dots = dark_dots();
            EXPECT_EQ(dots.size(), c.count) << int(mode);
            for (const auto& dot : c.some)
                EXPECT_EQ(dots.count(dot), 1u) << dot.first << "," << dot.second;
        }
    }
}

TEST_F(graphics_test, filled_boxes_are_clamped_into_the_screen) {
    // Both x values are clamped to 143, so a box wholly off to the right still leaves a column at
    // the edge. Lines and dots, in contrast, are cut off there.
    fill_box(m, 300, 5, 200, 0, 1);
    dot_set column;
    for (int y = 0; y <= 5; ++y)
        column.insert({143, y});
    EXPECT_EQ(dark_dots(), column);

    restart();
    // The corner -5, -5 becomes 0, 0, which leaves 2 by 3 dots.
    fill_box(m, -5, -5, 1, 2, 1);
    EXPECT_EQ(dark_dots().size(), 6u);

    restart();
    fill_box(m, -32768, -32768, 32767, 32767, 1);
    EXPECT_EQ(dark_dots().size(), 144u * 48u);
    EXPECT_TRUE(vram_all_zero_but_screen());
    fill_box(m, 10, 10, 10, 10, 0);
    EXPECT_EQ(dark_dots().count({10, 10}), 0u);
}

TEST_F(graphics_test, dot_columns_run_upwards_from_their_bottom_dot) {
    // This dot is dark beforehand and must stay dark under bit 0, so the column is stored and not
    // inverted. The later 0x00 shows that clear bits erase dots.
    plot_dot(m, 4, 2, 1);
    draw_dot_column(m, 4, 9, 0x81); // bit 0 at y 2, bit 7 at y 9, the bits between clear
    EXPECT_EQ(dark_dots(), (dot_set{{4, 2}, {4, 9}}));
    draw_dot_column(m, 4, 9, 0x00);
    EXPECT_TRUE(dark_dots().empty());
    draw_dot_column(m, 0, 3, 0xFF); // the upper four dots lie above the screen
    EXPECT_EQ(dark_dots().size(), 4u);
}

// A CALL to a graphics entry followed by the selector: bank, address low, address high.
struct graphics_call {
    // m must stay declared before cpu: members are initialised in this order, and cpu takes its
    // memory pointer from m.
    machine& m;
    z80_state cpu{.mem = m.memory.data()};
    uint16_t back = 0x7000;

    // Writes the return address at SP with its low byte first, then the selector where that
    // address points. Bank 13 and address C76E give 0D 6E C7 at 7000 to 7002.
    graphics_call(machine& on, uint8_t bank, uint16_t address) : m(on) {
        cpu.SP = 0x7FF0;
        m.memory[0x7FF0] = static_cast<uint8_t>(back);
        m.memory[0x7FF1] = static_cast<uint8_t>(back >> 8);
        m.memory[back] = bank;
        m.memory[back + 1u] = static_cast<uint8_t>(address);
        m.memory[back + 2u] = static_cast<uint8_t>(address >> 8);
    }
    // Reads the fixed stack slot, not the one at cpu.SP, so a test must check SP separately.
    uint16_t return_address() const {
        return static_cast<uint16_t>(m.memory[0x7FF0] | m.memory[0x7FF1] << 8);
    }
};

TEST_F(graphics_test, graphics_entry_returns_behind_the_selector) {
    graphics_call call(m, 13, 0xC76E);
    call.cpu.set_hl(10);
    call.cpu.set_de(20);
    m.memory[gr_mode_address] = 1;
    EXPECT_EQ(iocs_dispatch(m, &call.cpu, 0x93CD), 1000);
    // SP stays the same because the return address is still on the stack; it has only been moved
    // from 7000 to 7003, past the three selector bytes.
    EXPECT_EQ(call.cpu.SP, 0x7FF0);
    EXPECT_EQ(call.return_address(), 0x7003);
    EXPECT_EQ(dark_dots(), (dot_set{{10, 20}}));
}

TEST_F(graphics_test, graphics_entry_declines_with_rom_images) {
    m.config.rom_present = true;
    graphics_call call(m, 13, 0xC76E);
    call.cpu.set_hl(10);
    m.memory[gr_mode_address] = 1;
    // The direct call shows that the routine checks rom_present itself. When it declines, the
    // return address must still point at the selector, because the ROM code has yet to read it.
    EXPECT_EQ(graphics_bank_call(m, &call.cpu), -1);
    EXPECT_EQ(call.return_address(), 0x7000);
    EXPECT_TRUE(dark_dots().empty());
}

TEST_F(graphics_test, routine_tables) {
    enum kind { line, box, filled, dot, point, pattern, none };
    enum mode_source { main_mode, alt_mode, no_mode };
    struct routine_case {
        int model;
        uint8_t bank;
        uint16_t address;
        kind routine;
        mode_source mode;
        int cost;
    };
    // Model, bank and address together choose the routine: C4A9 in bank 13 is a box on the PC-G815
    // and nothing on the PC-G850, and C442 counts in bank 13 but not in 14. On the PC-G850 each
    // routine has two addresses, which must behave alike.
    const routine_case cases[] = {
        {model_g815, 2, 0xF892, pattern, no_mode, 4000},
        {model_g815, 2, 0xF9F8, point, no_mode, 1000},
        {model_g815, 13, 0xC442, box, main_mode, 10000},
        {model_g815, 13, 0xC4A9, box, alt_mode, 8000},
        {model_g815, 13, 0xC532, filled, alt_mode, 10000},
        {model_g815, 13, 0xC595, line, main_mode, 6000},
        {model_g815, 13, 0xC5FC, line, alt_mode, 6000},
        {model_g815, 13, 0xC76E, dot, alt_mode, 1000},
        {model_g815, 13, 0xC4CB, none, no_mode, 1000},
        {model_g815, 14, 0xC442, none, no_mode, 1000},
        {model_g850, 13, 0xC442, box, main_mode, 6000},
        {model_g850, 13, 0xFFD6, box, main_mode, 6000},
        {model_g850, 13, 0xC4CB, filled, main_mode, 10000},
        {model_g850, 13, 0xFFD9, filled, main_mode, 10000},
        {model_g850, 13, 0xC595, line, main_mode, 5000},
        {model_g850, 13, 0xFFD3, line, main_mode, 5000},
        {model_g850, 13, 0xC76E, dot, main_mode, 1000},
        {model_g850, 13, 0xFFD0, dot, main_mode, 1000},
        {model_g850, 14, 0xC92E, pattern, no_mode, 3000},
        {model_g850, 14, 0xFFA3, pattern, no_mode, 3000},
        {model_g850, 14, 0xCA08, point, no_mode, 1000},
        {model_g850, 14, 0xFFCA, point, no_mode, 1000},
        {model_g850, 13, 0xC4A9, none, no_mode, 1000},
        {model_g850, 2, 0xF892, none, no_mode, 1000},
    };
    for (const routine_case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << model_name(c.model) << " bank " << int(c.bank) << " " << std::hex << c.address);
        restart();
        use_model(m, c.model);
        // The selected mode sets dots; the other one would clear them.
        m.memory[gr_mode_address] = c.mode == alt_mode ? 0 : 1;
        m.memory[gr_mode_alt_address] = c.mode == alt_mode ? 1 : 0;
        // The end point and the pattern cursor are both set in every case, so a selector that
        // reaches the wrong routine shows as a wrong shape.
        write_word(gr_end_x_address, 4);
        write_word(gr_end_y_address, 3);
        write_word(gr_cursor_x_address, 6);
        write_word(gr_cursor_y_address, 9);
        // This dot is what the point routine reads, and what a selector without a routine must
        // leave alone. The dot routine draws on the same place, so taking the wrong mode would
        // clear it.
        plot_dot(m, 2, 1, 1);
        graphics_call call(m, c.bank, c.address);
        call.cpu.set_hl(2);
        call.cpu.set_de(1);
        // A and C start with values that the point routine must replace, and that must survive
        // when no routine is chosen.
        call.cpu.A = 0x05;
        call.cpu.C = 0x77;
        const z80_state before = call.cpu;
        // Each entry is plain ROM on the other model, where the dispatch would answer 100.
        const uint16_t entry = c.model == model_g815 ? 0x9490 : 0x93CB;
        EXPECT_EQ(iocs_dispatch(m, &call.cpu, entry), c.cost);
        EXPECT_EQ(call.return_address(), 0x7003);

        const dot_set dots = dark_dots();
        switch (c.routine) {
        case line: // (2,1) to (4,3)
            EXPECT_EQ(dots, (dot_set{{2, 1}, {3, 2}, {4, 3}}));
            EXPECT_EQ(call.cpu.de(), before.de());
            break;
        case box:
            EXPECT_EQ(dots, (dot_set{{2, 1}, {3, 1}, {4, 1}, {2, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}}));
            // Box and filled box leave the end row, 3, in DE, while the line keeps the caller's 1.
            EXPECT_EQ(call.cpu.de(), 3);
            break;
        case filled:
            EXPECT_EQ(dots.size(), 9u);
            EXPECT_EQ(call.cpu.de(), 3);
            break;
        case dot: EXPECT_EQ(dots, (dot_set{{2, 1}})); break;
        case point:
            // C is the bit of the row, 1 << (1 % 8) = 2, and A shows that the dot is dark.
            EXPECT_EQ(call.cpu.A, 0x02);
            EXPECT_EQ(call.cpu.C, 0x02);
            break;
        case pattern: // 0x05 upwards from (6, 9): y 2 and y 4
            EXPECT_EQ(dots, (dot_set{{2, 1}, {6, 2}, {6, 4}}));
            EXPECT_EQ(call.cpu.hl(), 6);
            // DE is not the cursor row itself: y 9 gives 0 here, and y 0x85 gives 0x80 in the next
            // test.
            EXPECT_EQ(call.cpu.de(), 0);
            EXPECT_EQ(m.memory[gr_cursor_x_address], 7);
            break;
        // An unknown selector still costs 1000 and is still stepped over; otherwise the CPU would
        // run the selector bytes as code.
        case none:
            EXPECT_EQ(dots, (dot_set{{2, 1}}));
            EXPECT_EQ(call.cpu.af(), before.af());
            EXPECT_EQ(call.cpu.bc(), before.bc());
            EXPECT_EQ(call.cpu.de(), before.de());
            EXPECT_EQ(call.cpu.hl(), before.hl());
            break;
        }
    }
}

TEST_F(graphics_test, pattern_routine_steps_its_cursor_in_sixteen_bits) {
    // 0x00FF + 1 must carry into the high byte and give 0x0100; a step of the low byte alone would
    // leave 0. HL still reports the old x, 0x00FF.
    write_word(gr_cursor_x_address, 0x00FF);
    write_word(gr_cursor_y_address, 0x0085);
    graphics_call call(m, 14, 0xC92E);
    call.cpu.A = 0xFF;
    iocs_dispatch(m, &call.cpu, 0x93CD);
    EXPECT_EQ(m.memory[gr_cursor_x_address], 0x00);
    EXPECT_EQ(m.memory[gr_cursor_x_address + 1], 0x01);
    EXPECT_EQ(call.cpu.hl(), 0x00FF);
    EXPECT_EQ(call.cpu.de(), 0x0080);
    EXPECT_TRUE(dark_dots().empty()) << "x 255 is off the screen";

    // -1 is stored as FFFF, and one step wraps it to 0.
    write_word(gr_cursor_x_address, -1);
    // A new graphics_call puts the return address back to 7000 and writes a new selector, as the
    // first dispatch has used up the old one.
    graphics_call again(m, 14, 0xFFA3);
    iocs_dispatch(m, &again.cpu, 0xBB6B);
    EXPECT_EQ(m.memory[gr_cursor_x_address], 0x00);
    EXPECT_EQ(m.memory[gr_cursor_x_address + 1], 0x00);
}

TEST_F(graphics_test, point_routine_reports_the_bit_of_negative_rows_too) {
    graphics_call call(m, 14, 0xCA08);
    call.cpu.set_hl(0);
    call.cpu.set_de(0xFFFF); // y = -1: off the screen, bit 7
    iocs_dispatch(m, &call.cpu, 0x93CD);
    EXPECT_EQ(call.cpu.A, 0);
    // The bit comes from the low three bits of y: -1 & 7 is 7, and 1 << 7 is 0x80. The C++
    // remainder -1 % 8 would be -1 and no valid shift.
    EXPECT_EQ(call.cpu.C, 0x80);
}

} // namespace
} // namespace vexo
