// Pictures of each model's window for a person to look at. Runs only when VEXO_SCREENSHOT_DIR
// names a directory and a display is there (tests/frontends/sdl/screenshots.sh starts one under Xvfb).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "machine/frame.h"
#include "config/settings.h"
#include "frontends/sdl/glyphs.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/soft_keys.h"
#include "frontends/sdl/video.h"
#include "host_fixture.h"
#include "hw/lcd.h"
#include "frontends/sdl/program.h"

#include <SDL_syswm.h> // last: the X11 headers behind it define macros such as None

namespace vexo {
namespace {

// Text in the 5 x 7 font, one character per cell, as the console would leave it in lcd_vram.
void put_text(lcd_state& lcd, int text_row, int column, const char* text) {
    const screen_layout& l = video.layout;
    for (int i = 0; text[i] != '\0' && column + i < l.text_columns; ++i) {
        const glyph& g = text_glyph(text[i]);
        for (int x = 0; x < std::min(l.cell_width, 5); ++x) {
            uint8_t byte = 0;
            for (int y = 0; y < std::min(l.cell_height, 7); ++y)
                if (g.bits[y] & (0x80 >> x)) byte |= uint8_t(1 << y);
            lcd.lcd_vram[text_row * l.vram_stride + (column + i) * l.cell_width + x] = byte;
        }
    }
}

void light_symbols(lcd_state& lcd, std::initializer_list<int> symbols) {
    const screen_layout& l = video.layout;
    for (int s : symbols) lcd.lcd_vram[l.symbol_row[s] * l.vram_stride + l.lcd_width] |= l.symbol_mask[s];
}

// A sine curve over the lower text rows, its phase moving with the frame.
void draw_wave(lcd_state& lcd, int first_row, int rows, double phase) {
    const screen_layout& l = video.layout;
    for (int r = first_row; r < first_row + rows; ++r)
        for (int x = 0; x < l.lcd_width; ++x) lcd.lcd_vram[r * l.vram_stride + x] = 0;
    const int height = rows * 8;
    for (int x = 0; x < l.lcd_width; ++x) {
        const int y = int((std::sin(x / 9.0 + phase) + 1) * (height - 1) / 2);
        lcd.lcd_vram[(first_row + y / 8) * l.vram_stride + x] |= uint8_t(1 << (y % 8));
    }
}

TEST(Showcase, ScreenshotsOfEveryModel) {
    const char* dir = std::getenv("VEXO_SCREENSHOT_DIR");
    if (dir == nullptr || std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no VEXO_SCREENSHOT_DIR or display";
    SDL_Quit();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const char* names[] = {"e200", "g815", "g850"};
    const auto m = test::new_machine();
    for (int model : {model_e200, model_g815, model_g850})
        for (int zoom : {1, 2, 3})
            for (int afterglow : {0, 1}) {
                SDL_Quit(); // a new window each time, placed for its own size
                test::open_window(*m, model, zoom, true);
                const bool g850 = model == model_g850;
                put_text(m->lcd, 0, 0,
                         g850                  ? "PC-G850  vexo"
                         : model == model_g815 ? "PC-G815  vexo"
                                               : "PC-E200  vexo");
                put_text(m->lcd, 1, 0, "10 PRINT \"HELLO\"");
                put_text(m->lcd, 2, 0, g850 ? "20 GOTO 10  ABC xyz 0123" : "RUN");
                light_symbols(m->lcd, {0, 5, 7, 13, 16});
                settings.machine.lcd_scales = afterglow ? 0 : 2;
                palette_rebuild(m->lcd);
                const int wave_row = g850 ? 3 : 3, wave_rows = g850 ? 3 : 1;
                for (int frame = 0; frame < 12; ++frame) {
                    draw_wave(m->lcd, wave_row, wave_rows, frame * 0.35);
                    lcd_refresh(*m);
                }
                // Let the window be mapped and shown before the picture is taken.
                for (int i = 0; i < 10; ++i) {
                    SDL_PumpEvents();
                    SDL_Delay(20);
                }
                update_whole_screen();
                SDL_Delay(100);
                const std::string file = std::string(dir) + "/" + names[model] + "-zoom" +
                                         std::to_string(zoom) + (afterglow ? "-afterglow" : "-two-level") +
                                         ".png";
                SDL_SysWMinfo wm;
                SDL_VERSION(&wm.version);
                ASSERT_EQ(SDL_GetWMInfo(&wm), 1);
                const std::string command =
                    "import -window " + std::to_string(wm.info.x11.window) + " " + file;
                EXPECT_EQ(std::system(command.c_str()), 0) << command;
            }
    reset_front_end();
}

// Every status symbol lit, and the BASIC key held, at each zoom of each model.
TEST(Showcase, ScreenshotsOfTheStatusLabels) {
    const char* dir = std::getenv("VEXO_SCREENSHOT_DIR");
    if (dir == nullptr || std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no VEXO_SCREENSHOT_DIR or display";
    SDL_Quit();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const char* names[] = {"e200", "g815", "g850"};
    const auto m = test::new_machine();
    for (int model : {model_e200, model_g815, model_g850})
        for (int zoom : {1, 2, 3}) {
            SDL_Quit();
            test::open_window(*m, model, zoom, true);
            light_symbols(m->lcd, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
            key_press(*m, key_basic);
            palette_rebuild(m->lcd);
            lcd_refresh(*m);
            for (int i = 0; i < 10; ++i) {
                SDL_PumpEvents();
                SDL_Delay(20);
            }
            update_whole_screen();
            SDL_Delay(100);
            SDL_SysWMinfo wm;
            SDL_VERSION(&wm.version);
            ASSERT_EQ(SDL_GetWMInfo(&wm), 1);
            const std::string command = "import -window " + std::to_string(wm.info.x11.window) + " " + dir +
                                        "/" + names[model] + "-zoom" + std::to_string(zoom) + "-status.png";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
        }
    reset_front_end();
}

// The soft-key pop-up, opened near the bottom right corner with the last group's list shown and
// its second item under the pointer: the picture is taken from a timer while the pop-up waits
// for events, then Escape closes it.
TEST(Showcase, ScreenshotOfTheSoftKeyPopup) {
    const char* dir = std::getenv("VEXO_SCREENSHOT_DIR");
    if (dir == nullptr || std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no VEXO_SCREENSHOT_DIR or display";
    SDL_Quit();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const auto m = test::new_machine();
    const char* names[] = {"e200", "g815", "g850"};
    for (int model : {model_e200, model_g850})
    for (int zoom : {1, 2, 3}) {
        SDL_Quit();
        test::open_window(*m, model, zoom, true);
        put_text(m->lcd, 0, 0, "vexo");
        palette_rebuild(m->lcd);
        const int x = video.screen->w - 4, y = video.screen->h - 4, last = int(menu_groups.size()) - 1;
        const popup_layout shown = layout_popup(x, y, last);
        popup_open(x, y);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = Uint16(shown.groups.item_x(1 + last) + 2);
        motion.motion.y = Uint16(shown.groups.item_y(1 + last) + 2);
        popup_event(motion);
        motion.motion.x = Uint16(shown.items.item_x(1) + 2);
        motion.motion.y = Uint16(shown.items.item_y(1) + 2);
        popup_event(motion);
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        ASSERT_EQ(SDL_GetWMInfo(&wm), 1);
        const std::string command = "import -window " + std::to_string(wm.info.x11.window) + " " + dir + "/" +
                                    names[model] + "-zoom" + std::to_string(zoom) + "-popup.png";
        (void)std::system(command.c_str());
        popup_close();
    }
    reset_front_end();
}

} // namespace
} // namespace vexo
