// Pixel routines over the window surface, whatever its bytes per pixel.
#include <algorithm>
#include <cstring>

#include "frontends/sdl/sdl_video.h"

namespace vexo {

host_video video{};

#ifndef __EMSCRIPTEN__ // the page draws its canvas from the surface itself (web/screen_web.cpp)
// True means drawing may start and unlock_screen must follow; on false no lock is held, so callers
// return without unlocking.
bool lock_screen() {
    if (video.screen == nullptr || video.fail_lock) return false;
    if (SDL_MUSTLOCK(video.screen)) return SDL_LockSurface(video.screen) == 0;
    return true;
}

// Does not check for a null screen, so call it only after lock_screen returned true.
void unlock_screen() {
    if (SDL_MUSTLOCK(video.screen)) SDL_UnlockSurface(video.screen);
}
#endif

// Lays the pixel out as its bytes stand in memory, then repeats that pattern from destination,
// which must therefore be the first byte of a pixel. Depths of 2 and 4 bytes keep the host's byte
// order.
void fill_pixels(uint8_t* destination, uint32_t pixel, std::size_t byte_count) {
    const int bpp = video.bytes_per_pixel;
    std::array<uint8_t, 4> bytes{};
    if (bpp == 3) {
        // 24-bit surfaces store the low byte first.
        bytes = {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                 static_cast<uint8_t>(pixel >> 16), 0};
    } else if (bpp == 2) {
        const auto value = static_cast<uint16_t>(pixel);
        std::memcpy(bytes.data(), &value, 2);
    } else if (bpp == 1) {
        bytes[0] = static_cast<uint8_t>(pixel);
    } else {
        std::memcpy(bytes.data(), &pixel, 4);
    }
    // A depth of 0 would make the modulus below zero; within 1..4 the index also stays inside
    // bytes.
    const std::size_t step = static_cast<std::size_t>(std::clamp(bpp, 1, 4));
    for (std::size_t at = 0; at < byte_count; ++at) destination[at] = bytes[at % step];
}

void blit_image(uint8_t* surface_address, const uint8_t* image, int w, int h) {
    // Image rows are packed while surface rows lie pitch bytes apart: 10 pixels of 4 bytes put
    // image row 2 at byte 80. Nothing is clipped here.
    const std::size_t row = static_cast<std::size_t>(w) * video.bytes_per_pixel;
    for (int y = 0; y < h; ++y)
        std::memcpy(surface_address + static_cast<std::ptrdiff_t>(y) * video.pitch, image + y * row, row);
}

void draw_dot(uint8_t* surface_address, const uint8_t* strip) {
    const int zoom = video.layout.zoom;
    // The same strip row serves all zoom lines, so a strip needs only zoom pixels.
    const std::size_t row = static_cast<std::size_t>(zoom) * video.bytes_per_pixel;
    for (int y = 0; y < zoom; ++y)
        std::memcpy(surface_address + static_cast<std::ptrdiff_t>(y) * video.pitch, strip, row);
}

void render_glyph(uint8_t* image, int w, int h, int glyph_width, int glyph_rows, const uint8_t* glyph_bits,
                  uint32_t background, uint32_t foreground) {
    if (w <= 0 || h <= 0) return;
    const int bpp = video.bytes_per_pixel;
    fill_pixels(image, background, static_cast<std::size_t>(w) * h * bpp);
    if (glyph_bits == nullptr) return;
    // A glyph 12 dots wide takes 2 bytes per row; its column 10 is byte 1, mask 0x20.
    const int row_bytes = (glyph_width + 7) / 8; // whole bytes per glyph row, clipped or not
    for (int r = 0; r < std::min(glyph_rows, h); ++r)
        for (int c = 0; c < std::min(glyph_width, w); ++c)
            if (glyph_bits[r * row_bytes + c / 8] & (0x80 >> (c % 8)))
                fill_pixels(image + (static_cast<std::size_t>(r) * w + c) * bpp, foreground, bpp);
}

#ifndef __EMSCRIPTEN__
void update_screen_rects(int count, SDL_Rect* rects) {
    // Counts calls, even those with no rectangles.
    ++video.update_calls;
    video.last_update_count = count;
    SDL_UpdateRects(video.screen, count, rects);
}

void update_whole_screen() {
    ++video.full_updates;
    SDL_UpdateRect(video.screen, 0, 0, video.screen->w, video.screen->h);
}
#endif

} // namespace vexo
