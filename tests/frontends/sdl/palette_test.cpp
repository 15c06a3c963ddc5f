// Contrast, colour mixing, the shade ramp and the palette as installed on the surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "config/settings.h"
#include "frontends/sdl/palette.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/video.h"
#include "host_fixture.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "tools/menu.h"
#include "frontends/sdl/program.h"

namespace vexo {
namespace {

constexpr lcd_colour rgb(uint32_t v) { return colour_from_rgb(v); }

TEST(ContrastLevel, FollowsTheControllerFlags) {
    struct case_ {
        const char* name;
        lcd_state state;
        int level;
    };
    auto with = [](auto change) {
        lcd_state s{};
        s.lcd_contrast = 15;
        change(s);
        return s;
    };
    const case_ cases[] = {
        {"contrast alone", with([](lcd_state&) {}), 15},
        {"contrast 0", with([](lcd_state& s) { s.lcd_contrast = 0; }), 0},
        {"boost adds 2", with([](lcd_state& s) { s.lcd_boost = 1; }), 17},
        {"boost stops at 32", with([](lcd_state& s) { s.lcd_contrast = 31, s.lcd_boost = 1; }), 32},
        {"all on", with([](lcd_state& s) { s.lcd_all_on = 1; }), 32},
        {"display off", with([](lcd_state& s) { s.lcd_display_off = 1; }), 0},
        {"all on and display off", with([](lcd_state& s) { s.lcd_all_on = 1, s.lcd_display_off = 1; }), 0},
        {"blank wins over all on", with([](lcd_state& s) { s.lcd_blank = 1, s.lcd_all_on = 1; }), 0},
        {"reverse leaves the level", with([](lcd_state& s) { s.lcd_reverse = 1; }), 15},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contrast_level(c.state), c.level);
    }
}

TEST(MixLcdColours, DefaultColoursAtTheLevels) {
    struct case_ {
        int level;
        bool reverse;
        uint32_t background, off, on;
    };
    // Worked out by hand from the configured defaults CCEEBB, AADDBB, 002211.
    const case_ cases[] = {
        {0, false, 0xCCEEBB, 0xCCEEBB, 0xCCEEBB},  {7, false, 0xCCEEBB, 0xBCE6BB, 0x6C8E6B},
        {15, false, 0xCCEEBB, 0xAADDBB, 0x002211}, {16, false, 0xCAEDBB, 0xA0D2B1, 0x002211},
        {24, false, 0xBAE5BB, 0x507A61, 0x002211}, {32, false, 0xAADDBB, 0x002211, 0x002211},
        {15, true, 0xCCEEBB, 0x002211, 0xAADDBB},  {32, true, 0x002211, 0xAADDBB, 0xAADDBB},
    };
    reset_front_end();
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.reverse ? " reversed" : ""));
        lcd_state lcd{};
        lcd.lcd_reverse = c.reverse;
        const lcd_mix mix = mix_lcd_colours(lcd, c.level);
        EXPECT_EQ(mix.background, rgb(c.background));
        EXPECT_EQ(mix.off, rgb(c.off));
        EXPECT_EQ(mix.on, rgb(c.on));
    }
}

TEST(RampColour, QuantisesToLcdScalesShades) {
    // off black, on (70, 140, 210): shade q of `top` evenly spaced shades is q / top of on.
    const lcd_colour off{0, 0, 0}, on{70, 140, 210};
    struct case_ {
        int lcd_scales;
        int top;       // the last shade: lcd_scales - 1, or 7 where every step is its own
        int shades[8]; // for steps 0..7 of n = 7: the nearest shade, half way and all
    };
    // clang-format off
    const case_ cases[] = {
        {4, 3, {0, 0, 1, 1, 2, 2, 3, 3}},
        {3, 2, {0, 0, 1, 1, 1, 1, 2, 2}},
        {5, 4, {0, 1, 1, 2, 2, 3, 3, 4}},
        {0, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
        {8, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
        {9, 7, {0, 1, 2, 3, 4, 5, 6, 7}},  // more shades than steps: one a step, up to on itself
        {16, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
        {64, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
        {1, 7, {0, 1, 2, 3, 4, 5, 6, 7}},  // not a shade count: left as it is
        {-4, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    // clang-format on
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << "lcd_scales " << c.lcd_scales);
        for (int step = 0; step < 8; ++step) {
            const int q = c.shades[step];
            EXPECT_EQ(
                ramp_colour(off, on, 7, step, c.lcd_scales),
                (lcd_colour{uint8_t(70 * q / c.top), uint8_t(140 * q / c.top), uint8_t(210 * q / c.top)}))
                << "step " << step;
        }
    }
    EXPECT_EQ(ramp_colour(off, on, 1, 0, 2), off);
    EXPECT_EQ(ramp_colour(off, on, 1, 1, 2), on);
    // Half way rounds to the nearest shade, not down: step 3 of 6 is the middle one of 3.
    EXPECT_EQ(ramp_colour(off, on, 6, 3, 3), (lcd_colour{35, 70, 105}));
}

// Every shade count at every ramp length the refresh rates give: the palette's ramp starts at
// exactly the off colour, ends at exactly the on colour, never turns back on the way, and has
// as many shades as asked for, or one a step where the ramp has fewer.
TEST(RampColour, EveryShadeCountRunsFromOffToOn) {
    const lcd_colour off = rgb(0xAADDBB), on = rgb(0x002211);
    const lcd_mix mix{rgb(0xCCEEBB), off, on};
    for (int refresh : {8, 16, 60, 120, 360}) {
        for (int scales = 2; scales <= 64; ++scales) {
            SCOPED_TRACE(testing::Message() << "lcd_scales " << scales << " at refresh " << refresh);
            const int n = grey_levels_for(scales, refresh);
            const auto table = palette_table(mix, n, 3, scales);
            EXPECT_EQ(table[palette_ramp], off);
            EXPECT_EQ(table[palette_ramp + n], on);
            std::set<uint8_t> shades;
            for (int step = 0; step <= n; ++step) {
                const lcd_colour c = table[palette_ramp + step];
                shades.insert(c.g);
                if (step > 0) {
                    EXPECT_LE(c.g, table[palette_ramp + step - 1].g) << "step " << step;
                }
            }
            EXPECT_EQ(int(shades.size()), std::min(scales, n + 1));
        }
    }
}

TEST(GreyLevels, OneForTwoLevelDotsElseAnEighthOfASecond) {
    struct case_ {
        int lcd_scales, refresh, levels;
    };
    const case_ cases[] = {{2, 60, 1}, {0, 60, 7}, {4, 60, 7},   {3, 360, 45},
                           {0, 8, 1},  {0, 5, 1},  {0, 1000, 45}};
    for (const case_& c : cases)
        EXPECT_EQ(grey_levels_for(c.lcd_scales, c.refresh), c.levels) << c.lcd_scales << " " << c.refresh;
}

TEST(PaletteTable, KeyColoursDependOnZoom) {
    const lcd_mix mix{rgb(0x102030), rgb(0x000000), rgb(0xFFFFFF)};
    const auto small = palette_table(mix, 1, 1, 2);
    const auto large = palette_table(mix, 1, 2, 2);
    EXPECT_EQ(small[0], rgb(0));
    EXPECT_EQ(small[1], rgb(0x505070));
    EXPECT_EQ(small[2], rgb(0x207060));
    EXPECT_EQ(small[3], rgb(0xB09030));
    EXPECT_EQ(small[4], rgb(0xB05050));
    const uint32_t pastel[] = {0xCCCCEE, 0xDDFFCC, 0xFFEEDD, 0xFFCCCC};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(small[5 + i], rgb(pastel[i]));
        EXPECT_EQ(large[5 + i], rgb(0xFFFFFF));
    }
    for (int i = 9; i < 16; ++i) EXPECT_EQ(small[i], rgb(0)) << i;
    EXPECT_EQ(small[16], rgb(0x102030));
    EXPECT_EQ(small[17], rgb(0x000000));
    EXPECT_EQ(small[18], rgb(0xFFFFFF));
}

// The palette as the surface sees it, at every depth the window can have.
TEST(PixelValues, MatchThePaletteAtEveryDepth) {
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(testing::Message() << bits << " bits per pixel");
        const auto m = test::new_machine();
        test::open_window(*m, model_g850, 3, false, bits);
        settings.machine.lcd_scales = 0; // seven ramp steps
        palette_rebuild(m->lcd);
        const int used = video.grey_levels + 18;
        ASSERT_EQ(video.grey_levels, 7);
        for (int i = 0; i < used; ++i) {
            const SDL_Color& want = video.palette_colours[i];
            if (bits == 8) {
                EXPECT_EQ(video.pixel_values[i], uint32_t(i));
                const SDL_Color& got = video.screen->format->palette->colors[i];
                EXPECT_EQ((std::array{got.r, got.g, got.b}), (std::array{want.r, want.g, want.b})) << i;
            } else {
                Uint8 r, g, b;
                SDL_GetRGB(video.pixel_values[i], video.screen->format, &r, &g, &b);
                const int slack = bits == 16 ? 8 : 0; // 5 and 6 bits per channel
                EXPECT_NEAR(r, want.r, slack) << i;
                EXPECT_NEAR(g, want.g, slack) << i;
                EXPECT_NEAR(b, want.b, slack) << i;
            }
        }
        // Drawing works at the depth: a lit dot reads back as the on colour.
        m->lcd.lcd_vram[0] = 0x01;
        settings.machine.lcd_scales = 2;
        palette_rebuild(m->lcd);
        EXPECT_EQ(test::read_pixel(video.layout.lcd_rect.x, video.layout.lcd_rect.y), test::on_pixel());
        EXPECT_EQ(test::read_pixel(video.layout.lcd_rect.x, video.layout.lcd_rect.y + 3), test::off_pixel());
    }
    reset_front_end();
}

TEST(PaletteRebuild, FollowsReverseAndContrast) {
    const auto m = test::new_machine();
    test::open_window(*m, model_g850);
    m->lcd.lcd_vram[0] = 0x01; // one dot lit, the rest clear
    palette_rebuild(m->lcd);
    const int x = video.layout.lcd_rect.x, y = video.layout.lcd_rect.y;
    auto colour_at = [](int px, int py) {
        Uint8 r, g, b;
        SDL_GetRGB(test::read_pixel(px, py), video.screen->format, &r, &g, &b);
        return lcd_colour{r, g, b};
    };
    EXPECT_EQ(colour_at(x, y), rgb(0x002211));
    EXPECT_EQ(colour_at(x, y + 3), rgb(0xAADDBB));
    m->lcd.lcd_reverse = 1;
    palette_rebuild(m->lcd);
    EXPECT_EQ(colour_at(x, y), rgb(0xAADDBB));
    EXPECT_EQ(colour_at(x, y + 3), rgb(0x002211));
    m->lcd.lcd_reverse = 0;
    m->lcd.lcd_contrast = 0; // the PC-G850's start: background only
    palette_rebuild(m->lcd);
    EXPECT_EQ(colour_at(x, y), rgb(0xCCEEBB));
    EXPECT_EQ(colour_at(x, y + 3), rgb(0xCCEEBB));
    reset_front_end();
}

lcd_colour colour_at(int x, int y) {
    Uint8 r, g, b;
    SDL_GetRGB(test::read_pixel(x, y), video.screen->format, &r, &g, &b);
    return {r, g, b};
}

// A program may set contrast and reverse video thousands of times in a frame; the window is
// recoloured once, after the frame, from the state the frame ended in.
TEST(PaletteRefresh, AtMostOneRebuildPerFrame) {
    struct case_ {
        const char* name;
        std::vector<uint8_t> commands; // sent to the controller's command port, in turn
        int repeats;
        int rebuilds;
        uint32_t lit, clear; // the colours of a lit and a clear dot after the frame
    };
    // Level 5 worked out by hand from the configured defaults CCEEBB, AADDBB, 002211.
    const case_ cases[] = {
        {"contrast 5, reverse on and off", {0x85, 0xA7, 0xA6}, 3000, 1, 0x88AA82, 0xC0E8BB},
        {"reverse left on", {0x80, 0xA7, 0x8F}, 3000, 1, 0xAADDBB, 0x002211},
        {"back where it began", {0xA7, 0x9F, 0xA8, 0xA6, 0xA9, 0x8F}, 3000, 0, 0x002211, 0xAADDBB},
        {"start line and page only", {0x40, 0xB0}, 3000, 0, 0x002211, 0xAADDBB},
    };
    const auto m = test::new_machine();
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        test::open_window(*m, model_g850);
        m->lcd.lcd_vram[0] = 0x01; // one dot lit, the rest clear
        lcd_refresh(*m);
        const int before = video.palette_builds;
        for (int i = 0; i < c.repeats; ++i)
            for (uint8_t command : c.commands) port_out(*m, 0x40, command);
        EXPECT_EQ(video.palette_builds, before) << "the frame itself builds nothing";
        lcd_refresh(*m);
        EXPECT_EQ(video.palette_builds, before + c.rebuilds);
        const int x = video.layout.lcd_rect.x, y = video.layout.lcd_rect.y;
        EXPECT_EQ(colour_at(x, y), rgb(c.lit));
        EXPECT_EQ(colour_at(x, y + 3), rgb(c.clear));
        lcd_refresh(*m);
        EXPECT_EQ(video.palette_builds, before + c.rebuilds) << "a frame without commands";
    }
    reset_front_end();
}

// While a tool screen shows, the window shades in two levels whatever the configured shading,
// and the configured shading comes back with the machine's own picture.
TEST(PaletteRefresh, ToolScreensShadeInTwoLevels) {
    const auto m = test::new_machine();
    test::open_window(*m, model_g850);
    settings.machine.lcd_scales = 0;
    settings.machine.refresh = 60;
    m->lcd.lcd_contrast = 22;
    lcd_refresh(*m);
    ASSERT_EQ(video.grey_levels, 7);

    menu_enter(*m);
    const int before = video.palette_builds;
    EXPECT_EQ(lcd_refresh(*m), 0) << "two-level drawing: nothing changed since the rebuild";
    EXPECT_EQ(video.palette_builds, before + 1);
    EXPECT_EQ(video.grey_levels, 1);
    m->lcd.lcd_vram[0] = 0x01;
    lcd_refresh(*m);
    const int x = video.layout.lcd_rect.x, y = video.layout.lcd_rect.y;
    EXPECT_EQ(colour_at(x, y), rgb(0x002211)) << "the tools' middle contrast, fully on at once";

    menu_leave(*m);
    EXPECT_EQ(lcd_refresh(*m), 1) << "afterglow again: it updates every frame";
    EXPECT_EQ(video.palette_builds, before + 2);
    EXPECT_EQ(video.grey_levels, 7);
    EXPECT_EQ(m->lcd.lcd_contrast, 22);
    reset_front_end();
}

} // namespace
} // namespace vexo
