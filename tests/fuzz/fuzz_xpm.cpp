// The icon's XPM reader on any picture text, one line a string, on a display of the depth in
// VEXO_FUZZ_XPM_DEPTH (8, 16, 24 or 32 bits; 32 when unset; SDL leaks a little at every change
// of video mode, so one process keeps one depth). Each picture is read with no mask, with the
// 128-byte mask of the real icon, and with a mask of exactly the size its header asks for, so
// that a write past it is an overflow the sanitizer reports. A picture it takes gives a
// surface of the header's size, and the mask's padding bits right of the picture stay clear.
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "frontends/sdl/icon.h"

namespace vexo::fuzz {
namespace {

void check_picture(const std::vector<const char*>& lines, std::vector<uint8_t>* mask) {
    SDL_Surface* surface = build_icon(lines, mask ? std::span<uint8_t>(*mask) : std::span<uint8_t>());
    if (surface == nullptr) return;
    int width = 0, height = 0;
    FUZZ_CHECK(std::sscanf(lines[0], "%d %d", &width, &height) == 2, "a picture without a header was taken");
    FUZZ_CHECK(surface->w == width && surface->h == height, "surface %dx%d for a %dx%d picture", surface->w,
               surface->h, width, height);
    if (mask != nullptr && width % 8 != 0) {
        const int row_bytes = (width + 7) / 8;
        const uint8_t padding = static_cast<uint8_t>(0xFF >> (width % 8));
        for (int y = 0; y < height; ++y)
            FUZZ_CHECK(((*mask)[static_cast<std::size_t>(y * row_bytes + row_bytes - 1)] & padding) == 0,
                       "padding bits set in mask row %d", y);
    }
    SDL_FreeSurface(surface);
}

void run(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> rows;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        rows.push_back(text.substr(at, end - at).c_str());
        at = end + 1;
    }
    std::vector<const char*> lines;
    for (const std::string& row : rows) lines.push_back(row.c_str());

    check_picture(lines, nullptr);
    std::vector<uint8_t> icon_mask(icon_size * icon_size / 8);
    check_picture(lines, &icon_mask);
    int width = 0, height = 0;
    if (std::sscanf(lines[0], "%d %d", &width, &height) == 2 && width > 0 && height > 0 && width <= 1024 &&
        height <= 1024) {
        std::vector<uint8_t> exact(static_cast<std::size_t>((width + 7) / 8 * height));
        check_picture(lines, &exact);
    }
}

} // namespace
} // namespace vexo::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vexo fuzz: SDL_Init: %s\n", SDL_GetError());
        std::exit(1);
    }
    const char* depth_text = std::getenv("VEXO_FUZZ_XPM_DEPTH");
    const int depth = depth_text ? std::atoi(depth_text) : 32;
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        std::fprintf(stderr, "vexo fuzz: VEXO_FUZZ_XPM_DEPTH is 8, 16, 24 or 32\n");
        std::exit(1);
    }
    if (SDL_SetVideoMode(16, 16, depth, SDL_SWSURFACE) == nullptr) {
        std::fprintf(stderr, "vexo fuzz: SDL_SetVideoMode(%d bits): %s\n", depth, SDL_GetError());
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vexo::fuzz::run(data, size);
    return 0;
}
