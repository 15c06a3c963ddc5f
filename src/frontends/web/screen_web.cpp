// The window surface on the page. The browser's SDL keeps a surface's pixels in a canvas: a lock
// reads the whole canvas back into the program's memory and an unlock copies every pixel out
// again and puts them all on the canvas, which at a large zoom costs more than the emulation
// itself. Here the surface is never locked: its pixels are a buffer of the program's own, where
// the renderer draws, the canvas is never read, and once a frame the part that changed is put
// on it straight from that buffer.
#include "frontends/web/screen_web.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "frontends/sdl/sdl_video.h"

namespace vexo {

namespace {

// The rectangle round the updates since the last flush, empty when x0 >= x1.
struct changed_area {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

changed_area changed{};

// The window surface's pixels, RGBA as the canvas takes them.
std::vector<uint32_t> surface_pixels;

void add_changed(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    if (changed.x0 >= changed.x1) {
        changed = {x, y, x + w, y + h};
        return;
    }
    changed = {std::min(changed.x0, x), std::min(changed.y0, y), std::max(changed.x1, x + w),
               std::max(changed.y1, y + h)};
}

// An ImageData over the surface's pixels (RGBA, the surface's pitch is its width's), kept
// while the memory and the surface stay where they are; the memory moves when it grows.
// clang-format off
EM_JS(void, put_surface_on_canvas, (const void* pixels, int width, int height, int x, int y, int w, int h), {
    var view = Module["vexoSurfaceView"];
    if (!view || view.buffer !== HEAPU8.buffer || view.pixels !== pixels || view.image.width !== width ||
        view.image.height !== height) {
        view = Module["vexoSurfaceView"] = {
            buffer : HEAPU8.buffer,
            pixels : pixels,
            image : new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height)
        };
    }
    Module["canvas"].getContext("2d").putImageData(view.image, 0, 0, x, y, w, h);
});
// clang-format on

} // namespace

bool lock_screen() {
    SDL_Surface* screen = video.screen;
    // The canvas takes rows of whole RGBA pixels, as the browser's SDL lays its surfaces out.
    if (screen == nullptr || video.fail_lock || screen->w <= 0 || screen->h <= 0 ||
        screen->pitch != screen->w * 4)
        return false;
    // A new surface (the browser's SDL gives one without pixels until a lock) gets the buffer,
    // opaque black as a window starts.
    const auto size = static_cast<std::size_t>(screen->w) * static_cast<std::size_t>(screen->h);
    if (screen->pixels != surface_pixels.data() || surface_pixels.size() != size) {
        surface_pixels.assign(size, SDL_MapRGB(screen->format, 0, 0, 0));
        screen->pixels = surface_pixels.data();
    }
    return true;
}

void unlock_screen() {}

void update_screen_rects(int count, SDL_Rect* rects) {
    ++video.update_calls;
    video.last_update_count = count;
    for (int i = 0; i < count; ++i) add_changed(rects[i].x, rects[i].y, rects[i].w, rects[i].h);
}

void update_whole_screen() {
    ++video.full_updates;
    if (video.screen != nullptr) add_changed(0, 0, video.screen->w, video.screen->h);
}

void web_screen_flush() {
    SDL_Surface* screen = video.screen;
    if (screen == nullptr || screen->pixels != surface_pixels.data() || screen->pitch != screen->w * 4) {
        changed = {};
        return;
    }
    const int x0 = std::max(changed.x0, 0), y0 = std::max(changed.y0, 0);
    const int x1 = std::min(changed.x1, screen->w), y1 = std::min(changed.y1, screen->h);
    changed = {};
    if (x0 >= x1 || y0 >= y1) return;
    put_surface_on_canvas(screen->pixels, screen->w, screen->h, x0, y0, x1 - x0, y1 - y0);
}

} // namespace vexo
