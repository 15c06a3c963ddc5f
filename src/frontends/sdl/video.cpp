// Bringing up SDL and the window: size from the model and the zoom, buffers, the key panel.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/machine.h"
#include "config/settings.h"
#include "frontends/sdl/caption.h"
#include "frontends/sdl/glyphs.h"
#include "frontends/sdl/icon.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/soft_keys.h"
#include "frontends/sdl/video.h"
#include "frontends/sdl/program.h"

namespace vexo {

namespace {

[[noreturn]] void video_failure(const char* what) {
    std::fprintf(stderr, "%s fail. %s\n", what, SDL_GetError());
    std::exit(1);
}

// A rectangle that reaches past the surface is cut to it, so that no drawing leaves the surface.
host_rect clip_to_surface(host_rect r, int width, int height) {
    const int x0 = std::clamp<int>(r.x, 0, width), y0 = std::clamp<int>(r.y, 0, height);
    const int x1 = std::clamp<int>(r.x + r.w, x0, width), y1 = std::clamp<int>(r.y + r.h, y0, height);
    return {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<uint16_t>(x1 - x0),
            static_cast<uint16_t>(y1 - y0)};
}

} // namespace

namespace {
// SDL's shutdown talks to the display, which may be gone: Xlib ends the process from inside
// SDL when its connection breaks, and SDL_Quit would then wait on that connection for ever. So
// only an end the program chose shuts SDL down.
bool sdl_quit_allowed = false;
} // namespace

void allow_sdl_quit() { sdl_quit_allowed = true; }

void shutdown_sdl() {
    if (sdl_quit_allowed) SDL_Quit();
}

namespace {

#ifndef __EMSCRIPTEN__
bool set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A window nobody can see would run until it is killed: without a display, SDL goes on with a
// driver that draws off the screen. A driver the user chose (SDL_VIDEODRIVER, or the headless
// run's) is taken as chosen.
[[noreturn]] void no_display() {
    std::fprintf(stderr, "vexo: no display: run with -headless=yes or set DISPLAY\n");
    std::exit(1);
}
#endif

} // namespace

int video_setup(const machine& m) {
#ifndef __EMSCRIPTEN__
    const bool driver_chosen = set("SDL_VIDEODRIVER");
    if (!driver_chosen && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) no_display();
#endif
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) video_failure("SDL_Init");
#ifndef __EMSCRIPTEN__
    if (char driver[32] = ""; !driver_chosen && SDL_VideoDriverName(driver, sizeof driver) != nullptr &&
                              (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
        SDL_Quit();
        no_display();
    }
#endif
    static bool registered = false;
    if (!registered) {
        std::atexit(shutdown_sdl);
        registered = true;
    }
    video.info = SDL_GetVideoInfo();
    if (video.info == nullptr) video_failure("SDL_GetVideoInfo");
#ifdef __EMSCRIPTEN__
    // The browser's SDL leaves the display format unset; its canvas takes 32 bits a pixel, and a
    // page has no window icon.
    video.force_bits_per_pixel = 32;
#else
    video.icon = build_icon(icon_xpm, video.icon_mask);
    if (video.icon != nullptr) SDL_WM_SetIcon(video.icon, video.icon_mask.data());
#endif
    SDL_EnableKeyRepeat(0, 30); // a delay of 0 switches repeat off: one press, one release per key
    set_video_mode(m);
    // The soft-key menu needs no attaching here: the right mouse button opens it (input).
    return 0;
}

void set_video_mode(const machine& m, bool keep_window) { set_video_mode_for(m.lcd, *m.config.model, keep_window); }

void set_video_mode_for(const lcd_state& lcd, const machine_model& model, bool keep_window) {
    if (video.info == nullptr) video.info = SDL_GetVideoInfo();
    if (video.info == nullptr) video_failure("SDL_GetVideoInfo");
    video.model = &model;
    set_caption(window_title(model.name));
    video.layout = build_screen_layout(model, settings.zoom);
    screen_layout& layout = video.layout;

    const int bits =
        video.force_bits_per_pixel != 0 ? video.force_bits_per_pixel : video.info->vfmt->BitsPerPixel;
    const Uint32 flags = SDL_HWSURFACE | (bits <= 8 ? SDL_HWPALETTE : 0);
    const int width = std::max(window_width(layout, settings.software_key != 0), 1);
    const int height = std::max(window_height(layout), 1);
    // SDL makes a new window at a small cost in memory it never gives back: one of this size
    // already is kept when asked.
    const bool same = keep_window && video.screen != nullptr && video.screen->w == width &&
                      video.screen->h == height && video.screen->format->BitsPerPixel == bits;
    if (!same) video.screen = SDL_SetVideoMode(width, height, bits, flags);
    if (video.screen == nullptr) video_failure("SDL_SetVideoMode");
    video.bytes_per_pixel = video.screen->format->BytesPerPixel;
    video.pitch = video.screen->pitch;
    // A new surface may hold anything; what no one draws (between the keys) is to be black.
    if (lock_screen()) {
        std::memset(video.screen->pixels, 0, static_cast<std::size_t>(video.pitch) * video.screen->h);
        unlock_screen();
    }

    const int w = video.screen->w, h = video.screen->h;
    layout.window_rect = clip_to_surface(layout.window_rect, w, h);
    for (host_rect& r : layout.symbol_rect) r = clip_to_surface(r, w, h);
    for (host_rect& r : layout.key_rect) r = clip_to_surface(r, w, h);
    video.cells_fit = cell_layout_valid(layout) && layout.lcd_rect.x >= 0 && layout.lcd_rect.y >= 0 &&
                      lcd_extent_x(layout) <= w && lcd_extent_y(layout) <= h;

    const int bpp = video.bytes_per_pixel, zoom = layout.zoom;
    video.background_row.assign(static_cast<std::size_t>(video.pitch) * zoom, 0);
    video.colour_strips.assign(static_cast<std::size_t>(max_shade_steps) * bpp * zoom, 0);
    std::size_t offset = 0;
    for (int i = 0; i < symbol_count; ++i) {
        video.symbol_image_offset[i] = offset;
        offset += static_cast<std::size_t>(bpp) * layout.symbol_rect[i].w * layout.symbol_rect[i].h;
    }
    video.symbol_step_bytes = offset;
    video.symbol_steps = 0; // sized by palette_rebuild for the steps in use
    video.symbol_images.clear();
    std::size_t key_bytes = 0;
    for (const host_rect& r : layout.key_rect)
        key_bytes = std::max<std::size_t>(key_bytes, std::size_t{r.w} * r.h * bpp);
    video.key_scratch.assign(key_bytes, 0);

    palette_rebuild(lcd);
    if (settings.software_key) {
        draw_key_panel();
        update_whole_screen();
    }
}

} // namespace vexo
