// Screenshots: the PNG holds exactly the window's pixels.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config/settings.h"
#include "support/temp_dir.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/lcd_notice.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/screenshot.h"
#include "frontends/sdl/sdl_video.h"
#include "host_fixture.h"
#include "hw/lcd.h"
#include "support/drive.h"
#include "frontends/sdl/program.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

using testing_support::temp_dir;

// vexo-YYYYMMDD-HHMMSS.png, or with -N before the extension.
bool has_screenshot_shape(const std::string& name) {
    // The range check sits inside the lambda because it runs before the name's length is tested; a
    // name that is too short just fails.
    auto digits = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count; ++i)
            if (i >= name.size() || name[i] < '0' || name[i] > '9') return false;
        return true;
    };
    // Five characters of prefix, eight digits, a dash at index 13 and six digits make 20
    // characters, and ".png" brings the minimum to 24. The length test comes before name[13] is
    // read and keeps substr(20) in range.
    if (name.rfind("vexo-", 0) != 0 || !digits(5, 8) || name.size() < 24 || name[13] != '-' || !digits(14, 6))
        return false;
    std::string rest = name.substr(20);
    // "-2.png" has six characters and is cut to "2.png", then ".png". A bare "-.png" has only
    // five, keeps its dash and is rejected.
    if (rest.size() > 5 && rest[0] == '-') {
        rest.erase(0, 1);
        while (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') rest.erase(0, 1);
    }
    return rest == ".png";
}

// The RGB rows of a PNG file, read back with libpng's simple interface.
std::vector<uint8_t> read_png(const std::string& path, int* width, int* height) {
    // libpng requires the structure to be zeroed and its version set before the first call. On
    // failure the result is empty and the width and height are left untouched, so callers set them
    // to 0 first.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // The format has to be chosen before PNG_IMAGE_SIZE, which computes the buffer size from it:
    // three bytes a pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, which lets the result be compared
    // directly with window_rgb.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return rgb;
}

TEST(Screenshot, PngHoldsTheWindowsPixelsAtEveryDepth) {
    temp_dir dir;
    const auto m = test::new_machine();
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        test::open_window(*m, model_g850, 2, true, bits);
        for (int x = 0; x < 20; ++x) m->lcd.lcd_vram[static_cast<std::size_t>(x)] = 0x55;
        lcd_refresh(*m);
        const std::string path = dir.file("shot.png");
        ASSERT_TRUE(write_screenshot(path.c_str()));
        int width = 0, height = 0;
        const std::vector<uint8_t> png = read_png(path, &width, &height);
        EXPECT_EQ(width, video.screen->w);
        EXPECT_EQ(height, video.screen->h);
        int w = 0, h = 0;
        const std::vector<uint8_t> window = window_rgb(&w, &h);
        EXPECT_EQ(png, window);
        // The pixels are the palette's colours: an on dot, an off dot and the background (at 16
        // bits they are rounded to what the surface holds).
        if (bits == 16) continue;
        const screen_layout& l = video.layout;
        auto colour = [&](int x, int y) {
            // Rows are w pixels of three bytes, top row first: with w = 300, pixel (2, 1) starts
            // at byte 906.
            const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 3;
            return uint32_t{window[at]} << 16 | uint32_t{window[at + 1]} << 8 | window[at + 2];
        };
        EXPECT_EQ(colour(l.lcd_rect.x, l.lcd_rect.y), 0x002211u);
        EXPECT_EQ(colour(l.lcd_rect.x, l.lcd_rect.y + l.zoom), 0xAADDBBu);
        EXPECT_EQ(colour(0, 0), 0xCCEEBBu);
    }
    // All four depths wrote to the same path, so a single entry also shows that an existing file
    // is replaced.
    EXPECT_EQ(dir.entry_count(), 1u) << "no temporary file left behind";
}

TEST(Screenshot, FailsWithoutAWindowOrAPlaceToWrite) {
    temp_dir dir;
    // The front end is global state, so a window left open by an earlier test has to be closed
    // first.
    reset_front_end();
    EXPECT_FALSE(write_screenshot(dir.file("none.png").c_str()));
    const auto m = test::new_machine();
    test::open_window(*m, model_e200);
    EXPECT_FALSE(write_screenshot(dir.file("missing/dir.png").c_str()));
    EXPECT_EQ(dir.entry_count(), 0u);
}

TEST(Screenshot, TimestampedNamesDoNotOverwriteEachOther) {
    temp_dir dir;
    const std::string here = std::filesystem::current_path().string();
    // The generated names carry no directory, so the test moves into the temporary one. The
    // working directory belongs to the whole process and is put back at the end.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string first = screenshot_name_now();
        // The first name must exist as a file, or the second call would have no reason to pick
        // another one.
        dir.write(first, "x");
        const std::string second = screenshot_name_now();
        EXPECT_TRUE(has_screenshot_shape(first)) << first;
        EXPECT_TRUE(has_screenshot_shape(second)) << second;
        EXPECT_NE(first, second);
        // The first 20 characters run up to the seconds. Only when they match were both names made
        // in the same second, and only then is the "-2" suffix expected.
        if (second.substr(0, 20) == first.substr(0, 20)) {
            EXPECT_EQ(second, first.substr(0, 20) + "-2.png");
            break;
        }
        // The clock passed a second between the two: try again.
    }
    ASSERT_EQ(chdir(here.c_str()), 0);
}

// The host's Print key is the screenshot key unless it is bound to something else.
TEST(Screenshot, PrintKeyWritesAShotIntoTheCurrentDirectory) {
    temp_dir dir;
    const std::string here = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const auto m = test::new_machine();
    test::open_window(*m, model_g815);
    // Press and release are pushed and polled one at a time, so the captured stderr can be tied to
    // each event.
    for (Uint8 type : {Uint8{SDL_KEYDOWN}, Uint8{SDL_KEYUP}}) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = SDLK_PRINT;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(poll_input(*m), 0);
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (type == SDL_KEYDOWN)
            EXPECT_EQ(said.rfind("vexo: screenshot vexo-", 0), 0u) << said;
        else
            EXPECT_EQ(said, "");
    }
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        shots += has_screenshot_shape(entry.path().filename().string());
    // Two events but one file: the release must not take a second shot.
    EXPECT_EQ(shots, 1);
    ASSERT_EQ(chdir(here.c_str()), 0);
}

// The Print key names its file over the LCD's bottom rows for a moment; the next shot and the
// picture once the moment is over are the machine's own, without the band.
TEST(Screenshot, PrintKeyNamesItsFileOverTheLcdForAMoment) {
    temp_dir dir;
    const std::string here = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    for (const int model : {model_e200, model_g815, model_g850}) {
        SCOPED_TRACE(model);
        const auto m = test::new_machine();
        test::open_window(*m, model, 2, false, 24);
        m->lcd.lcd_contrast = 0; // a dark display: the band is still in its own colours
        for (int x = 0; x < lcd_vram_size; x += 3) m->lcd.lcd_vram[static_cast<std::size_t>(x)] = 0x5A;
        lcd_refresh(*m);
        int w = 0, h = 0;
        // The picture without the band is the reference for the rows above it, for the second shot
        // and for the window after the notice ends.
        const std::vector<uint8_t> before = window_rgb(&w, &h);
        auto press_print = [&] {
            for (Uint8 type : {Uint8{SDL_KEYDOWN}, Uint8{SDL_KEYUP}}) {
                SDL_Event event{};
                event.type = type;
                event.key.keysym.sym = SDLK_PRINT;
                ASSERT_EQ(SDL_PushEvent(&event), 0);
                ::testing::internal::CaptureStderr();
                poll_input(*m);
                ::testing::internal::GetCapturedStderr();
            }
            // The band only reaches the window's pixels with a redraw, so the helper refreshes
            // after the key events.
            lcd_refresh(*m);
        };
        press_print();
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        // Holds for each model because the directory is emptied at the end of every pass.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(lcd_notice.lines[0], "SCREENSHOT SAVED:");
        EXPECT_EQ(lcd_notice.lines[1], names[0]);

        // The band covers the two bottom text rows in the key face and legend colours; the rows
        // above are untouched.
        const std::vector<uint8_t> shown = window_rgb(&w, &h);
        const screen_layout& l = video.layout;
        // A text row is 8 dots high. With six rows at zoom 2 the band starts 64 pixels below the
        // LCD's top and is 32 pixels high.
        const int band_top = l.lcd_rect.y + l.zoom * 8 * (l.text_rows - 2);
        std::set<uint32_t> band_colours;
        for (int y = band_top; y < band_top + l.zoom * 16; ++y)
            for (int x = l.lcd_rect.x; x < lcd_extent_x(l); ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 3;
                band_colours.insert(uint32_t{shown[at]} << 16 | uint32_t{shown[at + 1]} << 8 | shown[at + 2]);
            }
        // Equality of the sets proves both that no LCD pixel shows through and that both colours
        // really occur.
        EXPECT_EQ(band_colours, (std::set<uint32_t>{0x505070u, 0xFFFFFFu}));
        const std::size_t above = static_cast<std::size_t>(band_top) * w * 3;
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(above), shown.begin()));

        // The band is still on the window at this second press, so the file can match the
        // reference only if the shot leaves the band out.
        press_print();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().filename().string() == names[0]) continue;
            int pw = 0, ph = 0;
            EXPECT_EQ(read_png(entry.path().string(), &pw, &ph), before) << "the second shot holds no band";
        }
        // Moving the start back by the full duration ages the notice without making the test wait.
        lcd_notice.since -= lcd_notice.ms; // the moment is over
        lcd_refresh(*m);
        EXPECT_EQ(window_rgb(&w, &h), before);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove(entry.path());
    }
    ASSERT_EQ(chdir(here.c_str()), 0);
}

} // namespace
} // namespace vexo
