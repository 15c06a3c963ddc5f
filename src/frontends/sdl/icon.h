#pragma once
// The window icon: a picture in XPM text and the small reader that turns it into a surface.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <span>

namespace vexo {

// "32 32 8 1": 32 x 32 pixels, 8 colours, one character per pixel.
inline constexpr int icon_size = 32;
extern const std::array<const char*, 1 + 8 + icon_size> icon_xpm;

// A new surface in the display's format with the colour key set where the picture is
// transparent, or none for a picture this reader does not take. Fills the mask (one bit per
// pixel, most significant bit leftmost, rows of whole bytes) when one is given; a mask too
// small for the picture gives none.
SDL_Surface* build_icon(std::span<const char* const> xpm, std::span<uint8_t> mask);

} // namespace vexo
