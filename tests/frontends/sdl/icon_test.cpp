// The XPM reader behind the window icon, and the icon's own picture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontends/sdl/icon.h"
#include "host_fixture.h"

namespace vexo {
namespace {

// Needs SDL running but opens no window: the pictures are built as surfaces and read directly.
class Icon : public testing::Test {
  protected:
    void SetUp() override {
        test::start_sdl();
        reset_front_end();
    }
    // Copies only the pixel's own bytes into a zeroed value; they land in its low end on a
    // little-endian host, which makes it comparable with what SDL_MapRGB gives.
    static Uint32 pixel(SDL_Surface* s, int x, int y) {
        const auto* at = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
        Uint32 v = 0;
        std::memcpy(&v, at, s->format->BytesPerPixel);
        return v;
    }
    // Mapping through the surface's own format keeps the expected values right whatever depth the
    // surface has.
    static Uint32 rgb(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(s->format, r, g, b); }
};

// 32 by 32 pixels at one mask bit each come to the 128 bytes given here, four to a row.
TEST_F(Icon, BuiltInPicture) {
    std::array<uint8_t, 128> mask{};
    SDL_Surface* icon = build_icon(icon_xpm, mask);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->w, 32);
    EXPECT_EQ(icon->h, 32);
    EXPECT_TRUE(icon->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(icon->format->colorkey, rgb(icon, 0, 255, 0));
    EXPECT_EQ(pixel(icon, 0, 0), rgb(icon, 0, 255, 0)) << "transparent corner";
    EXPECT_EQ(pixel(icon, 0, 7), rgb(icon, 0, 0, 0)) << "outline";
    EXPECT_EQ(pixel(icon, 1, 7), rgb(icon, 0xC0, 0xC0, 0xC0)) << "body";
    EXPECT_EQ(pixel(icon, 3, 9), rgb(icon, 0xFF, 0xFF, 0xFF)) << "display";
    for (int row = 0; row < 6; ++row)
        for (int b = 0; b < 4; ++b) EXPECT_EQ(mask[row * 4 + b], 0) << row;
    // Row 6 starts at byte 6 * 4 = 24. 0x7F and 0xFE leave only its first and last pixels clear,
    // which rounds the corners; row 7 below is solid.
    EXPECT_EQ((std::array{mask[24], mask[25], mask[26], mask[27]}),
              (std::array<uint8_t, 4>{0x7F, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ((std::array{mask[28], mask[29], mask[30], mask[31]}),
              (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
    for (int row = 27; row < 32; ++row)
        for (int b = 0; b < 4; ++b) EXPECT_EQ(mask[row * 4 + b], 0) << row;
    SDL_FreeSurface(icon);
}

TEST_F(Icon, ColourLinesWithTabsOrBlanksAndTheBlankCharacter) {
    // clang-format off
    const char* xpm[] = {
        "10 2 4 1",
        ".\tc None",
        "r c #FF0000",
        "  c #0000FF", // the blank as a pixel, two fields only
        "g\tc\t#00FF00",
        "r. gg. rr.",
        "..........",
    };
    // clang-format on
    std::array<uint8_t, 4> mask{};
    // Filled with a pattern first, so the clear bits expected below must have been written and not
    // merely left over.
    mask.fill(0xAA);
    SDL_Surface* s = build_icon(xpm, mask);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pixel(s, 0, 0), rgb(s, 255, 0, 0));
    EXPECT_EQ(pixel(s, 1, 0), rgb(s, 0, 255, 0)) << "transparent becomes the colour key";
    EXPECT_EQ(pixel(s, 2, 0), rgb(s, 0, 0, 255));
    // Opaque green has the same value as the colour key of pixel 1, so in the surface the two look
    // alike. Only the mask tells them apart: "r. gg. r" gives 1011 1011, 0xBB, with pixel 1 clear
    // and pixel 3 set.
    EXPECT_EQ(pixel(s, 3, 0), rgb(s, 0, 255, 0));
    // Mask rows are two bytes for 10 pixels, padded with clear bits.
    EXPECT_EQ((std::array{mask[0], mask[1], mask[2], mask[3]}),
              (std::array<uint8_t, 4>{0xBB, 0x80, 0x00, 0x00}));
    SDL_FreeSurface(s);
}

TEST_F(Icon, RejectsWhatItCannotRead) {
    struct case_ {
        const char* name;
        std::vector<const char*> xpm;
        std::size_t mask_bytes;
    };
    // Each mask except that of "mask too small" is large enough for its picture, so a row fails
    // for the reason it names. That one needs 2 bytes for each of 2 rows and gets 3.
    const case_ cases[] = {
        {"header short", {"4 1 1", ". c None", "...."}, 1},
        {"two characters per pixel", {"4 1 1 2", ".. c None", "........"}, 1},
        {"not numbers", {"w h 1 1", ". c None", "...."}, 1},
        {"rows missing", {"4 2 1 1", ". c None", "...."}, 2},
        {"row too short", {"4 1 1 1", ". c None", "..."}, 1},
        {"mask too small", {"16 2 1 1", ". c None", "................", "................"}, 3},
        {"no width", {"0 1 1 1", ". c None", ""}, 1},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> mask(c.mask_bytes);
        EXPECT_EQ(build_icon(c.xpm, mask), nullptr);
    }
}

TEST_F(Icon, MaskIsOptional) {
    const char* xpm[] = {"2 1 1 1", "x c #123456", "xx"};
    // An empty mask means none is wanted, unlike one that is merely too small, which is refused.
    SDL_Surface* s = build_icon(xpm, {});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pixel(s, 1, 0), rgb(s, 0x12, 0x34, 0x56));
    SDL_FreeSurface(s);
}

} // namespace
} // namespace vexo
