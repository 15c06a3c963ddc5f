// Two machines shown by one front-end: each draw, caption and text read shows the machine it was
// handed, and each key typed reaches only the machine it was typed into. The program's machine
// is touched by neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "frontends/sdl/caption.h"
#include "frontends/sdl/input.h"
#include "machine/lcd_text.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/sdl_video.h"
#include "host_fixture.h"
#include "base/keys.h"
#include "iocs/console.h"
#include "support/drive.h"
#include "frontends/sdl/program.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

// Every pixel of the dot at (dot column, screen line) of the LCD has this value.
bool dot_is(int x, int line, uint32_t pixel) {
    const int z = video.layout.zoom;
    const int x0 = video.layout.lcd_rect.x + z * x, y0 = video.layout.lcd_rect.y + z * line;
    for (int y = 0; y < z; ++y)
        for (int i = 0; i < z; ++i)
            if (test::read_pixel(x0 + i, y0 + y) != pixel) return false;
    return true;
}

// What a key can leave behind in a machine.
struct key_marks {
    std::array<uint8_t, 10> key_matrix{};
    uint8_t on_key = 0, shift_key = 0, pin_inputs = 0;
    bool reset_request = false;
    int trace_on = 0;
    bool operator==(const key_marks&) const = default;
};

key_marks marks_of(const machine& m) {
    key_marks k;
    std::copy_n(m.ports.key_matrix.begin(), k.key_matrix.size(), k.key_matrix.begin());
    k.on_key = m.ports.on_key;
    k.shift_key = m.ports.shift_key;
    k.pin_inputs = m.ports.pin_inputs;
    k.reset_request = m.boot.reset_request;
    k.trace_on = m.cpu.trace_on;
    return k;
}

class TwoMachines : public testing::Test {
  protected:
    void SetUp() override {
        test::open_window(a, model_g850);
        b.lcd.lcd_contrast = 15;
        program_before = marks_of(program_machine);
        program_vram = program_machine.lcd.lcd_vram;
    }
    void TearDown() override {
        EXPECT_EQ(marks_of(program_machine), program_before) << "the program's machine took a key";
        EXPECT_EQ(program_machine.lcd.lcd_vram, program_vram) << "the program's machine was drawn on";
        reset_front_end();
    }

    std::unique_ptr<machine> own_a = test::new_machine(), own_b = test::new_machine();
    machine& a = *own_a;
    machine& b = *own_b;
    key_marks program_before;
    decltype(lcd_state::lcd_vram) program_vram{};
};

TEST_F(TwoMachines, EachDrawShowsTheScreenOfTheMachineHandedIn) {
    a.lcd.lcd_vram[0] = 0x01;       // dot (0, 0)
    b.lcd.lcd_vram[145 + 7] = 0x80; // dot (7, 15)
    struct case_ {
        const char* name;
        machine* shown;
        bool a_dot, b_dot;
    };
    const case_ cases[] = {{"a", &a, true, false},
                           {"b", &b, false, true},
                           {"a again", &a, true, false},
                           {"b again", &b, false, true}};
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        lcd_refresh(*c.shown);
        EXPECT_TRUE(dot_is(0, 0, c.a_dot ? test::on_pixel() : test::off_pixel()));
        EXPECT_TRUE(dot_is(7, 15, c.b_dot ? test::on_pixel() : test::off_pixel()));
    }
    EXPECT_EQ(a.lcd.lcd_vram[145 + 7], 0) << "drawing reads a machine and leaves it as it was";
    EXPECT_EQ(b.lcd.lcd_vram[0], 0);
}

TEST_F(TwoMachines, EachCaptionAndTextIsTheMachinesOwn) {
    console_print_at(a, 0, 0, "ALPHA");
    console_print_at(b, 0, 1, "BRAVO");
    b.lcd.lcd_vram[2 * 145 + 144] = 0x01; // STAT
    EXPECT_EQ(lcd_text(a), "ALPHA\n\n\n\n\n\n\n");
    EXPECT_EQ(lcd_text(b), "\nBRAVO\n\n\n\n\nSTAT\n");

    b.sio.sio_mode = 2;
    b.sio.sio_out_path = "/tmp/b.txt";
    lcd_refresh(a);
    EXPECT_EQ(caption.text, "vexo - PC-G850");
    lcd_refresh(b);
    EXPECT_EQ(caption.text, "vexo - PC-G850 - OUT:0bytes /tmp/b.txt");
    lcd_refresh(a);
    EXPECT_EQ(caption.text, "vexo - PC-G850");
}

// The model is each machine's own: a PC-G850 and a PC-E200 side by side write and read back text
// in their own cells, rows and status symbols.
TEST_F(TwoMachines, EachTextIsReadInTheMachinesOwnModel) {
    select_model(b.config, model_e200);
    console_printf(a, "ALPHA\nTWO\nTHREE\nFOUR\nFIVE");
    console_printf(b, "BRAVO\nTWO\nTHREE\nFOUR\nFIVE");
    const machine_model& e200 = machine_model_get(model_e200);
    b.lcd.lcd_vram[static_cast<std::size_t>(e200.symbol_row[17] * e200.vram_stride + lcd_width_of(e200))] |=
        e200.symbol_mask[17];
    EXPECT_EQ(lcd_text(a), "ALPHA\nTWO\nTHREE\nFOUR\nFIVE\n\n\n");
    EXPECT_EQ(lcd_text(b), "TWO\nTHREE\nFOUR\nFIVE\nE\n") << "four rows: the first line scrolled away";
}

TEST_F(TwoMachines, AKeyReachesOnlyTheMachineItIsTypedInto) {
    struct case_ {
        const char* name;
        int code;
    };
    const case_ cases[] = {
        {"matrix key", key_a},     {"ON", key_on},       {"shift", key_shift}, {"reset", key_reset},
        {"11-pin line", key_pin1}, {"trace", key_trace},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        a = machine{};
        machine_init(a);
        b = machine{};
        machine_init(b);
        key_press(a, c.code);
        if (c.code == key_trace) key_release(a, c.code); // the trace switch acts on release
        EXPECT_NE(marks_of(a), key_marks{});
        EXPECT_EQ(marks_of(b), key_marks{});
        key_press(b, c.code);
        key_release(b, c.code);
        EXPECT_NE(marks_of(a), key_marks{}) << "a key let go in b is still down in a";
    }
}

TEST_F(TwoMachines, PolledEventsGoIntoTheMachinePolled) {
    input.script = {{scripted_event::press, key_a}, {scripted_event::press, key_s}};
    EXPECT_EQ(poll_input(a), 1);
    EXPECT_EQ(poll_input(b), 1);
    key_marks only_a, only_b;
    only_a.key_matrix[(key_a - 1) / 8] = static_cast<uint8_t>(1 << ((key_a - 1) % 8));
    only_b.key_matrix[(key_s - 1) / 8] = static_cast<uint8_t>(1 << ((key_s - 1) % 8));
    EXPECT_EQ(marks_of(a), only_a);
    EXPECT_EQ(marks_of(b), only_b);
}

} // namespace
} // namespace vexo
