// Screenshots: the window surface read back pixel by pixel and written as a PNG with libpng.
#include "frontends/sdl/screenshot.h"

#include <png.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "base/file_write.h"
#include "frontends/sdl/caption.h"
#include "frontends/sdl/lcd_notice.h"
#include "platform/platform.h"
#include "frontends/sdl/sdl_video.h"

namespace vexo {

namespace {

// Returns the raw pixel value in the surface's own format, not a colour; window_rgb passes it to
// SDL_GetRGB, which decodes it with the masks or the palette of that format.
uint32_t read_pixel(const uint8_t* p, int bytes_per_pixel) {
    switch (bytes_per_pixel) {
    case 1: return p[0];
    case 2: {
        uint16_t v = 0;
        // Copied rather than read through a cast pointer, which would break the aliasing rules and
        // might be misaligned.
        std::memcpy(&v, p, 2);
        return v;
    }
    // On a little-endian machine the bytes 11 22 33 (hex) give 0x332211, on a big-endian one
    // 0x112233.
    case 3:
        // Three-byte pixels are stored in the machine's byte order, like the wider ones.
        if constexpr (SDL_BYTEORDER == SDL_BIG_ENDIAN)
            return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        else
            return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    default: {
        uint32_t v = 0;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// libpng hands over the file in pieces, in order; the I/O pointer is the string that encode_into
// registered.
void append_to_string(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Passed instead of a null pointer, for which libpng would fall back to its own flush and treat
// the string as a FILE.
void flush_nothing(png_structp) {}

// libpng reports errors by jumping back here; nothing between the jump and its target owns
// anything that needs destroying, so the jump is safe in C++.
bool encode_into(std::string* out, const uint8_t* rgb, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Zero on the direct call, non-zero when a later libpng call fails. It has to precede those
    // calls, and png and info keep their values after it, so both are still valid to destroy here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, append_to_string, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed at width * 3 bytes: with a width of 160, row 2 starts at byte 960. The cast
    // comes first so that the product is not computed in int.
    for (int y = 0; y < height; ++y) png_write_row(png, rgb + static_cast<std::size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool file_exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

} // namespace

std::vector<uint8_t> window_rgb(int* width, int* height) {
    *width = *height = 0;
    SDL_Surface* screen = video.screen;
    // The lock is tried last, so each early return leaves the surface unlocked and both sizes at
    // 0.
    if (screen == nullptr || screen->w <= 0 || screen->h <= 0 || !lock_screen()) return {};
    const int w = screen->w, h = screen->h, bpp = screen->format->BytesPerPixel;
    std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by pitch, since a surface row may be padded beyond w * bpp bytes.
        const uint8_t* row =
            static_cast<const uint8_t*>(screen->pixels) + static_cast<std::ptrdiff_t>(y) * screen->pitch;
        for (int x = 0; x < w; ++x) {
            uint8_t* out = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            SDL_GetRGB(read_pixel(row + static_cast<std::ptrdiff_t>(x) * bpp, bpp), screen->format, &out[0],
                       &out[1], &out[2]);
        }
    }
    unlock_screen();
    *width = w;
    *height = h;
    return rgb;
}

std::string encode_png(const std::vector<uint8_t>& rgb, int width, int height) {
    std::string png;
    // The encoder reads exactly this many bytes without checking: a 3 by 2 picture needs 18.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3) return png;
    // A failure midway leaves the first part of a PNG in the string; clearing it makes empty the
    // one sign of failure.
    if (!encode_into(&png, rgb.data(), width, height)) png.clear();
    return png;
}

std::string screenshot_png() {
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = window_rgb(&width, &height);
    return encode_png(rgb, width, height);
}

bool write_screenshot(const char* path) {
    const std::string png = screenshot_png();
    // With no picture the file at path is not touched.
    return !png.empty() && write_file_replacing(path, png);
}

std::string screenshot_name_now() {
    const std::string base = "vexo-" + local_time_stamp();
    std::string name = base + ".png";
    // Numbering starts at 2 because the plain name counts as the first; with that and "-2" taken,
    // the result ends in "-3".
    for (int n = 2; file_exists(name) && n < 1000; ++n) name = base + "-" + std::to_string(n) + ".png";
    return name;
}

void screenshot_key() {
    const std::string name = screenshot_name_now();
    // The notice of a shot a moment ago is not part of this one.
    lcd_notice_lift();
    const bool written = write_screenshot(name.c_str());
    const std::string said = written ? "screenshot " + name : "cannot write the screenshot " + name;
    std::fprintf(stderr, "vexo: %s\n", said.c_str());
    caption_notice(said);
    // Shown only after the window was read, so the notice is not in its own picture.
    lcd_notice_show(written ? "SCREENSHOT SAVED:" : "SCREENSHOT NOT SAVED:", name);
}

} // namespace vexo
