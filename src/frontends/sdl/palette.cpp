// The colour side of the palette: how the LCD controller's state becomes colours.
#include "frontends/sdl/palette.h"

#include <algorithm>

#include "config/settings.h"
#include "hw/lcd.h"
#include "frontends/sdl/program.h"

namespace vexo {

int grey_levels_for(int lcd_scales, int refresh) {
    if (lcd_scales == 2) return 1;
    return std::clamp(refresh / 8, 1, max_grey_levels);
}

int afterglow_frames(int refresh) { return std::clamp(refresh / 2, 1, 180); }

int shading_scales(const lcd_state& lcd) { return lcd.tool_screen ? 2 : settings.machine.lcd_scales; }

int grey_levels(const lcd_state& lcd) { return grey_levels_for(shading_scales(lcd), settings.machine.refresh); }

int contrast_level(const lcd_state& lcd) {
    if (lcd.lcd_all_on && lcd.lcd_display_off) return 0;
    if (lcd.lcd_blank) return 0;
    if (lcd.lcd_all_on) return 32;
    if (lcd.lcd_display_off) return 0;
    return std::min(lcd.lcd_contrast + (lcd.lcd_boost ? 2 : 0), 32);
}

namespace {

// (a * wa + b * wb) / divisor per channel, integer division.
lcd_colour blend(lcd_colour a, int wa, lcd_colour b, int wb, int divisor) {
    auto channel = [&](uint8_t ca, uint8_t cb) {
        return static_cast<uint8_t>(std::clamp((ca * wa + cb * wb) / divisor, 0, 255));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

lcd_mix mix_colours(uint32_t back_rgb, uint32_t off_rgb, uint32_t on_rgb, bool reverse, int level) {
    level = std::clamp(level, 0, 32);
    const lcd_colour back = colour_from_rgb(back_rgb);
    lcd_colour off = colour_from_rgb(off_rgb);
    lcd_colour on = colour_from_rgb(on_rgb);
    if (reverse) std::swap(off, on);
    if (level <= 15)
        return {back, blend(off, level, back, 15 - level, 15), blend(on, level, back, 15 - level, 15)};
    return {blend(back, 32 - level, off, level - 15, 17), blend(on, level - 15, off, 32 - level, 17), on};
}

} // namespace

lcd_mix mix_lcd_colours(const lcd_state& lcd, int level) {
    return mix_colours(settings.lcd_back, settings.lcd_off, settings.lcd_on, lcd.lcd_reverse != 0, level);
}

lcd_colour ramp_colour(lcd_colour off, lcd_colour on, int n, int step, int scales) {
    if (n < 1) return on; // a ramp without steps has only its on end
    step = std::clamp(step, 0, n);
    // A ramp of n steps has n + 1 shades: asking for more leaves every step its own shade.
    const int64_t shades = std::min<int64_t>(scales, n + 1);
    // Quantising needs two shades at least; 1 and negative values leave the ramp as it is.
    if (shades < 2) return blend(off, n - step, on, step, n);
    // The nearest of the shades, evenly spaced from off to on: half way is half way.
    const auto top = static_cast<int>(shades - 1);
    const int shade = static_cast<int>((2 * int64_t{step} * top + n) / (2 * int64_t{n}));
    return blend(off, top - shade, on, shade, top);
}

std::array<lcd_colour, palette_size> palette_table(const lcd_mix& mix, int n, int zoom, int scales) {
    std::array<lcd_colour, palette_size> table{};
    table[1] = {0x50, 0x50, 0x70}; // face of most keys
    table[2] = {0x20, 0x70, 0x60}; // BASIC, TEXT
    table[3] = {0xB0, 0x90, 0x30}; // 2ndF
    table[4] = {0xB0, 0x50, 0x50}; // CLS
    // One pixel per dot washes white legends out; the small ones get softer tints.
    const bool small = zoom <= 1;
    table[5] = small ? lcd_colour{0xCC, 0xCC, 0xEE} : lcd_colour{0xFF, 0xFF, 0xFF};
    table[6] = small ? lcd_colour{0xDD, 0xFF, 0xCC} : lcd_colour{0xFF, 0xFF, 0xFF};
    table[7] = small ? lcd_colour{0xFF, 0xEE, 0xDD} : lcd_colour{0xFF, 0xFF, 0xFF};
    table[8] = small ? lcd_colour{0xFF, 0xCC, 0xCC} : lcd_colour{0xFF, 0xFF, 0xFF};
    table[palette_background] = mix.background;
    n = std::clamp(n, 1, max_grey_levels);
    for (int s = 0; s <= n; ++s) table[palette_ramp + s] = ramp_colour(mix.off, mix.on, n, s, scales);
    return table;
}

palette_inputs palette_inputs_of(const lcd_state& lcd, int zoom) {
    return {.level = contrast_level(lcd),
            .reverse = lcd.lcd_reverse != 0,
            .scales = shading_scales(lcd),
            .grey_levels = grey_levels(lcd),
            .back = settings.lcd_back,
            .off = settings.lcd_off,
            .on = settings.lcd_on,
            .zoom = zoom};
}

std::array<lcd_colour, palette_size> palette_table(const palette_inputs& in) {
    return palette_table(mix_colours(in.back, in.off, in.on, in.reverse, in.level), in.grey_levels, in.zoom,
                         in.scales);
}

} // namespace vexo
