// Window geometry, the key panel and the failures of the video set-up.
#include <gtest/gtest.h>

#include <cstdlib>

#include "config/settings.h"
#include "frontends/sdl/caption.h"
#include "frontends/sdl/geometry.h"
#include "frontends/sdl/glyphs.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/video.h"
#include "host_fixture.h"
#include "frontends/sdl/program.h"

namespace vexo {
namespace {

// Model rectangles are in tenths of a pixel at zoom 1, so each value becomes value * zoom / 10. A
// height of 48 at zoom 3 gives 144 / 10 = 14, and an x of -15 gives -45 / 10 = -4, where rounding
// down would give -5.
TEST(ScaleRect, TruncatesEachValue) {
    struct case_ {
        model_rect rect;
        int zoom;
        host_rect scaled;
    };
    const case_ cases[] = {
        {{130, 390, 90, 48}, 3, {39, 117, 27, 14}}, {{130, 390, 90, 48}, 1, {13, 39, 9, 4}},
        {{10, 60, 1440, 320}, 3, {3, 18, 432, 96}}, {{1470, 60, 920, 360}, 7, {1029, 42, 644, 252}},
        {{-15, -9, 15, 9}, 3, {-4, -2, 4, 2}}, // toward zero
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y << "," << c.rect.w << "," << c.rect.h
                                        << " at " << c.zoom);
        EXPECT_EQ(scale_rect(c.rect, c.zoom), c.scaled);
    }
}

// The three arrays run in parallel. A zoom is first limited to 1 to 16, then its class is limited
// to 3: 40 becomes 16 and then class 3, while -3 becomes 1 and class 1.
TEST(ZoomClass, LimitsGlyphsToThree) {
    const int zooms[] = {-3, 0, 1, 2, 3, 4, 16, 40};
    const int effective[] = {1, 1, 1, 2, 3, 4, 16, 16};
    const int classes[] = {1, 1, 1, 2, 3, 3, 3, 3};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(effective_zoom(zooms[i]), effective[i]) << zooms[i];
        EXPECT_EQ(zoom_class_of(effective_zoom(zooms[i])), classes[i]) << zooms[i];
    }
}

// Sizes grow in proportion to the zoom: the PC-G850 is 182 x 52 at zoom 1, so 546 x 156 at 3 and
// 2912 x 832 at the limit of 16. The key panel adds width only, 72 pixels per zoom step there (254
// - 182) and 92 on the other two models.
TEST(SetVideoMode, WindowSizeFollowsModelZoomAndKeyPanel) {
    struct case_ {
        int model, zoom;
        bool keys;
        int w, h;
    };
    const case_ cases[] = {
        {model_e200, 3, false, 435, 132},   {model_e200, 3, true, 711, 132},
        {model_g815, 3, false, 438, 132},   {model_g815, 3, true, 714, 132},
        {model_g850, 3, false, 546, 156},   {model_g850, 3, true, 762, 156},
        {model_e200, 1, true, 237, 44},     {model_g815, 2, false, 292, 88},
        {model_g850, 1, true, 254, 52},     {model_g850, 0, false, 182, 52}, // zoom 0 is taken as 1
        {model_g850, 40, false, 2912, 832},                                  // and above 16 as 16
    };
    const auto m = test::new_machine();
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "model " << c.model << " zoom " << c.zoom << (c.keys ? " with keys" : ""));
        // The same machine is reused for every case, so each pass also checks a change from the
        // previous model, zoom and panel setting.
        test::open_window(*m, c.model, c.zoom, c.keys);
        ASSERT_NE(video.screen, nullptr);
        EXPECT_EQ(video.screen->w, c.w);
        EXPECT_EQ(video.screen->h, c.h);
        EXPECT_TRUE(video.cells_fit);
        EXPECT_EQ(caption.text, window_title(machine_model_get(c.model).name));
    }
    reset_front_end();
}

// Compares every pixel of a key with its glyph: a set bit must show the legend colour, all the
// rest the face colour.
TEST(SetVideoMode, DrawsTheKeyPanel) {
    struct case_ {
        int model, zoom, code;
    };
    // BASIC (green face, legend colour 6), CLS (red face, 8), ON and sin (grey faces, 5).
    const case_ cases[] = {
        {model_g850, 3, 25}, {model_g850, 1, 80}, {model_e200, 2, 81},
        {model_g815, 5, 74}, {model_e200, 1, 25},
    };
    const auto m = test::new_machine();
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " zoom " << c.zoom << " key " << c.code);
        test::open_window(*m, c.model, c.zoom, true);
        const host_rect r = video.layout.key_rect[c.code];
        // Rules out an empty rectangle, for which the pixel loops below would have nothing to
        // compare.
        ASSERT_EQ(r.w, 8 * c.zoom);
        const uint32_t face = video.pixel_values[face_colour_index[c.code]];
        const uint32_t legend = video.pixel_values[label_colour_index[c.code]];
        // The glyph is chosen by zoom class, not by zoom: at zoom 5 the class 3 glyph is used in a
        // key 40 pixels wide.
        const glyph& g = soft_key_glyph(zoom_class_of(c.zoom), c.code);
        int lit = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                // Glyph rows are packed with the leftmost pixel in the top bit and padded to whole
                // bytes, (width + 7) / 8 of them per row. The bounds are tested first, so pixels
                // of the key beyond the glyph count as face and bits is not read past its end.
                const bool bit = x < g.width && y < g.rows &&
                                 (g.bits[y * ((g.width + 7) / 8) + x / 8] & (0x80 >> (x % 8)));
                lit += bit;
                ASSERT_EQ(test::read_pixel(r.x + x, r.y + y), bit ? legend : face) << x << "," << y;
            }
        // A blank glyph on a plain face would pass the comparison, so at least one legend pixel is
        // required.
        EXPECT_GT(lit, 0);
    }
    reset_front_end();
}

TEST(SetVideoMode, LegendColoursArePastelOnlyAtZoomOne) {
    const auto m = test::new_machine();
    for (int zoom : {1, 2, 3}) {
        // Reopened for each zoom because the colours under test are chosen when the window is set
        // up.
        test::open_window(*m, model_g850, zoom, true);
        const SDL_Color& c = video.palette_colours[6];
        EXPECT_EQ((std::array{c.r, c.g, c.b}), zoom == 1 ? (std::array<Uint8, 3>{0xDD, 0xFF, 0xCC})
                                                         : (std::array<Uint8, 3>{0xFF, 0xFF, 0xFF}))
            << "zoom " << zoom;
    }
    reset_front_end();
}

TEST(VideoSetup, SwitchesKeyRepeatOffAndSetsAnIcon) {
    test::start_sdl();
    reset_front_end();
    // Repeat is switched on first, so the delay of 0 read back below, which means off in SDL, can
    // only come from video_setup.
    SDL_EnableKeyRepeat(500, 30);
    const auto m = test::new_machine();
    video_setup(*m);
    int delay = -1, interval = -1;
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(delay, 0);
    EXPECT_NE(video.icon, nullptr);
    reset_front_end();
}

using VideoSetupDeathTest = testing::Test;

TEST_F(VideoSetupDeathTest, SdlInitFailureEndsWithStatusOne) {
    // The threadsafe style runs the statement in a freshly started process, so the SDL_Quit and
    // the changed environment do not reach the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SDL_Quit();
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            video_setup(*test::new_machine());
        },
        testing::ExitedWithCode(1), "^SDL_Init fail\\. .+\n$");
}

// SDL is started properly first, so the exit comes from setting the mode and not from SDL_Init.
// The temporary machine lives until the end of the full expression, long enough for the call that
// takes its lcd.
TEST_F(VideoSetupDeathTest, SetVideoModeFailureEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test::start_sdl();
            reset_front_end();
            video.force_bits_per_pixel = 7; // no surface has that depth
            set_video_mode_for(test::new_machine()->lcd, machine_model_get(model_g850));
        },
        testing::ExitedWithCode(1), "^SDL_SetVideoMode fail\\. Unsupported bits-per-pixel\n$");
}

} // namespace
} // namespace vexo
