#pragma once
// The LCD colours: the configured colours mixed by the controller's contrast state, the shade
// ramp between the off and on dot colours, and the fixed colours of the key panel.
#include <array>
#include <cstdint>

namespace vexo {

struct lcd_state; // hw/lcd.h

struct lcd_colour {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const lcd_colour&) const = default;
};

constexpr lcd_colour colour_from_rgb(uint32_t rgb) {
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

struct lcd_mix {
    lcd_colour background, off, on;
    bool operator==(const lcd_mix&) const = default;
};

inline constexpr int palette_size = 64;
inline constexpr int palette_background = 16; // the LCD background
inline constexpr int palette_ramp = 17;       // step 0 (off) .. step grey_levels (on)
inline constexpr int max_grey_levels = 45;    // refresh 360 / 8
inline constexpr int max_shade_steps = max_grey_levels + 1;

// The shade count in effect: two while a built-in tool's screen shows, else the configured
// lcd_scales.
int shading_scales(const lcd_state& lcd);
// Steps of the dot shade ramp: 1 for two-level dots, else one per frame of an eighth of a
// second; kept in 1..45 so the ramp always has an off and an on end.
int grey_levels_for(int lcd_scales, int refresh);
// The value for the LCD's shading and the configured refresh rate.
int grey_levels(const lcd_state& lcd);
// Frames the fading shading averages each dot's lit time over: about half a second, whatever
// the number of shades, so that a picture flickered every few frames (or at a period that is no
// whole number of frames) comes out as one steady grey.
int afterglow_frames(int refresh);

// 0 (nothing visible) .. 15 (the configured colours) .. 32 (everything darker) from the LCD
// controller's contrast, boost, blank, all-on and display-off state.
int contrast_level(const lcd_state& lcd);
// Background, off-dot and on-dot colours at a level; the dot colours swap when the controller
// shows the display reversed.
lcd_mix mix_lcd_colours(const lcd_state& lcd, int level);
// Shade step of n between off and on, quantised to `scales` shades when that is 2 or more (and
// fewer than the n + 1 the ramp has). Step 0 is off and step n on, whatever the shades.
lcd_colour ramp_colour(lcd_colour off, lcd_colour on, int n, int step, int scales);

// The whole table: key faces and legends, the background and the n + 1 ramp shades.
std::array<lcd_colour, palette_size> palette_table(const lcd_mix& mix, int n, int zoom, int scales);

// Everything a palette is made of. The host builds a new one only when this differs from what
// the last one was made of, so a program that flips contrast or reverse video many times in a
// frame costs one rebuild at the end of the frame, and none if it ends where it began.
struct palette_inputs {
    int level = 0; // contrast_level
    bool reverse = false;
    int scales = 0; // shading_scales
    int grey_levels = 1;
    uint32_t back = 0, off = 0, on = 0; // the configured colours
    int zoom = 1;
    bool operator==(const palette_inputs&) const = default;
};

palette_inputs palette_inputs_of(const lcd_state& lcd, int zoom);
// The table for those inputs.
std::array<lcd_colour, palette_size> palette_table(const palette_inputs& in);

} // namespace vexo
