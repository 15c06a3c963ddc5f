// Scaling the model's rectangles (tenths of a dot) to host pixels.
#include "frontends/sdl/geometry.h"

#include <algorithm>

#include "hw/lcd.h"

namespace vexo {

host_rect scale_rect(const model_rect& rect, int zoom) {
    // 64-bit products: the table is small, but a rectangle read from anywhere must not overflow.
    auto scale = [zoom](int32_t value) { return static_cast<int64_t>(value) * zoom / 10; };
    return {static_cast<int16_t>(scale(rect.x)), static_cast<int16_t>(scale(rect.y)),
            static_cast<uint16_t>(scale(rect.w)), static_cast<uint16_t>(scale(rect.h))};
}

int effective_zoom(int zoom) { return std::clamp(zoom, zoom_min, zoom_max); }

int zoom_class_of(int zoom) { return std::clamp(zoom, 1, 3); }

screen_layout build_screen_layout(const machine_model& model, int zoom) {
    screen_layout layout;
    layout.zoom = effective_zoom(zoom);
    const int z = layout.zoom;
    layout.window_rect = scale_rect(model.window_rect, z);
    layout.lcd_rect = scale_rect(model.lcd_rect, z);
    for (int slot = 0; slot < soft_key_slots; ++slot)
        layout.key_rect[slot] = scale_rect(model.key_rect[slot], z);
    for (int i = 0; i < symbol_count; ++i) layout.symbol_rect[i] = scale_rect(model.symbol_rect[i], z);
    layout.keypad_rect = scale_rect(model.keypad_rect, z);
    layout.symbol_row = model.symbol_row;
    layout.symbol_mask = model.symbol_mask;
    layout.cell_width = model.cell_width;
    layout.cell_height = model.cell_height;
    layout.text_columns = model.text_columns;
    layout.text_rows = model.text_rows;
    layout.vram_stride = model.vram_stride;
    layout.vram_rows = model.vram_rows;
    layout.lcd_width = model.cell_width * model.text_columns;
    return layout;
}

int window_width(const screen_layout& layout, bool software_key) {
    return layout.window_rect.x + layout.window_rect.w + (software_key ? layout.keypad_rect.w : 0);
}

int window_height(const screen_layout& layout) { return layout.window_rect.y + layout.window_rect.h; }

bool cell_layout_valid(const screen_layout& l) {
    // Eight memory rows of the stride must fit lcd_vram, each row ends with its status byte,
    // and the six bytes compared per cell stay inside lcd_vram even in the last row.
    return l.cell_width >= 1 && l.cell_width <= 6 && l.cell_height >= 1 && l.cell_height <= 8 &&
           l.text_columns >= 1 && l.text_rows >= 1 && l.text_rows <= 7 && l.vram_rows >= 1 &&
           l.vram_rows <= 8 && l.vram_stride >= 1 && l.vram_stride * 8 <= lcd_vram_size &&
           l.lcd_width + 1 == l.vram_stride &&
           7 * l.vram_stride + (l.text_columns - 1) * l.cell_width + 6 <= lcd_vram_size;
}

int lcd_extent_x(const screen_layout& l) {
    return l.lcd_rect.x + l.zoom * (6 * (l.text_columns - 1) + std::max(l.cell_width, 1));
}

// One line more than the text rows: with the start line off a row boundary, the last row's
// eighth bit of 7-line cells lands there.
int lcd_extent_y(const screen_layout& l) { return l.lcd_rect.y + l.zoom * (8 * l.text_rows + 1); }

} // namespace vexo
