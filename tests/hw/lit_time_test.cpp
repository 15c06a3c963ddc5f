// How long each LCD dot is lit within a frame: the controllers' writes note their moments, and
// the frame's end turns them into every dot's share of the frame.
#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "config/config.h"
#include "hw_test.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "z80_program.h"

namespace vexo::test {
namespace {

constexpr int e200_stride = 121;
constexpr int g850_stride = 145;
// Four T-states to a step of the share: a dot lit for t T-states shares t / 4 of the frame.
constexpr int32_t frame_length = 4 * lcd_share_full;

class lit_time_test : public hw_test {
  protected:
    void SetUp() override {
        hw_test::SetUp();
        start(model_g850);
    }
    void start(int model) {
        restart();
        use_model(m, model);
        m.lcd.lit.mark = m.cpu.cycles_left; // a frame begins here
    }
    // The CPU at t T-states into the frame.
    void at(int32_t t) { m.cpu.cycles_left = m.lcd.lit.mark - t; }
    void end_frame(int32_t length = frame_length) {
        at(length);
        lcd_frame_end(m.lcd, m.cpu.cycles_left);
    }
    // The PC-G850's byte at page and column written at t.
    void write_at(int32_t t, int page, int column, uint8_t value) {
        at(t);
        out(0x40, static_cast<uint8_t>(0xB0 | page));
        out(0x40, static_cast<uint8_t>(column & 0x0F));
        out(0x40, static_cast<uint8_t>(0x10 | column >> 4));
        out(0x41, value);
    }
    std::array<int, 8> shares(int index) const {
        std::array<int, 8> out{};
        for (int bit = 0; bit < 8; ++bit)
            out[static_cast<std::size_t>(bit)] = m.lcd.lit.share[static_cast<std::size_t>(index * 8 + bit)];
        return out;
    }
};

TEST_F(lit_time_test, a_dot_shares_the_frame_by_the_time_it_was_lit) {
    struct write {
        int32_t t;
        uint8_t value;
    };
    struct case_ {
        const char* name;
        uint8_t before; // the byte through the frame before
        std::vector<write> writes;
        int32_t length;
        std::array<int, 8> shares; // bits 0..7
    };
    const case_ cases[] = {
        {"lit from the start", 0x00, {{0, 0x81}}, frame_length, {255, 0, 0, 0, 0, 0, 0, 255}},
        {"lit for the last quarter", 0x00, {{764, 0x01}}, frame_length, {64, 0, 0, 0, 0, 0, 0, 0}},
        {"on and off twice: the times add",
         0x00,
         {{100, 0x01}, {300, 0x00}, {600, 0x01}, {700, 0x00}},
         frame_length,
         {75, 0, 0, 0, 0, 0, 0, 0}},
        {"off a while and back: the frame ends as it began",
         0x01,
         {{400, 0x00}, {800, 0x01}},
         frame_length,
         {155, 0, 0, 0, 0, 0, 0, 0}},
        {"the same value again changes nothing",
         0x00,
         {{200, 0x01}, {500, 0x01}, {900, 0x01}},
         frame_length,
         {205, 0, 0, 0, 0, 0, 0, 0}},
        {"each dot its own moments",
         0x00,
         {{0, 0x01}, {400, 0x03}, {800, 0x02}},
         frame_length,
         {200, 155, 0, 0, 0, 0, 0, 0}},
        {"lit at the frame's last moment",
         0x00,
         {{frame_length - 1, 0x01}},
         frame_length,
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a frame of no length: as the byte stands",
         0x0F,
         {{0, 0xF0}, {0, 0x33}},
         0,
         {255, 255, 0, 0, 255, 255, 0, 0}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        start(model_g850);
        write_at(0, 2, 5, c.before);
        end_frame();
        for (const write& w : c.writes) write_at(w.t, 2, 5, w.value);
        end_frame(c.length);
        EXPECT_EQ(shares(2 * g850_stride + 5), c.shares);
        EXPECT_EQ(shares(2 * g850_stride + 6), (std::array<int, 8>{})) << "the next byte was not written";
    }
}

// The frame that ends with a dot just lit is followed by one that has it lit throughout, with
// no write in it; the frame after a write shows the byte steady again.
TEST_F(lit_time_test, a_dot_lit_at_the_frames_end_stays_lit_through_the_next) {
    write_at(frame_length - 4, 0, 0, 0x01);
    end_frame();
    EXPECT_EQ(shares(0)[0], 1);
    write_at(512, 0, 1, 0x01); // another byte changes in the next frame
    end_frame();
    EXPECT_EQ(shares(0)[0], 255);
    EXPECT_EQ(shares(1)[0], 127);
    end_frame();
    EXPECT_EQ(shares(0)[0], 255);
    EXPECT_EQ(shares(1)[0], 255) << "lit all through the frame after";
    write_at(0, 0, 0, 0x00);
    end_frame();
    EXPECT_EQ(shares(0)[0], 0);
}

// A new start page moves the picture on the screen at the moment it is set: each row shows the
// dot for its part of the frame.
TEST_F(lit_time_test, a_new_start_page_moves_the_lit_time_with_the_picture) {
    start(model_e200);
    at(0);
    out(0x58, 0x40);
    out(0x58, 0x81);
    out(0x5A, 0x01); // column 0, page 1: row 1
    at(512);
    out(0x58, 0xC8); // start page 1: page 1 is row 0
    end_frame();
    EXPECT_EQ(shares(e200_stride)[0], 128) << "row 1 until the change";
    EXPECT_EQ(shares(0)[0], 127) << "row 0 after it";
}

// A byte stored straight into lcd_vram, at no moment the record knows (the status symbols the
// tools light), is taken as it stands at the frame's end, for the whole frame.
TEST_F(lit_time_test, bytes_drawn_straight_into_memory_show_as_they_stand) {
    write_at(512, 1, 0, 0x01);
    m.lcd.lcd_vram[g850_stride] = 0x00; // put out again, after the write
    m.lcd.lcd_vram[g850_stride + 1] = 0x3C;
    lcd_light_symbol(m.lcd, *m.config.model, symbol_caps, true);
    end_frame();
    EXPECT_EQ(shares(g850_stride), (std::array<int, 8>{}));
    EXPECT_EQ(shares(g850_stride + 1), (std::array<int, 8>{0, 0, 255, 255, 255, 255, 0, 0}));
    const machine_model& model = *m.config.model;
    const int status = model.symbol_row[symbol_caps] * g850_stride + lcd_width_of(model);
    const auto caps = static_cast<std::size_t>(std::countr_zero(model.symbol_mask[symbol_caps]));
    EXPECT_EQ(shares(status)[caps], 255);
    write_at(0, 1, 1, 0x3C);
    end_frame();
    EXPECT_EQ(shares(g850_stride + 1), (std::array<int, 8>{0, 0, 255, 255, 255, 255, 0, 0}))
        << "a write of what the byte already holds changes nothing";
}

// A native routine draws as it goes: BFD0 enters byte k of its copy 170 k T-states after its
// call, BFEE its character k 1800 k T-states after, each lit from its own moment on.
TEST_F(lit_time_test, a_native_routine_enters_each_byte_at_its_moment) {
    constexpr int32_t length = 7200, call = 100;
    for (int k = 0; k < 4; ++k) m.memory[0x7000 + k] = 0x01;
    at(call);
    m.cpu.B = 4;
    m.cpu.set_hl(0x7000);
    m.cpu.set_de(0x0000); // row 0, column 0
    EXPECT_EQ(iocs_dispatch(m, &m.cpu, 0xBFD0), 170 * 4 + 100);
    EXPECT_EQ(m.lcd.lit.routine_offset, 0) << "the next write is the CPU's again";
    // 'H' from row 1, column 0, three times: the bottom dot of its first column.
    const uint8_t column = console_font['H' * 7];
    ASSERT_NE(column, 0);
    const int bit = std::countr_zero(column);
    m.cpu.A = 'H';
    m.cpu.B = 3;
    m.cpu.set_de(0x0100);
    EXPECT_EQ(iocs_dispatch(m, &m.cpu, 0xBFEE), 1800 * 3 + 100);
    end_frame(length);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(shares(k)[0], 255.0 * (length - call - 170 * k) / length, 0.5) << "dot column " << k;
        EXPECT_EQ(shares(k)[1], 0);
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(shares(g850_stride + 6 * k)[static_cast<std::size_t>(bit)],
                    255.0 * (length - call - 1800 * k) / length, 0.5)
            << "character " << k;
}

// Two-level shading shows the picture as it stands: the record is not kept, and the writes and
// the frame's end leave it as it was. Only the fading shading keeps it.
TEST_F(lit_time_test, two_level_shading_keeps_no_record) {
    for (const int scales : {2, 0, 8}) {
        settings_state s;
        s.machine.lcd_scales = scales;
        configure_machine(m, s);
        EXPECT_EQ(m.lcd.lit.recording, scales != 2) << "lcd_scales " << scales;
    }
    m.lcd.lit.recording = false;
    const lcd_lit_time before = m.lcd.lit;
    write_at(100, 0, 0, 0xFF);
    m.memory[0x7000] = 0x0F;
    m.cpu.B = 1;
    m.cpu.set_hl(0x7000);
    m.cpu.set_de(0x0001);
    iocs_dispatch(m, &m.cpu, 0xBFD0);
    end_frame();
    EXPECT_EQ(m.lcd.lcd_vram[0], 0xFF) << "drawn all the same";
    EXPECT_EQ(m.lcd.lcd_vram[6], 0x0F);
    EXPECT_TRUE(m.lcd.lit.seen == before.seen && m.lcd.lit.lit == before.lit &&
                m.lcd.lit.share == before.share && m.lcd.lit.changed_count == 0 &&
                m.lcd.lit.partial_count == 0);
}

// The moments are read off the CPU's slice through its frames: a dot lit from a quarter into one
// frame to three quarters into the next shares three quarters of each.
TEST_F(lit_time_test, moments_follow_the_cpu_from_frame_to_frame) {
    z80_program p(0x0100);
    // T-states from the start to the first data write: 4 + 3 * 18 + 10 + 26 * 1440 - 5 + 7 = 37510;
    // to the second, 37510 + 11 + 10 + 26 * 8651 - 5 + 3 * 18 + 7 = 262513.
    auto wait = [&](uint16_t turns, const std::string& name) {
        p.emit({0x01, static_cast<uint8_t>(turns), static_cast<uint8_t>(turns >> 8)}) // LD BC,turns
            .label(name)
            .emit({0x0B,           //           DEC BC
                   0x78,           //           LD A,B
                   0xB1})          //           OR C
            .relative(0x20, name); //  JR NZ,name
    };
    auto home = [&] { p.out(0x40, 0xB0).out(0x40, 0x00).out(0x40, 0x10); }; // page 0, column 0
    p.emit({0xF3});                                                         // DI
    home();
    wait(1440, "first");
    p.out(0x41, 0x01); // the top dot on
    wait(8651, "second");
    home();
    p.out(0x41, 0x00); // and off
    p.emit({0x76});    // HALT
    const std::vector<uint8_t> code = p.link();
    std::copy(code.begin(), code.end(), m.memory.begin() + 0x0100);
    m.cpu.PC = 0x0100;
    m.cpu.SP = 0x7F00;
    m.ports.power_flag = 1; // a halt, not the machine switching off
    frame_begin_run(m, false);

    const double frame = 150000; // the PC-G850's 9 MHz at 60 frames a second
    const int expected[] = {static_cast<int>(255 * (frame - 37510) / frame + 0.5),
                            static_cast<int>(255 * (262513 - frame) / frame + 0.5), 0, 0};
    for (int f = 0; f < 4; ++f) {
        machine_frame(m, frame_input{});
        EXPECT_NEAR(shares(0)[0], expected[f], 1) << "frame " << f; // frames end up to an instruction late
    }
}

} // namespace
} // namespace vexo::test
