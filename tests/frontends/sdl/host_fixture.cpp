/*
 * Puts the SDL front end and a machine into a known state for the tests and reads pixels back as
 * raw values. Opening a window resets the shared settings and video state first, then applies the
 * test's choices, and sets the video mode last because that step works from them. The colour
 * helpers look up the same raw values, so a test can compare them with a read pixel at the depth
 * in use.
 */
#include "host_fixture.h"

#include <cstring>

#include "config/settings.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/video.h"
#include "support/front_end.h"
#include "frontends/sdl/program.h"

namespace vexo::test {

std::unique_ptr<machine> new_machine() {
    auto m = std::make_unique<machine>();
    machine_init(*m);
    return m;
}

void start_sdl() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
}

void open_window(machine& m, int model_index, int zoom, bool software_key, int bits) {
    start_sdl();
    reset_front_end();
    // Assigned in place, so a reference the test already holds stays valid.
    m = machine{};
    machine_init(m);
    select_model(m.config, model_index);
    settings.zoom = zoom;
    settings.software_key = software_key ? 1 : 0;
    m.lcd.lcd_contrast = 15;
    video.force_bits_per_pixel = bits;
    set_video_mode(m);
}

uint32_t read_pixel(int x, int y) {
    const uint8_t* at = pixel_address(x, y);
    switch (video.bytes_per_pixel) {
    case 1: return at[0];
    case 2: {
        uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    // Three bytes have no integer type to copy into, so they are joined lowest byte first.
    case 3: return static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16);
    default: {
        uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    }
}

uint32_t background_pixel() { return video.pixel_values[palette_background]; }
uint32_t off_pixel() { return video.pixel_values[palette_ramp]; }
// The ramp starts at the off colour and ends grey_levels steps later at full on.
uint32_t on_pixel() { return video.pixel_values[palette_ramp + video.grey_levels]; }
uint32_t shade_pixel(int step) { return video.pixel_values[palette_ramp + step]; }

} // namespace vexo::test
