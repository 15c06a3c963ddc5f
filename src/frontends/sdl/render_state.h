#pragma once
// What the renderers remember between frames: the memory as last drawn, the afterglow history
// and sums, and the rectangles changed by the last run.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "base/model.h"
#include "frontends/sdl/palette.h"
#include "hw/lcd.h"

namespace vexo {

inline constexpr int max_vram_stride = lcd_vram_size / 8;
// Every symbol, plus every cell (two-level) or column (afterglow) of the largest layout.
inline constexpr int dirty_capacity = symbol_count + 8 * max_vram_stride;
inline constexpr int dot_counter_count = symbol_count + 8 * max_vram_stride * 8;

struct render_state {
    uint8_t last_start_line = 255; // 255: the next two-level run redraws everything
    bool whole_window_pending = false; // the window was repainted: the next run updates all of it once
    // Cell bytes at their screen text row, status bytes at the memory row that was read.
    std::array<uint8_t, lcd_vram_size> shadow_vram{};

    // The last afterglow_frames frames: each symbol's and each screen dot's share of the frame
    // (0..lcd_share_full), in the order of dot_counters. Made by the first afterglow run, so that
    // two-level shading holds none of it.
    std::vector<std::array<uint8_t, dot_counter_count>> history_ring;
    int ring_position = 0;
    // 18 symbols, then every dot by text row, memory column and line (eight lines a column,
    // drawn or not): the sum of its shares over the ring, lcd_share_full for a frame lit
    // throughout.
    std::array<int32_t, dot_counter_count> dot_counters{};

    std::array<SDL_Rect, dirty_capacity> two_level_rects{};
    int two_level_count = 0;
    std::array<SDL_Rect, dirty_capacity> afterglow_rects{};
    int afterglow_count = 0;
};

extern render_state renderer;

} // namespace vexo
