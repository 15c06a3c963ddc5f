// The system menu and the message box: what they open and that the machine's display comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "config/settings.h"
#include "cpu/z80.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/palette.h"
#include "base/keys.h"
#include "hw/lcd.h"
#include "hw/sio.h"
#include "iocs/console.h"
#include "support/drive.h"
#include "tools/menu.h"
#include "tools/tool_input.h"
#include "tools_fixture.h"
#include "frontends/sdl/program.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

class SystemMenu : public ToolsFixture {
  protected:
    // A picture and LCD settings of the emulated machine, to be found again after the menu.
    void machine_display() { machine_display(m); }
    void machine_display(machine& m) {
        for (std::size_t i = 0; i < m.lcd.lcd_vram.size(); ++i)
            m.lcd.lcd_vram[i] = static_cast<uint8_t>(i * 7);
        m.lcd.lcd_contrast = 22;
        m.lcd.lcd_start_line = 17;
        m.lcd.lcd_start_page = 3;
        console_top_page(m) = 4;
        settings.machine.lcd_scales = 5;
        saved_ = m.lcd;
    }
    void expect_display_back() { expect_display_back(m); }
    void expect_display_back(machine& m) {
        EXPECT_EQ(m.lcd.lcd_vram, saved_.lcd_vram);
        EXPECT_EQ(m.lcd.lcd_contrast, 22);
        EXPECT_EQ(m.lcd.lcd_start_line, 17);
        EXPECT_EQ(m.lcd.lcd_start_page, 3);
        EXPECT_EQ(console_top_page(m), 4);
        EXPECT_EQ(settings.machine.lcd_scales, 5);
        EXPECT_FALSE(m.lcd.tool_screen);
        EXPECT_EQ(shading_scales(m.lcd), 5);
    }
    // The menu key pressed and let go, as the input side sees it, then the keys for the menu.
    void open_menu(const std::string& keys) {
        type("{menu}" + keys);
        poll_input(m);
        poll_input(m);
        EXPECT_TRUE(system_menu_is_open(m)) << "the menu key's release opens it";
        open_tools(m);
        EXPECT_FALSE(system_menu_is_open(m));
    }
    lcd_state saved_;
};

TEST_F(SystemMenu, KeysThatCloseItAndTheDisplayComesBack) {
    struct test_case {
        const char* keys;
        std::size_t left; // events still queued after it closed
    } cases[] = {
        {"{off}", 1}, {"{basic}", 1}, {"{text}", 1},
        {"{cls}", 0}, {"{on}", 0},    {"x{+shift}s{-shift}{cls}", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        reset_keys();
        machine_display();
        open_menu(c.keys);
        EXPECT_EQ(input.script.size(), c.left);
        expect_display_back();
    }
}

TEST_F(SystemMenu, DrawsWithTheMenusOwnContrastAndShading) {
    const auto owned = own_machine();
    machine& m = *owned;
    machine_display(m);
    menu_enter(m);
    EXPECT_EQ(m.lcd.lcd_contrast, 15);
    EXPECT_TRUE(m.lcd.tool_screen);
    EXPECT_EQ(shading_scales(m.lcd), 2);
    EXPECT_EQ(settings.machine.lcd_scales, 5) << "the configured shading is left alone";
    tool_clear(m);
    menu_leave(m);
    expect_display_back(m);
}

TEST_F(SystemMenu, SioAndFileScreensCloseTheMenuWithThem) {
    m.sio.sio_in_path = "in.bin";
    m.sio.sio_out_path = "out.bin";
    machine_display();
    open_menu("sss{off}");
    EXPECT_EQ(m.sio.sio_mode, 2) << "two switches on the SIO screen";
    expect_display_back();

    reset_keys();
    m.memory[0x300] = 0xAB;
    open_menu("fw300{return}300{return}one.hex{return}{cls}");
    EXPECT_TRUE(input.script.empty());
    expect_display_back();
    uint16_t lowest = 0;
    m.memory = {};
    EXPECT_EQ(load_program(m, &lowest, "one.hex"), 1);
    EXPECT_EQ(m.memory[0x300], 0xAB);
}

TEST_F(SystemMenu, MessageMarkBlinksHalfASecondOnAndOff) {
    const auto owned = own_machine();
    machine& m = *owned;
    tool_clear(m);
    int frame = 0;
    std::string shown;
    for (int i = 0; i < 120; ++i) {
        message_blink_step(m, "!", &frame);
        shown += screen(m)[0].empty() ? '.' : screen(m)[0][0];
    }
    // 29 frames with the mark, 31 without.
    const std::string second = std::string(29, '!') + std::string(31, '.');
    EXPECT_EQ(shown, second + second);
}

TEST_F(SystemMenu, MessageWaitsForAFreshKeyAndRestoresTheDisplay) {
    machine_display();
    key_press(m, tool_key::a); // still down from before the message
    type("{wait 3}{-a}{wait 10}{menu}{wait 5}{b}{x}");
    show_message(m, "!", "CANNOT OPEN %s", "rom");
    messages(m);
    EXPECT_EQ(input.script.size(), 2u) << "b ended it, and its release was waited for";
    expect_display_back();
    EXPECT_FALSE(system_menu_is_open(m)) << "no menu over the message box";
}

} // namespace
} // namespace vexo
