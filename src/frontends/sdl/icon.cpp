// A reader for the small XPM subset the icon uses: one character per pixel, "c" colours given
// as #RRGGBB or None.
#include "frontends/sdl/icon.h"

#include <cstdio>
#include <cstring>

namespace vexo {

namespace {

// Turns XPM text into a new SDL surface and, when asked, a one-bit mask of its opaque pixels. The
// header and the pixel rows are checked first, so a refused picture costs no surface and leaves
// the mask untouched. The colour lines then fill a table indexed by pixel character, and the
// drawing loop looks each character up there, maps it to the surface's format and stores it
// through write_pixel. The transparent character goes through the same table, as the green that is
// also set as colour key.
constexpr int max_icon_side = 1024;

// Stores the low bytes of a mapped pixel value; memcpy is used for 2 and 4 bytes because it asks
// no alignment of the address.
void write_pixel(uint8_t* at, int bytes_per_pixel, Uint32 value) {
    switch (bytes_per_pixel) {
    case 1: *at = static_cast<uint8_t>(value); break;
    case 2: {
        const auto v = static_cast<uint16_t>(value);
        std::memcpy(at, &v, 2);
        break;
    }
    case 3: // low byte first
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>(value >> 8);
        at[2] = static_cast<uint8_t>(value >> 16);
        break;
    default: std::memcpy(at, &value, 4); break;
    }
}

} // namespace

// The caller owns the returned surface and frees it with SDL_FreeSurface.
SDL_Surface* build_icon(std::span<const char* const> xpm, std::span<uint8_t> mask) {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info == nullptr || xpm.empty() || xpm[0] == nullptr) return nullptr;
    int width = 0, height = 0, colours = 0, per_pixel = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &per_pixel) != 4 || per_pixel != 1)
        return nullptr;
    // Beyond the format's own checks: the picture must be all there and fit the mask.
    if (width < 1 || height < 1 || width > max_icon_side || height > max_icon_side || colours < 0 ||
        colours > 256)
        return nullptr;
    // Rounded up to whole bytes: a width of 32 takes 4 bytes a row, 33 takes 5.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
    // One header line, then the colours, then the rows: "32 32 8 1" needs 1 + 8 + 32 = 41 strings.
    if (xpm.size() < static_cast<std::size_t>(1 + colours + height)) return nullptr;
    for (int y = 0; y < height; ++y) {
        const char* row = xpm[1 + colours + y];
        if (row == nullptr || std::strlen(row) < static_cast<std::size_t>(width)) return nullptr;
    }
    if (!mask.empty() && mask.size() < row_bytes * height) return nullptr;

    const SDL_PixelFormat* display = info->vfmt;
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, display->BitsPerPixel,
                                                display->Rmask, display->Gmask, display->Bmask, 0);
    if (surface == nullptr) return nullptr;
    std::array<SDL_Color, 256> table{};
    std::array<unsigned char, 256> named{}; // the characters of the colour lines, in their order
    int named_count = 0;
    // The drawing loop only sets bits, so old contents must go first.
    if (!mask.empty()) std::memset(mask.data(), 0, row_bytes * height);

    unsigned char transparent = 0;
    for (int i = 0; i < colours; ++i) {
        const char* line = xpm[1 + i];
        if (line == nullptr || line[0] == '\0') continue;
        char field[4] = "", key[4] = "", colour[8] = "";
        const auto character = static_cast<unsigned char>(line[0]);
        // The blank as pixel character leaves only two fields to read.
        if (line[0] == ' ')
            std::sscanf(line, "%3s %7s", key, colour);
        else
            std::sscanf(line, "%3s %3s %7s", field, key, colour);
        if (std::strncmp(colour, "None", 4) == 0) {
            transparent = character;
        } else {
            unsigned rgb = 0;
            if (colour[0] != '\0') std::sscanf(colour + 1, "%x", &rgb);
            // #1A2B3C gives red 26, green 43, blue 60.
            table[character] = {static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                                static_cast<Uint8>(rgb), 0};
        }
        named[named_count++] = character;
    }
    // Must come before the palette is built, which copies this entry. Without a None line the
    // character stays 0, which no checked row contains, so every mask bit gets set.
    table[transparent] = {0, 255, 0, 0}; // the colour key

    if (surface->format->BytesPerPixel == 1) {
        std::array<SDL_Color, 256> palette{};
        for (int i = 0; i < named_count; ++i) palette[i] = table[named[i]];
        SDL_SetPalette(surface, SDL_LOGPAL, palette.data(), 0, named_count);
    }
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, SDL_MapRGB(surface->format, 0, 255, 0));

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    const int bpp = surface->format->BytesPerPixel;
    for (int y = 0; y < height; ++y) {
        const char* row = xpm[1 + colours + y];
        // Rows are stepped by pitch, since SDL may pad them beyond width * bpp.
        auto* line = static_cast<uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < width; ++x) {
            const auto c = static_cast<unsigned char>(row[x]);
            const SDL_Color& colour = table[c];
            write_pixel(line + x * bpp, bpp, SDL_MapRGB(surface->format, colour.r, colour.g, colour.b));
            // Pixel x = 10 sets 0x80 >> 2 = 0x20 in the row's second byte.
            if (!mask.empty() && c != transparent)
                mask[y * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return surface;
}

} // namespace vexo
