#pragma once
// The built-in table of the three emulated models: everything that differs by model as data.
#include <array>
#include <cstdint>

namespace vexo {

// x, y, w, h in tenths of a host pixel at zoom 1.
struct model_rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

inline constexpr int symbol_count = 18;
// On-screen keys by slot: slots 1..81 are the keys of those codes, the last one is the key of
// the system menu.
inline constexpr int soft_key_slots = 83;
inline constexpr int menu_key_slot = soft_key_slots - 1;
inline constexpr int menu_key_code = 3072; // key_menu of hw/keys.h

constexpr int soft_key_slot(int code) { return code == menu_key_code ? menu_key_slot : code; }
constexpr int soft_key_code(int slot) { return slot == menu_key_slot ? menu_key_code : slot; }

struct machine_model {
    int32_t index;
    const char* name;
    int32_t clock_hz;
    int32_t key_hold_cycles;
    int32_t cell_width;
    int32_t cell_height;
    int32_t text_columns;
    int32_t text_rows;
    int32_t vram_stride;
    int32_t lcd_lines;
    int32_t iocs_columns;
    int32_t vram_rows;
    // The page of the LCD memory whose last column holds the status symbols' byte, and so the
    // last column a page has (the paged controllers of the PC-E200 and PC-G815).
    int32_t lcd_status_column;
    // The port whose write of C0h + 8 x page moves the display start page; 0 for the PC-G850's
    // controller, which scrolls by its start line, and whose console keeps its top page in RAM.
    uint8_t lcd_page_port;
    int32_t lcd_contrast_start; // the contrast a configured machine's controller starts with
    int32_t key_scan_cost;      // T-states of the native key scan (BE53 and its kin)
    std::array<int32_t, symbol_count> symbol_row;
    std::array<uint8_t, symbol_count> symbol_mask;
    model_rect window_rect;
    model_rect lcd_rect;
    std::array<model_rect, symbol_count> symbol_rect;
    model_rect keypad_rect;
    std::array<model_rect, soft_key_slots> key_rect;
};

// The dot matrix: the text columns' cells side by side, the text rows eight dot lines each.
constexpr int lcd_width_of(const machine_model& model) { return model.cell_width * model.text_columns; }
constexpr int lcd_height_of(const machine_model& model) { return model.text_rows * 8; }
// The PC-G850 scrolls by moving its controller's start line; the others move a start page.
constexpr bool lcd_scrolls_by_line(const machine_model& model) { return model.lcd_page_port == 0; }

inline constexpr int model_e200 = 0;
inline constexpr int model_g815 = 1;
inline constexpr int model_g850 = 2;

// model_index is always 0, 1 or 2.
const machine_model& machine_model_get(int model_index);

} // namespace vexo
