// vexo-icon-png SIDE FILE: the window icon as a PNG file of SIDE x SIDE pixels, for the desktop's
// icon theme. Built and run by the build, never installed. The picture is read by the same code
// that makes the window icon, so the desktop shows what the window shows; a larger side is the
// picture scaled by a whole factor, each pixel a square block, so the pixel art stays sharp.
#include <SDL.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/sdl/icon.h"

namespace {

// RGBA rows, the transparent pixels of the picture with alpha 0.
std::vector<uint8_t> icon_rgba(int side) {
    std::vector<uint8_t> rgba;
    std::array<uint8_t, (vexo::icon_size + 7) / 8 * vexo::icon_size> mask{};
    SDL_Surface* icon = vexo::build_icon(vexo::icon_xpm, mask);
    if (icon == nullptr) return rgba;
    const int scale = side / vexo::icon_size;
    const int bytes_per_pixel = icon->format->BytesPerPixel;
    if (bytes_per_pixel != 4) {
        SDL_FreeSurface(icon);
        return rgba;
    }
    rgba.resize(static_cast<std::size_t>(side) * side * 4);
    SDL_LockSurface(icon);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int px = x / scale, py = y / scale;
            const auto* at =
                static_cast<const uint8_t*>(icon->pixels) + py * icon->pitch + px * bytes_per_pixel;
            Uint32 value = 0;
            std::memcpy(&value, at, 4); // the 32-bit display set up below
            uint8_t* out = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            SDL_GetRGB(value, icon->format, &out[0], &out[1], &out[2]);
            const bool opaque = (mask[py * ((vexo::icon_size + 7) / 8) + px / 8] >> (7 - px % 8)) & 1;
            out[3] = opaque ? 255 : 0;
        }
    }
    SDL_UnlockSurface(icon);
    SDL_FreeSurface(icon);
    return rgba;
}

bool write_png(const char* path, const std::vector<uint8_t>& rgba, int side) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < side; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y) * side * 4]);
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vexo-icon-png SIDE FILE\n");
        return 2;
    }
    const int side = std::atoi(argv[1]);
    if (side < vexo::icon_size || side % vexo::icon_size != 0) {
        std::fprintf(stderr, "vexo-icon-png: the side is a multiple of %d\n", vexo::icon_size);
        return 2;
    }
    // The reader builds a surface in the display's format: a display that needs none will do.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 ||
        SDL_SetVideoMode(vexo::icon_size, vexo::icon_size, 32, SDL_SWSURFACE) == nullptr) {
        std::fprintf(stderr, "vexo-icon-png: SDL: %s\n", SDL_GetError());
        return 1;
    }
    const std::vector<uint8_t> rgba = icon_rgba(side);
    SDL_Quit();
    if (rgba.empty()) {
        std::fprintf(stderr, "vexo-icon-png: the icon's picture does not read\n");
        return 1;
    }
    if (!write_png(argv[2], rgba, side)) {
        std::fprintf(stderr, "vexo-icon-png: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
