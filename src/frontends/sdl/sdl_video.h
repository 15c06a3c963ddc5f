#pragma once
// The host window as SDL sees it: the surface, the pixel values of the palette and the drawing
// buffers in the surface's format. Host-only state, apart from the emulated machine's.
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/model.h"
#include "frontends/sdl/geometry.h"
#include "frontends/sdl/palette.h"

namespace vexo {

struct host_video {
    SDL_Surface* screen = nullptr;
    const SDL_VideoInfo* info = nullptr;
    const machine_model* model = nullptr; // the model the window was built for
    screen_layout layout;
    bool cells_fit = false; // the dot matrix lies inside the surface
    int bytes_per_pixel = 0;
    int pitch = 0;
    int grey_levels = 1;

    std::array<SDL_Color, palette_size> palette_colours{};
    palette_inputs palette_built_from{.level = -1}; // matches no state: the first refresh builds
    int palette_builds = 0;
    std::array<uint32_t, 256> pixel_values{};

    std::vector<uint8_t> background_row; // pitch * zoom bytes of the background
    std::vector<uint8_t> colour_strips;  // one strip of zoom pixels per shade step
    std::vector<uint8_t> symbol_images;  // per shade step, the 18 symbol images one after another
    std::array<std::size_t, symbol_count> symbol_image_offset{};
    std::size_t symbol_step_bytes = 0;
    int symbol_steps = 0; // shade steps the symbol buffer holds
    std::vector<uint8_t> key_scratch;

    SDL_Surface* icon = nullptr;
    std::array<uint8_t, 128> icon_mask{};

    // Counted so that one can see what a frame cost in SDL calls.
    int update_calls = 0;      // SDL_UpdateRects
    int last_update_count = 0; // rectangles of the last one
    int full_updates = 0;      // whole-window updates

    // For tests: a depth other than the display's, and locks that fail as a lost surface's do.
    int force_bits_per_pixel = 0;
    bool fail_lock = false;
};

extern host_video video;

// Opens the window for a model at the configured zoom and draws the given LCD in it; exits with
// status 1 when SDL cannot make the window (keep_window as set_video_mode's).
void set_video_mode_for(const lcd_state& lcd, const machine_model& model, bool keep_window = false);

// false when the surface cannot be locked; then nothing may be drawn.
bool lock_screen();
void unlock_screen();

inline uint8_t* pixel_address(int x, int y) {
    return static_cast<uint8_t*>(video.screen->pixels) + static_cast<std::ptrdiff_t>(y) * video.pitch +
           static_cast<std::ptrdiff_t>(x) * video.bytes_per_pixel;
}
inline uint8_t* colour_strip(int step) {
    return video.colour_strips.data() +
           static_cast<std::size_t>(step) * video.bytes_per_pixel * video.layout.zoom;
}
inline uint8_t* symbol_image(int symbol, int step) {
    return video.symbol_images.data() + static_cast<std::size_t>(step) * video.symbol_step_bytes +
           video.symbol_image_offset[symbol];
}

// Pixel routines, all in the surface's format.
void fill_pixels(uint8_t* destination, uint32_t pixel, std::size_t byte_count);
void blit_image(uint8_t* surface_address, const uint8_t* image, int w, int h);
void draw_dot(uint8_t* surface_address, const uint8_t* strip);
void render_glyph(uint8_t* image, int w, int h, int glyph_width, int glyph_rows, const uint8_t* glyph_bits,
                  uint32_t background, uint32_t foreground);

void update_screen_rects(int count, SDL_Rect* rects);
void update_whole_screen();

inline SDL_Rect to_sdl_rect(const host_rect& r) { return {r.x, r.y, r.w, r.h}; }

} // namespace vexo
