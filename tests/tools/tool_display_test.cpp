// The machine's display around the system menu and the message box: the tools show on a display
// that is on, at the middle contrast and in normal polarity, and when they close the picture and
// every setting of the LCD controllers come back as the program left them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "base/model.h"
#include "frontends/sdl/input.h"
#include "machine/lcd_text.h"
#include "frontends/sdl/palette.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "iocs/console.h"
#include "support/drive.h"
#include "tools/menu.h"
#include "tools_fixture.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

class ToolDisplay : public ToolsFixture {
  protected:
    // A picture, and the display blanked, switched off, all dots on, reversed, boosted, at an
    // odd contrast and start line, with the address registers left somewhere: the same command
    // bytes through the model's own controller, which takes what it knows of them.
    void program_display() {
        for (std::size_t i = 0; i < m.lcd.lcd_vram.size(); ++i)
            m.lcd.lcd_vram[i] = static_cast<uint8_t>(i * 7 + 3);
        const int model = m.config.model->index;
        const uint8_t command = model == model_e200 ? 0x58 : model == model_g815 ? 0x50 : 0x40;
        const uint8_t data = model == model_e200 ? 0x5A : model == model_g815 ? 0x52 : 0x41;
        for (const uint8_t byte : {0x9B, 0xA8, 0xA5, 0xA7, 0xAE, 0x24, 0x4B, 0xC8, 0xB2, 0x05, 0x13})
            port_out(m, command, byte);
        port_out(m, data, 0x5A);
        if (model != model_g850) m.lcd.lcd_contrast = 27; // set by the configuration on these
        console_top_page(m) = 3;
        before_ = m.lcd;
        top_ = console_top_page(m);
    }
    // The text on the screen as it is seen, and the display on, in normal polarity, at the
    // middle contrast.
    void expect_readable(const std::string& text) {
        const std::vector<std::string> rows = lcd_screen_rows(m);
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.starts_with(text);
        })) << testing::PrintToString(rows);
        EXPECT_EQ(m.lcd.lcd_display_off, 0);
        EXPECT_EQ(m.lcd.lcd_blank, 0);
        EXPECT_EQ(m.lcd.lcd_all_on, 0);
        EXPECT_EQ(m.lcd.lcd_reverse, 0);
        EXPECT_EQ(contrast_level(m.lcd), 15);
    }
    void expect_display_back() {
        EXPECT_TRUE(m.lcd == before_) << "the picture and every controller setting come back";
        EXPECT_EQ(m.lcd.lcd_vram, before_.lcd_vram);
        EXPECT_EQ(console_top_page(m), top_);
    }

    lcd_state before_;
    uint8_t top_ = 0;
};

TEST_F(ToolDisplay, MenuAndMessageShowOnTheDisplayTheProgramTurnedOffAndGiveItBack) {
    for (const int model : {model_e200, model_g815, model_g850}) {
        SCOPED_TRACE(model);
        use_model(model);

        reset_keys();
        program_display();
        if (model == model_g850) {
            EXPECT_EQ(m.lcd.lcd_display_off, 1);
            EXPECT_EQ(m.lcd.lcd_reverse, 1);
            EXPECT_EQ(contrast_level(m.lcd), 0) << "the program's display shows nothing";
        }
        type("{menu}");
        poll_input(m);
        poll_input(m);
        ASSERT_TRUE(system_menu_is_open(m));
        expect_readable("      *** MENU ***");
        type("s");
        frames_until(m, [&] { return system_menu_step(m) && input.script.empty(); });
        expect_readable("MODE:STOP");
        type("{off}");
        open_tools(m);
        expect_display_back();

        reset_keys();
        program_display();
        show_message(m, "!", "CANNOT OPEN %s", "ROM");
        frames_until(m, [&] {
            message_step(m);
            return m.tools.messages.front().phase == message_box_state::phase::showing;
        });
        expect_readable("!CANNOT OPEN ROM");
        type("b");
        messages(m);
        expect_display_back();
    }
}

} // namespace
} // namespace vexo
