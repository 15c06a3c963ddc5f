// The LCD renderers. lcd_vram holds 8 rows of vram_stride bytes; byte x of row r is dot column
// x, lines 8r..8r+7 with bit 0 on top, and byte lcd_width is the row's status byte. Screen line
// y shows memory line (y + lcd_start_line) mod 64. Cells are drawn 6 dots apart whatever their
// width, so the PC-E200's 5-dot cells keep a one-dot gap. Both renderers touch only what
// changed and hand SDL one rectangle per run of neighbouring changes.
#include "frontends/sdl/render.h"

#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "config/settings.h"
#include "frontends/sdl/caption.h"
#include "frontends/sdl/lcd_notice.h"
#include "frontends/sdl/render_state.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/soft_keys.h"
#include "frontends/sdl/video.h"
#include "frontends/sdl/program.h"

namespace vexo {

render_state renderer{};

namespace {

int memory_row(int row) { return ((row % 8) + 8) % 8; }

uint8_t status_byte(const lcd_state& lcd, int row) {
    const screen_layout& l = video.layout;
    return lcd.lcd_vram[memory_row(row) * l.vram_stride + l.lcd_width];
}

// The status bits of a symbol's row as the screen shows them: shifted by the start line.
uint8_t symbol_byte(const lcd_state& lcd, int symbol, int start) {
    const int q = video.layout.symbol_row[symbol] + start / 8, r = start % 8;
    return static_cast<uint8_t>(((status_byte(lcd, q + 1) << (8 - r)) & 0xFF) | (status_byte(lcd, q) >> r));
}

void set_mask_bits(uint8_t& byte, uint8_t mask, bool on) {
    byte = static_cast<uint8_t>(on ? (byte | mask) : (byte & ~mask));
}

// Cells widen the rectangle before them when it is on the same line and ends where they start.
void append_rect(SDL_Rect* list, int& count, const SDL_Rect& rect, bool merge) {
    if (merge && count > 0) {
        SDL_Rect& last = list[count - 1];
        if (last.y == rect.y && last.x + last.w == rect.x) {
            last.w = static_cast<Uint16>(last.w + rect.w);
            return;
        }
    }
    if (count < dirty_capacity) list[count++] = rect;
}

void blit_symbol(int symbol, int step) {
    const host_rect& r = video.layout.symbol_rect[symbol];
    blit_image(pixel_address(r.x, r.y), symbol_image(symbol, step), r.w, r.h);
}

} // namespace

int lcd_refresh(const machine& m) {
    // The picture under the pop-up stands still; it is drawn whole when the pop-up closes.
    if (popup_is_open()) return 0;
    window_refresh(m);
    if (video.screen == nullptr) return 0;
    if (settings.software_key) key_panel_refresh(m.ports);
    const int updated = shading_scales(m.lcd) == 2 ? render_two_level(m.lcd) : render_afterglow(m.lcd);
    lcd_notice_refresh(m.lcd);
    return updated;
}

void window_refresh(const machine& m) {
    palette_refresh(m.lcd);
    caption_refresh(m);
}

void lcd_redraw() { renderer.last_start_line = 255; }

void lcd_clear() {
    renderer.last_start_line = 255;
    if (video.screen == nullptr || !lock_screen()) return;
    const host_rect& w = video.layout.window_rect;
    for (int y = w.y; y < w.y + w.h; ++y)
        std::memcpy(pixel_address(w.x, y), video.background_row.data(),
                    std::size_t{w.w} * video.bytes_per_pixel);
    unlock_screen();
    renderer.whole_window_pending = true;
}

namespace {

// The SDL update of a run: the rectangles it drew (none at all when it drew none, unless
// `always`), or the whole window once after a repaint.
int update_after_run(int count, SDL_Rect* rects, bool always) {
    if (renderer.whole_window_pending) {
        renderer.whole_window_pending = false;
        update_whole_screen();
        return 1;
    }
    if (count == 0 && !always) return 0;
    update_screen_rects(count, rects);
    return 1;
}

} // namespace

int render_two_level(const lcd_state& lcd) {
    if (video.screen == nullptr) return 0;
    // Locked first: a frame that cannot be drawn must leave the start line it was drawn for,
    // or the next frame would take the old picture for the new start line's.
    if (!lock_screen()) return 0;
    const screen_layout& l = video.layout;
    const int start = lcd.lcd_start_line % 64;
    const bool unchanged = start == renderer.last_start_line;
    renderer.last_start_line = static_cast<uint8_t>(start);
    const int n = video.grey_levels;
    SDL_Rect* rects = renderer.two_level_rects.data();
    int& count = renderer.two_level_count;
    count = 0;

    for (int i = 0; i < symbol_count; ++i) {
        const uint8_t byte = symbol_byte(lcd, i, start), mask = l.symbol_mask[i];
        uint8_t& seen =
            renderer.shadow_vram[memory_row(l.symbol_row[i] + start / 8) * l.vram_stride + l.lcd_width];
        if (unchanged && ((byte ^ seen) & mask) == 0) continue;
        const bool on = (byte & mask) != 0;
        blit_symbol(i, on ? n : 0);
        set_mask_bits(seen, mask, on);
        append_rect(rects, count, to_sdl_rect(l.symbol_rect[i]), false);
    }

    if (video.cells_fit) {
        const int zoom = l.zoom, cw = l.cell_width, ch = l.cell_height, r = start % 8;
        const int rows = l.text_rows + (r != 0 ? 1 : 0);
        const uint8_t* off_strip = colour_strip(0);
        const uint8_t* on_strip = colour_strip(n);
        for (int row = 0; row < rows; ++row) {
            const uint8_t* memory = &lcd.lcd_vram[memory_row(row + start / 8) * l.vram_stride];
            uint8_t* shadow = &renderer.shadow_vram[row * l.vram_stride];
            const int top = (r != 0 && row == 0) ? r : 0;
            const int bottom = (r != 0 && row == l.text_rows) ? std::clamp(ch - r, 0, 8) : 0;
            const int y = l.lcd_rect.y + zoom * (8 * row - r + top);
            for (int cell = 0; cell < l.text_columns; ++cell) {
                const uint8_t* m = memory + cell * cw;
                uint8_t* s = shadow + cell * cw;
                if (!unchanged) {
                    // Every line of the cell differs from the shadow, so all of it is drawn.
                    for (int k = 0; k < cw; ++k) s[k] = static_cast<uint8_t>(~m[k] & (0xFF >> (8 - ch)));
                } else if (std::memcmp(m, s, 6) == 0) {
                    continue;
                }
                const int x = l.lcd_rect.x + zoom * 6 * cell;
                for (int k = 0; k < cw; ++k) {
                    if (m[k] == s[k]) continue;
                    unsigned v = m[k] >> top;
                    unsigned d = (0xFFu >> bottom) & (static_cast<unsigned>(m[k] ^ s[k]) >> top);
                    uint8_t* at = pixel_address(x + k * zoom, y);
                    for (; d != 0; d >>= 1, v >>= 1, at += static_cast<std::ptrdiff_t>(zoom) * video.pitch)
                        if (d & 1) draw_dot(at, (v & 1) ? on_strip : off_strip);
                    s[k] = m[k];
                }
                const int h = std::max(ch - top - bottom, 0);
                append_rect(rects, count,
                            {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(zoom * cw),
                             static_cast<Uint16>(zoom * h)},
                            true);
            }
        }
    }

    unlock_screen();
    return update_after_run(count, rects, false);
}

namespace {

// The shade step of a dot whose shares over the ring of `frames` frames sum to `sum`: the share
// of the time it was lit, as the nearest of the grey_levels steps.
int afterglow_step(int32_t sum, int frames) {
    const int64_t whole = int64_t{frames} * lcd_share_full;
    const int64_t step = (2 * int64_t{sum} * video.grey_levels + whole) / (2 * whole);
    return static_cast<int>(std::clamp<int64_t>(step, 0, video.grey_levels));
}

// The eight dots' shares of the last frame for memory byte `index`. A byte that the frame's end
// did not see as it is now (drawn straight into memory since) shows as it stands.
const uint8_t* byte_shares(const lcd_state& lcd, int index) {
    const auto i = static_cast<std::size_t>(index);
    const uint8_t value = lcd.lcd_vram[i];
    if (lcd.lit.seen[i] != value) return lcd_steady_shares[value].data();
    return &lcd.lit.share[i * 8];
}

// A symbol's share: the most lit of its bits, as the screen shows them through the start line.
uint8_t symbol_share(const lcd_state& lcd, int symbol, int start) {
    const screen_layout& l = video.layout;
    uint8_t most = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if ((l.symbol_mask[symbol] >> bit & 1) == 0) continue;
        const int line = l.symbol_row[symbol] * 8 + bit + start;
        const uint8_t share = byte_shares(lcd, memory_row(line / 8) * l.vram_stride + l.lcd_width)[line % 8];
        most = std::max(most, share);
    }
    return most;
}

} // namespace

int render_afterglow(const lcd_state& lcd) {
    if (video.screen == nullptr || !lock_screen()) return 0;
    const screen_layout& l = video.layout;
    const int frames = afterglow_frames(settings.machine.refresh);
    if (static_cast<int>(renderer.history_ring.size()) != frames) {
        // A ring of another length: the sums start again from a dark screen.
        renderer.history_ring.assign(static_cast<std::size_t>(frames), {});
        renderer.dot_counters = {};
        renderer.ring_position = 0;
    }
    if (renderer.ring_position >= frames) renderer.ring_position = 0;
    uint8_t* snapshot = renderer.history_ring[static_cast<std::size_t>(renderer.ring_position)].data();
    const int start = lcd.lcd_start_line % 64;
    SDL_Rect* rects = renderer.afterglow_rects.data();
    int& count = renderer.afterglow_count;
    count = 0;

    for (int i = 0; i < symbol_count; ++i) {
        const uint8_t share = symbol_share(lcd, i, start);
        uint8_t& then = snapshot[i];
        if (share == then) continue;
        int32_t& sum = renderer.dot_counters[i];
        sum += share - then;
        then = share;
        blit_symbol(i, afterglow_step(sum, frames));
        append_rect(rects, count, to_sdl_rect(l.symbol_rect[i]), false);
    }

    if (video.cells_fit) {
        const int zoom = l.zoom, cw = l.cell_width, ch = l.cell_height, r = start % 8;
        const int end = l.vram_rows * l.vram_stride;
        int p = (start / 8) * l.vram_stride, next = p + l.vram_stride, at = 0;
        for (int t = 0; t < l.text_rows; ++t) {
            if (p >= end) p = 0;
            if (next >= end) next = 0;
            const int y = l.lcd_rect.y + zoom * 8 * t;
            for (int cell = 0; cell < l.text_columns; ++cell) {
                for (int k = 0; k < cw; ++k, ++p, ++next, ++at) {
                    // The column's eight screen lines: memory lines r.. of this row, then the next's.
                    const uint8_t* upper = byte_shares(lcd, p);
                    uint8_t joined[8];
                    const uint8_t* fresh = upper;
                    if (r != 0) {
                        const uint8_t* lower = byte_shares(lcd, next);
                        std::memcpy(joined, upper + r, static_cast<std::size_t>(8 - r));
                        std::memcpy(joined + 8 - r, lower, static_cast<std::size_t>(r));
                        fresh = joined;
                    }
                    uint8_t* old = snapshot + symbol_count + at * 8;
                    if (std::memcmp(fresh, old, 8) == 0) continue;
                    const int x = l.lcd_rect.x + zoom * (6 * cell + k);
                    int32_t* dot = renderer.dot_counters.data() + symbol_count + at * 8;
                    uint8_t* pixel = pixel_address(x, y);
                    for (int j = 0; j < ch; ++j, pixel += static_cast<std::ptrdiff_t>(zoom) * video.pitch) {
                        dot[j] += fresh[j] - old[j];
                        draw_dot(pixel, colour_strip(afterglow_step(dot[j], frames)));
                    }
                    for (int j = ch; j < 8; ++j) dot[j] += fresh[j] - old[j];
                    std::memcpy(old, fresh, 8);
                    append_rect(rects, count,
                                {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(zoom),
                                 static_cast<Uint16>(zoom * ch)},
                                true);
                }
            }
            ++p, ++next, ++at; // the row's status byte
        }
    }

    renderer.ring_position = (renderer.ring_position + 1) % frames;
    unlock_screen();
    update_after_run(count, rects, true);
    return 1;
}

} // namespace vexo
