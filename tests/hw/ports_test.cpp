// Port decoding, the keyboard strobes, the interrupt and latch registers and ROM banking.
#include <cstring>

#include "hw_test.h"

namespace vexo::test {
namespace {

using ports_test = hw_test;

// Ports are visited in ascending order without a restart in between, so each read also runs after
// 0x00 has been written to all lower ports of that model. The write result is the extra cost in
// T-states, while a read hands its cost back through the second argument.
TEST_F(ports_test, only_the_keyboard_read_and_the_pin_write_cost_extra) {
    for (int model = 0; model < 3; ++model) {
        restart();
        use_model(m, model);
        for (int port = 0; port < 256; ++port) {
            SCOPED_TRACE(testing::Message() << "model " << model << " port " << port);
            // Starts at a value that neither expectation allows, so a read that never stores its
            // cost fails as well.
            int extra = -1;
            in(static_cast<uint8_t>(port), &extra);
            EXPECT_EQ(extra, port == 0x10 ? 1100 : 0);
            EXPECT_EQ(out(static_cast<uint8_t>(port), 0x00), port == 0x18 ? 18 : 0);
        }
    }
}

// The value 0x78 stands for a port that nobody answers, so a row expecting 0x00 also shows that
// the port is claimed. The same number can differ by model: 0x55 reads 0x78 on model 0 and 0x00 on
// model 1, and 0x40 is answered on model 2 alone.
TEST_F(ports_test, each_model_claims_its_own_ports_before_the_common_block) {
    struct read_case {
        int model;
        uint8_t port;
        uint8_t value;
    };
    const read_case cases[] = {
        // nothing answers outside the models' ports and the common block
        {0, 0x00, 0x78},
        {1, 0x30, 0x78},
        {2, 0x80, 0x78},
        {0, 0xFF, 0x78},
        {2, 0x0F, 0x78},
        {2, 0x70, 0x78},
        // the common block
        {0, 0x1D, 0x08},
        {1, 0x1D, 0x08},
        {2, 0x1D, 0x08},
        {2, 0x1A, 0x00},
        {2, 0x1C, 0x00},
        {2, 0x1E, 0x00},
        {0, 0x11, 0x00},
        {0, 0x12, 0x00},
        // PC-E200: status reads are never busy; the rest of 0x50-0x5F is nobody's
        {0, 0x51, 0x00},
        {0, 0x59, 0x00},
        {0, 0x50, 0x78},
        {0, 0x55, 0x78},
        {0, 0x5C, 0x78},
        {0, 0x40, 0x78},
        {0, 0x6F, 0x78},
        {0, 0x60, 0x78},
        // PC-G815
        {1, 0x51, 0x00},
        {1, 0x55, 0x00},
        {1, 0x59, 0x00},
        {1, 0x50, 0x78},
        {1, 0x54, 0x78},
        {1, 0x41, 0x78},
        {1, 0x6F, 0x78},
        // PC-G850: the whole of 0x40-0x6F, unlisted ports reading 0
        {2, 0x40, 0x00},
        {2, 0x5E, 0x00},
        {2, 0x61, 0x00},
        {2, 0x63, 0x00},
        {2, 0x68, 0x00},
        {2, 0x6A, 0x00},
        {2, 0x6C, 0x00},
        {2, 0x6D, 0x00},
        {2, 0x6E, 0x00},
        {2, 0x6F, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " port 0x" << std::hex << int{c.port});
        // Each row gets a fresh machine, so a register touched by one row cannot colour the next.
        restart();
        use_model(m, c.model);
        EXPECT_EQ(in(c.port), c.value);
    }
}

// Writing 0xFF reads back as the mask of the bits a register keeps, for example 0xC3 for port
// 0x18. The 0xFE row for port 0x64 is different: it must give 0, which shows that bit 0 is stored
// rather than whether the value was nonzero.
TEST_F(ports_test, registers_keep_only_their_bits) {
    struct latch_case {
        int model;
        uint8_t port;
        uint8_t written;
        uint8_t read_back;
    };
    const latch_case cases[] = {
        {0, 0x15, 0xFF, 0x80},
        {0, 0x17, 0xAB, 0xAB},
        {1, 0x18, 0xFF, 0xC3},
        {1, 0x1B, 0xFF, 0x04},
        {2, 0x60, 0xFF, 0x03},
        {2, 0x64, 0xFE, 0x00},
        {2, 0x65, 0xFF, 0x01},
        {2, 0x66, 0x03, 0x01},
        {2, 0x67, 0xFF, 0x01},
        {2, 0x6B, 0xFF, 0x87},
        // on the other models those PC-G850 registers are not there at all
        {0, 0x60, 0x01, 0x78},
        {1, 0x67, 0x01, 0x78},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " port 0x" << std::hex << int{c.port});
        restart();
        use_model(m, c.model);
        out(c.port, c.written);
        EXPECT_EQ(in(c.port), c.read_back);
    }
    restart();
    use_model(m, 0);
    // Reading port 0x67 on this model could not show whether the latch changed, so the field
    // itself is checked.
    out(0x67, 0x01);
    EXPECT_EQ(m.ports.clock_half, 0) << "the PC-E200 has no clock latch";
    out(0x1C, 0x5A);
    EXPECT_EQ(m.ports.power_flag, 0x5A);
    m.ports.timer_flag = 1;
    EXPECT_EQ(in(0x14), 1);
    // The timer port does not store what is written: even 0xFF, which has bit 0 set, leaves the
    // flag at 0.
    out(0x14, 0xFF);
    EXPECT_EQ(m.ports.timer_flag, 0);
}

// A written 1 clears its cause and a written 0 leaves it alone: 0x07 with 0x05 written leaves
// 0x02. A handler that stored the value instead would leave 0x05.
TEST_F(ports_test, interrupt_requests_are_cleared_by_the_bits_written) {
    m.ports.irq_request = 0x07;
    out(0x16, 0x05);
    EXPECT_EQ(in(0x16), 0x02) << "key and timer causes cleared, ON kept";
    // Seeded with bits above the four causes. Writing 0x00 clears no cause, yet the result is
    // still cut to the low nibble, 0xF8 to 0x08.
    m.ports.irq_request = 0xF8;
    out(0x16, 0x00);
    EXPECT_EQ(m.ports.irq_request, 0x08) << "only the four cause bits are kept";

    m.ports.irq_request = 0;
    // A Z80 that accepts a maskable interrupt clears its enable flip-flops, so iff still being 3
    // after the write shows that only the request was recorded.
    m.cpu.iff = 3;
    out(0x11, 0x10);
    EXPECT_EQ(m.ports.irq_request, 0x01) << "bit 4 of a strobe write raises the key cause";
    EXPECT_EQ(m.cpu.iff, 3) << "without raising an interrupt";
    EXPECT_EQ(m.ports.strobe_last, 0x10);
}

// Strobe lines a program stops driving stay active for key_hold_cycles T-states; the CPU's
// cycles_left counts down through the slice, so moments are given as T-states since the start.
TEST_F(ports_test, strobe_lines_are_held_for_the_key_hold_time) {
    struct step {
        int at;        // T-states into the slice
        uint8_t port;  // 0x11 or 0x12 written, or 0x10 read
        uint8_t value; // written value, or the expected keyboard read
        // Expected strobe_active after the access; port 0x11 supplies the low byte and port 0x12
        // the bits from 8 up.
        uint16_t active;
    };
    struct sequence {
        const char* name;
        int model;
        std::vector<step> steps;
    };
    const sequence sequences[] = {
        {"a second write within the hold time keeps the first line; a late read drops it",
         0,
         {{0, 0x11, 0x01, 0x0001}, {300, 0x11, 0x02, 0x0003}, {800, 0x10, 0x02, 0x0002}}},
        {"a read within the hold time still sees both rows",
         0,
         {{0, 0x11, 0x01, 0x0001}, {300, 0x11, 0x02, 0x0003}, {700, 0x10, 0x03, 0x0003}}},
        {"after a long gap the previous value is held once more",
         0,
         {{0, 0x11, 0x01, 0x0001}, {1000, 0x11, 0x02, 0x0003}, {2000, 0x11, 0x04, 0x0006}}},
        {"the high lines replace the low ones in the last value",
         0,
         {{0, 0x11, 0x01, 0x0001}, {1000, 0x12, 0x03, 0x0301}, {2000, 0x10, 0x40, 0x0300}}},
        {"the hold time is the model's: 130 T-states on the PC-G850",
         2,
         {{0, 0x11, 0x01, 0x0001}, {100, 0x11, 0x02, 0x0003}, {231, 0x10, 0x02, 0x0002}}},
        {"a read exactly at the hold time has not lapsed",
         2,
         {{0, 0x11, 0x01, 0x0001}, {100, 0x11, 0x02, 0x0003}, {230, 0x10, 0x03, 0x0003}}},
    };
    for (const auto& s : sequences) {
        SCOPED_TRACE(s.name);
        restart();
        use_model(m, s.model);
        const int start = 100000;
        // Since cycles_left counts down, a larger mark is an earlier moment. This one lies 100000
        // T-states before the slice starts, so the first write of a sequence falls outside any
        // hold time.
        m.ports.strobe_mark = start + 100000;
        // row 0 answers 0x01, row 1 0x02, row 8 0x40
        m.ports.key_matrix[0] = 0x01;
        // Distinct bits per row let the value read tell which rows were selected.
        m.ports.key_matrix[1] = 0x02;
        m.ports.key_matrix[8] = 0x40;
        for (const auto& st : s.steps) {
            // A step at 300 runs with cycles_left at 99700.
            m.cpu.cycles_left = start - st.at;
            if (st.port == 0x10)
                EXPECT_EQ(in(0x10), st.value) << "read at " << st.at;
            else
                out(st.port, st.value);
            // Checked after reads too, because a read can itself drop lapsed lines, as the first
            // sequence does when 0x0003 becomes 0x0002.
            EXPECT_EQ(m.ports.strobe_active, st.active) << "after the access at " << st.at;
        }
    }
}

TEST_F(ports_test, the_keyboard_read_ors_the_selected_rows) {
    for (std::size_t row = 0; row < 10; ++row)
        m.ports.key_matrix[row] = static_cast<uint8_t>(1u << (row % 8));
    // The loop gave row 9 the same bit as row 1; a bit of its own makes its part in the result
    // visible.
    m.ports.key_matrix[9] = 0x80;
    // Both fields get the same value, so the selection is the same whether or not the hold time
    // has lapsed.
    m.ports.strobe_last = m.ports.strobe_active = 0x0205; // rows 0, 2 and 9
    EXPECT_EQ(in(0x10), 0x01 | 0x04 | 0x80);
    m.ports.strobe_last = m.ports.strobe_active = 0xFC00; // lines above row 9 select nothing
    EXPECT_EQ(in(0x10), 0x00);

    m.ports.shift_key = 1;
    m.ports.strobe_active = 0x0008;
    EXPECT_EQ(in(0x13), 1) << "SHIFT sits on strobe line 3";
    m.ports.strobe_active = 0x0004;
    EXPECT_EQ(in(0x13), 0);
}

// Bit 7 comes from on_key, whose other bits are ignored. Input bits 5 and 4 appear as bits 1 and
// 0, and input bit 2 passes only while xin_enable has bit 7 set. The last row sets just the bits
// that must not matter: 0x7F and 0xCB give 0.
TEST_F(ports_test, the_pin_port_shows_the_on_key_and_the_input_lines) {
    struct case_ {
        uint8_t on_key, xin_enable, pin_inputs, value;
    };
    const case_ cases[] = {
        {0x80, 0x00, 0x00, 0x80}, {0x00, 0x80, 0x04, 0x04},
        {0x00, 0x00, 0x04, 0x00}, // Xin high but not enabled
        {0x00, 0x00, 0x20, 0x02}, {0x00, 0x00, 0x10, 0x01},
        {0x80, 0x80, 0xFF, 0x87}, {0x7F, 0x00, 0xCB, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "inputs 0x" << std::hex << int{c.pin_inputs});
        m.ports.on_key = c.on_key;
        m.ports.xin_enable = c.xin_enable;
        m.ports.pin_inputs = c.pin_inputs;
        EXPECT_EQ(in(0x1F), c.value);
    }
}

// In mode 0 bits 0 and 1 of pin_outputs keep their places and bit 7 moves to bit 3, so 0x83
// becomes 0x0B. In mode 1 a direction of 0x0F leaves the upper four lines as outputs, and 0xFF
// becomes 0xF0.
TEST_F(ports_test, the_output_lines_follow_the_pin_mode) {
    use_model(m, 2);
    m.ports.pin_outputs = 0x83;
    EXPECT_EQ(pin_out_lines(m.ports), 0x0B) << "BUSY, Dout and Xout on bits 0, 1 and 3";
    m.ports.pin_outputs = 0x80;
    EXPECT_EQ(pin_out_lines(m.ports), 0x08);
    out(0x60, 0x01);
    out(0x61, 0x0F);
    out(0x62, 0xFF);
    EXPECT_EQ(pin_out_lines(m.ports), 0xF0) << "PIO: output levels of the lines not set as inputs";
    m.ports.pin_inputs = 0x3C;
    EXPECT_EQ(in(0x62), 0x30);
    // Modes 2 and 3 drive no line, even though output levels were written under mode 1.
    out(0x60, 0x02);
    EXPECT_EQ(pin_out_lines(m.ports), 0x00);
    out(0x60, 0x03);
    EXPECT_EQ(pin_out_lines(m.ports), 0x00);
}

// Three 16 KB banks, each byte holding its bank number plus a step that tells offsets apart.
class banking_test : public hw_test {
  protected:
    // The count must be 1 to 4. With none there is no bank to copy into the windows, and from the
    // fifth on bank * 0x40 wraps in a byte and repeats bank 0. The step stays below 0x40, so the
    // top two bits name the bank: offset 100 of bank 2 holds 0x80 + 39 = 0xA7.
    void give_banks(int count) {
        m.rom.rom_bank_count = count;
        m.rom.rom_bank_store.assign(static_cast<std::size_t>(count) * rom_bank_size, 0);
        for (int bank = 0; bank < count; ++bank)
            for (int offset = 0; offset < rom_bank_size; ++offset)
                m.rom.rom_bank_store[static_cast<std::size_t>(bank * rom_bank_size + offset)] =
                    static_cast<uint8_t>(bank * 0x40 + offset % 61);
        // Both windows begin with bank 0. The tests rely on this, because a write that leaves the
        // bank or the extension unchanged does not fill its window again.
        std::memcpy(&m.memory[0x8000], m.rom.rom_bank_store.data(), rom_bank_size);
        std::memcpy(&m.memory[0xC000], m.rom.rom_bank_store.data(), rom_bank_size);
    }
    // Compares the full 16 KB; the bank must lie inside the store.
    bool window_holds_bank(uint16_t window, int bank) {
        return std::memcmp(&m.memory[window],
                           &m.rom.rom_bank_store[static_cast<std::size_t>(bank) * rom_bank_size],
                           rom_bank_size) == 0;
    }
};

// The low four bits of port 0x19 choose the bank for 0xC000 and bits 4 to 6 the extension for
// 0x8000. The bank number is stored after wrapping, so 0x15 reads back as 0x12: extension 1 and 5
// mod 3.
TEST_F(banking_test, the_bank_number_wraps_and_the_extension_blanks_the_fixed_window) {
    give_banks(3);
    out(0x19, 0x05);
    EXPECT_EQ(m.rom.rom_bank, 2) << "5 mod 3";
    EXPECT_TRUE(window_holds_bank(0xC000, 2));
    EXPECT_TRUE(window_holds_bank(0x8000, 0));

    out(0x19, 0x15);
    EXPECT_TRUE(window_holds_bank(0xC000, 2));
    EXPECT_TRUE(window_filled(m, 0x8000, 0x2D));
    EXPECT_EQ(in(0x19), 0x12);

    out(0x19, 0x10);
    EXPECT_TRUE(window_holds_bank(0xC000, 0));
    EXPECT_TRUE(window_filled(m, 0x8000, 0x2D)) << "the same extension leaves the window alone";
    out(0x19, 0x71);
    EXPECT_EQ(in(0x19), 0x71);
    out(0x19, 0x01);
    EXPECT_TRUE(window_holds_bank(0x8000, 0)) << "extension 0 brings bank 0 back";
    EXPECT_TRUE(window_holds_bank(0xC000, 1));
}

TEST_F(banking_test, an_unchanged_bank_is_not_copied_again) {
    give_banks(3);
    out(0x19, 0x01);
    // A marker that the ROM image does not hold here. A fresh copy of bank 1 would put 0x40 in its
    // place.
    m.memory[0xC000] = 0xEE;
    out(0x19, 0x04); // 4 mod 3 is the bank already shown
    EXPECT_EQ(m.memory[0xC000], 0xEE);
}

// No banks are given, so the handler has to stop before wrapping: 5 modulo a count of zero has no
// result. The two markers show that neither window was written.
TEST_F(banking_test, without_banks_switching_does_nothing) {
    m.memory[0x8000] = 0x11;
    m.memory[0xC000] = 0x22;
    out(0x19, 0x35);
    EXPECT_EQ(m.rom.rom_bank, 0);
    EXPECT_EQ(m.rom.ex_bank, 0);
    EXPECT_EQ(m.memory[0x8000], 0x11);
    EXPECT_EQ(m.memory[0xC000], 0x22);
    // Called directly as well, so the function has to cope with an empty store without the port
    // handler in front of it.
    bank_show(m, 3);
    EXPECT_EQ(m.memory[0xC000], 0x22);
}

// Unlike port 0x19, port 0x69 does not wrap: with four banks, 7 stays 7 in the register and fills
// the window with 0xFF.
TEST_F(banking_test, the_g850_bank_port_shows_missing_banks_as_ff) {
    use_model(m, 2);
    give_banks(4);
    out(0x69, 3);
    EXPECT_TRUE(window_holds_bank(0xC000, 3));
    out(0x69, 7);
    EXPECT_TRUE(window_filled(m, 0xC000, 0xFF));
    EXPECT_EQ(in(0x69), 7);
    EXPECT_EQ(in(0x19), 0x07) << "the common bank port reads the same register";
    m.memory[0xC000] = 0x12;
    out(0x69, 7);
    EXPECT_EQ(m.memory[0xC000], 0x12) << "the same bank again is not shown again";
    out(0x69, 0);
    EXPECT_TRUE(window_holds_bank(0xC000, 0));
}

// The wrap uses the claimed count, so 8 mod 9 stays 8, and that bank would start at byte 131072 of
// a 32768-byte store. The copy therefore has to be checked against the store's real size, while
// bank 1 still shows normally.
TEST_F(banking_test, a_count_beyond_the_store_never_reads_past_it) {
    give_banks(2);
    m.rom.rom_bank_count = 9; // more banks claimed than stored
    out(0x19, 0x08);
    EXPECT_TRUE(window_filled(m, 0xC000, 0xFF));
    out(0x19, 0x01);
    EXPECT_TRUE(window_holds_bank(0xC000, 1));
}

// The power-on values reach the registers through the port handlers, whatever they held.
TEST_F(ports_test, power_on_values_go_through_the_handlers) {
    struct case_ {
        int model;
        uint8_t stored_contrast, contrast; // RAM 779Ch before, and the PC-G850 controller after
    };
    // On model 2 the stored contrast bytes 7 and 31 are kept, while 5 and 32 are replaced by 15.
    const case_ cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 5, 15}, {2, 32, 15}, {2, 7, 7}, {2, 31, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "model " << c.model << ", contrast byte " << int{c.stored_contrast});
        restart();
        use_model(m, c.model);
        // Registers are loaded with values that differ from most of the expected ones, so a
        // register that power_on_ports skips shows up below.
        m.ports.strobe_last = m.ports.strobe_active = 0x0155;
        m.ports.timer_flag = 1;
        m.ports.xin_enable = 0x80;
        m.ports.irq_request = 0x0F;
        m.ports.pin_outputs = 0xC3;
        m.ports.latch_1b = 0x04;
        m.ports.pin_mode = 2;
        m.ports.pio_out = 0x55;
        m.ports.clock_half = 1;
        m.ports.latch_64 = 1;
        m.lcd.lcd_start_page = 3;
        m.lcd.lcd_start_line = 9;
        m.lcd.lcd_reverse = m.lcd.lcd_all_on = m.lcd.lcd_boost = m.lcd.lcd_display_off = 1;
        m.memory[0x779C] = c.stored_contrast;
        m.memory[0x790D] = 2;
        power_on_ports(m);

        EXPECT_EQ(m.ports.strobe_last, 0);
        EXPECT_EQ(m.ports.timer_flag, 0);
        EXPECT_EQ(m.ports.xin_enable, 0) << "0x01 has no bit the register keeps";
        EXPECT_EQ(m.ports.irq_request, 0);
        EXPECT_EQ(m.ports.irq_mask, 0x0F);
        EXPECT_EQ(m.ports.pin_outputs, 0);
        EXPECT_EQ(m.ports.latch_1b, 0);
        EXPECT_EQ(m.ports.power_flag, 1);
        EXPECT_EQ(m.cpu.im, 1);
        // The two LCD start registers behave in opposite ways: the page keeps its preset 3 on
        // model 2 and is cleared elsewhere, while the line is cleared on model 2 and keeps its
        // preset 9 elsewhere.
        EXPECT_EQ(m.lcd.lcd_start_page, c.model == 2 ? 3 : 0);
        const bool g850 = c.model == 2;
        EXPECT_EQ(m.lcd.lcd_start_line, g850 ? 0 : 9);
        if (g850) {
            EXPECT_EQ(m.lcd.lcd_contrast, c.contrast);
            EXPECT_EQ(m.memory[0x779C], c.contrast) << "the clamped value is kept in RAM";
            // The OR is zero only if every flag in it is zero.
            EXPECT_EQ(m.lcd.lcd_blank | m.lcd.lcd_reverse | m.lcd.lcd_all_on | m.lcd.lcd_boost |
                          m.lcd.lcd_display_off,
                      0);
            EXPECT_EQ(m.ports.pin_mode, 0);
            EXPECT_EQ(m.ports.pio_dir, 0xFF);
            EXPECT_EQ(m.ports.pio_out, 0);
            EXPECT_EQ(m.ports.latch_64, 0);
            EXPECT_EQ(m.ports.latch_65, 1);
            EXPECT_EQ(m.ports.latch_66, 1);
            EXPECT_EQ(m.ports.clock_half, 0);
            EXPECT_EQ(m.ports.latch_6b, 0x04);
        } else {
            // The presets 2 and 1 must survive here, as nothing may reach these fields on models 0
            // and 1.
            EXPECT_EQ(m.ports.pin_mode, 2) << "no PC-G850 registers on this model";
            EXPECT_EQ(m.ports.clock_half, 1);
        }
    }
}

} // namespace
} // namespace vexo::test
