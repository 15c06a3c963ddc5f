// Installing the palette on the surface and repainting everything drawn from it, when what the
// palette is made of changed.
#include "config/settings.h"
#include "frontends/sdl/glyphs.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/video.h"
#include "frontends/sdl/program.h"

namespace vexo {

namespace {

void install_colours(int n) {
    const int used = n + 18;
    if (video.bytes_per_pixel == 1) {
        for (int i = 0; i < 256; ++i) video.pixel_values[i] = static_cast<uint32_t>(i);
        // Logical as well as physical: the compatibility layer shows 8-bit surfaces through the
        // logical palette.
        SDL_SetPalette(video.screen, SDL_LOGPAL | SDL_PHYSPAL, video.palette_colours.data(), 0, used);
    } else {
        for (int i = 0; i < used; ++i) {
            const SDL_Color& c = video.palette_colours[i];
            video.pixel_values[i] = SDL_MapRGB(video.screen->format, c.r, c.g, c.b);
        }
    }
}

void refill_drawing_buffers(int n) {
    const int bpp = video.bytes_per_pixel, zoom = video.layout.zoom;
    fill_pixels(video.background_row.data(), video.pixel_values[palette_background],
                video.background_row.size());
    for (int s = 0; s <= n; ++s)
        fill_pixels(colour_strip(s), video.pixel_values[palette_ramp + s],
                    static_cast<std::size_t>(bpp) * zoom);

    // The symbol buffer grows when a palette needs more steps than any before it.
    if (video.symbol_steps < n + 1) {
        video.symbol_steps = n + 1;
        video.symbol_images.assign(video.symbol_step_bytes * video.symbol_steps, 0);
    }
    const int zoom_class = zoom_class_of(zoom);
    for (int i = 0; i < symbol_count; ++i) {
        const host_rect& r = video.layout.symbol_rect[i];
        const glyph& g = symbol_glyph(zoom_class, i, video.model != nullptr ? video.model->index : 0);
        for (int s = 0; s <= n; ++s)
            render_glyph(symbol_image(i, s), r.w, r.h, g.width, g.rows, g.bits,
                         video.pixel_values[palette_background], video.pixel_values[palette_ramp + s]);
    }
}

int palette_zoom() { return video.screen != nullptr ? video.layout.zoom : effective_zoom(settings.zoom); }

} // namespace

void palette_rebuild(const lcd_state& lcd) {
    const palette_inputs in = palette_inputs_of(lcd, palette_zoom());
    const auto table = palette_table(in);
    for (int i = 0; i < palette_size; ++i) video.palette_colours[i] = {table[i].r, table[i].g, table[i].b, 0};
    const int n = in.grey_levels;
    video.grey_levels = n;
    video.palette_built_from = in;
    ++video.palette_builds;
    if (video.screen == nullptr) return; // no window yet: the colours wait for it
    install_colours(n);
    refill_drawing_buffers(n);
    lcd_clear();
    render_two_level(lcd); // whatever the shading: every cell and symbol in the new colours
}

int palette_refresh(const lcd_state& lcd) {
    if (palette_inputs_of(lcd, palette_zoom()) == video.palette_built_from) return 0;
    palette_rebuild(lcd);
    return 1;
}

} // namespace vexo
