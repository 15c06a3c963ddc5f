#include "frontends/sdl/lcd_notice.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "frontends/sdl/render.h"
#include "frontends/sdl/sdl_video.h"
#include "iocs/console.h"

namespace vexo {

lcd_notice_state lcd_notice{};

namespace {

inline constexpr int band_face = 1;   // the face colour of most keys
inline constexpr int band_legend = 5; // the colour of their legends

// The band's rectangle in host pixels: the two bottom text rows, as far as dots are drawn.
host_rect band_rect() {
    const screen_layout& l = video.layout;
    const int rows = std::min(l.text_rows, 2);
    const int top = l.lcd_rect.y + l.zoom * 8 * (l.text_rows - rows);
    const int right = std::min(lcd_extent_x(l), video.screen->w);
    const int bottom = std::min({top + l.zoom * 8 * rows, lcd_extent_y(l), video.screen->h});
    if (rows < 1 || right <= l.lcd_rect.x || bottom <= top) return {};
    return {static_cast<int16_t>(l.lcd_rect.x), static_cast<int16_t>(top),
            static_cast<uint16_t>(right - l.lcd_rect.x), static_cast<uint16_t>(bottom - top)};
}

// Whether the band's dot at column x, line y (both from its top left) is a legend dot: one
// blank line above each of its two text lines, glyphs 6 dots apart.
bool legend_dot(int x, int y, int columns) {
    const int line = y < 8 ? 0 : 1;
    const int glyph_line = y - 8 * line - 1;
    if (glyph_line < 0 || glyph_line >= 7) return false;
    const std::string& text = lcd_notice.lines[static_cast<std::size_t>(line)];
    const std::size_t from = text.size() > static_cast<std::size_t>(columns) ? text.size() - columns : 0;
    const std::size_t at = from + static_cast<std::size_t>(x / 6);
    if (at >= text.size() || x % 6 >= 5) return false;
    const auto code = static_cast<uint8_t>(text[at]);
    return (console_font[std::size_t{code} * 7 + static_cast<std::size_t>(x % 6)] >> glyph_line) & 1;
}

void draw_band() {
    const host_rect r = band_rect();
    if (r.w == 0 || !lock_screen()) return;
    const int zoom = video.layout.zoom, columns = video.layout.text_columns;
    const uint32_t face = video.pixel_values[band_face], legend = video.pixel_values[band_legend];
    for (int py = 0; py < r.h; ++py) {
        uint8_t* row = pixel_address(r.x, r.y + py);
        for (int px = 0; px < r.w;) {
            const bool lit = legend_dot(px / zoom, py / zoom, columns);
            const int run = std::min(zoom - px % zoom, r.w - px);
            fill_pixels(row + static_cast<std::ptrdiff_t>(px) * video.bytes_per_pixel, lit ? legend : face,
                        static_cast<std::size_t>(run) * video.bytes_per_pixel);
            px += run;
        }
    }
    unlock_screen();
    SDL_Rect update = to_sdl_rect(r);
    update_screen_rects(1, &update);
    lcd_notice.drawn = true;
}

} // namespace

void lcd_notice_show(std::string first, std::string second, uint32_t ms) {
    lcd_notice.lines = {std::move(first), std::move(second)};
    lcd_notice.since = SDL_GetTicks();
    lcd_notice.ms = ms;
}

void lcd_notice_dismiss() { lcd_notice.ms = 0; }

void lcd_notice_lift() {
    if (!lcd_notice.drawn) return;
    lcd_notice.drawn = false;
    if (video.screen == nullptr) return;
    // As a new palette does: the whole LCD drawn again from the memory the band lay over.
    lcd_clear();
    render_two_level(lcd_notice.under);
}

void lcd_notice_refresh(const lcd_state& lcd) {
    if (lcd_notice.lines[0].empty() && lcd_notice.lines[1].empty()) return;
    if (SDL_GetTicks() - lcd_notice.since >= lcd_notice.ms) {
        lcd_notice.lines = {};
        lcd_notice_lift();
        return;
    }
    if (video.screen == nullptr || !video.cells_fit) return;
    lcd_notice.under = lcd;
    draw_band();
}

} // namespace vexo
