#pragma once
// The model's drawing rectangles turned into host pixels, and the LCD layout the renderer walks.
#include <array>
#include <cstdint>

#include "base/model.h"

namespace vexo {

// Same field layout as SDL_Rect, so the renderer's lists can be handed to SDL as they are.
struct host_rect {
    int16_t x = 0, y = 0;
    uint16_t w = 0, h = 0;
    bool operator==(const host_rect&) const = default;
};

inline constexpr int zoom_min = 1;
inline constexpr int zoom_max = 16;

// Each value times zoom / 10, truncated: zoom is host pixels per LCD dot.
host_rect scale_rect(const model_rect& rect, int zoom);

// The zoom the window is built with: below 1 is taken as 1, above 16 as 16.
int effective_zoom(int zoom);
// Glyph sets exist for 1, 2 and 3 pixels per dot; larger zooms keep the largest.
int zoom_class_of(int zoom);

// Everything the renderer, the key panel and the pen need from the model, at one zoom.
struct screen_layout {
    int zoom = 1;
    host_rect window_rect, lcd_rect, keypad_rect;
    std::array<host_rect, soft_key_slots> key_rect{};
    std::array<host_rect, symbol_count> symbol_rect{};
    std::array<int32_t, symbol_count> symbol_row{};
    std::array<uint8_t, symbol_count> symbol_mask{};
    int cell_width = 0, cell_height = 0, text_columns = 0, text_rows = 0;
    int vram_stride = 0, vram_rows = 0;
    int lcd_width = 0; // cell_width * text_columns: the status byte's column
};

screen_layout build_screen_layout(const machine_model& model, int zoom);

// The window's size: the LCD panel, plus the key panel's width when it is shown.
int window_width(const screen_layout& layout, bool software_key);
int window_height(const screen_layout& layout);

// True when the LCD memory walk of the renderer stays inside lcd_vram for this layout.
bool cell_layout_valid(const screen_layout& layout);

// Lowest pixel column and row past the dots the renderer draws.
int lcd_extent_x(const screen_layout& layout);
int lcd_extent_y(const screen_layout& layout);

} // namespace vexo
