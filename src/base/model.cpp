// The three emulated models as data. The status symbols and the soft keys are written as one
// grid each, a row per symbol or key with a column group per model, and each model's record
// takes its column out of the grid, so that a row can be checked against the others at a glance.
#include "base/model.h"

#include "base/keys.h"

namespace vexo {
namespace {

// Where one status symbol lives in LCD memory and where it is drawn. The two halves are separate:
// row and mask decide whether it is lit, rect only places it. Symbol 0 of the PC-E200 is lit by
// bit 0x40 of row 3's status byte and drawn at x 13, y 39 in host pixels at zoom 1.
struct symbol_cell {
    int32_t row;  // lcd_vram row whose status byte holds the symbol
    // One bit, or 0 for a symbol the model lacks: anything ANDed with 0 is 0, so symbol 17 stays
    // dark on the PC-G850 whatever row 0 holds.
    uint8_t mask; // bit of that byte
    model_rect rect;
};

// The position of a line in symbol_grid is the symbol's number, the same for all three models, so
// a reordered line renumbers symbols in every table built from the grid.
struct symbol_line {
    symbol_cell e200_g815; // the PC-E200 and the PC-G815 share their symbol data
    symbol_cell g850;
};

// clang-format off
constexpr std::array<symbol_line, symbol_count> symbol_grid = {{
    //         E200/G815: row  mask   x     y    w    h         G850: row  mask   x     y    w    h
    /*  0 */ {{3, 0x40, { 130, 390,  90, 48}},            {0, 0x02, {1630,  10,  90, 48}}},
    /*  1 */ {{3, 0x20, { 250, 390,  90, 48}},            {0, 0x08, {1720,  10,  90, 48}}},
    /*  2 */ {{3, 0x08, { 550, 390, 120, 48}},            {0, 0x40, {1630,  60, 120, 48}}},
    /*  3 */ {{3, 0x10, { 370, 390, 120, 48}},            {1, 0x08, {1630, 110, 120, 48}}},
    /*  4 */ {{7, 0x20, {1090, 390, 120, 48}},            {2, 0x01, {1630, 160, 120, 48}}},
    /*  5 */ {{0, 0x10, { 670,   2, 120, 48}},            {2, 0x20, {1630, 210, 120, 48}}},
    /*  6 */ {{4, 0x04, {1150,   2,  60, 48}},            {2, 0x80, {1750, 210,  60, 48}}},
    /*  7 */ {{0, 0x02, { 190,   2, 120, 48}},            {3, 0x04, {1630, 260, 120, 48}}},
    /*  8 */ {{0, 0x04, { 310,   2,  90, 48}},            {3, 0x80, {1630, 310,  90, 48}}},
    /*  9 */ {{0, 0x08, { 430,   2,  60, 48}},            {4, 0x02, {1720, 310,  60, 48}}},
    /* 10 */ {{4, 0x40, { 790,   2,  60, 48}},            {4, 0x10, {1630, 360,  60, 48}}},
    /* 11 */ {{4, 0x20, { 850,   2,  30, 48}},            {4, 0x40, {1690, 360,  30, 48}}},
    /* 12 */ {{4, 0x10, { 880,   2,  90, 48}},            {5, 0x01, {1720, 360,  90, 48}}},
    /* 13 */ {{4, 0x08, { 970,   2, 150, 48}},            {5, 0x04, {1630, 410, 150, 48}}},
    /* 14 */ {{7, 0x40, {1210, 390, 150, 48}},            {5, 0x10, {1630, 460, 150, 48}}},
    /* 15 */ {{0, 0x01, {  10,   2, 120, 48}},            {5, 0x40, {  10, 410, 120, 48}}},
    /* 16 */ {{4, 0x01, {1300,   2, 150, 48}},            {5, 0x80, {  10, 460, 150, 48}}},
    /* 17 */ {{4, 0x02, {1270,   2,  30, 48}},            {0, 0x00, {   0,   0,   0,  0}}}, // never lit on the G850
}};
// clang-format on

struct soft_key_line {
    // The menu key's code, 3072, lies far past the 83 entries of key_rect, so key_rects turns
    // codes into slots first; for the other keys slot and code are equal.
    int code; // key_code, the index into key_rect
    int e200_x, e200_y;
    int g815_x, g815_y;
    int g850_x, g850_y;
};

inline constexpr int soft_key_width = 80;
inline constexpr int soft_key_height = 60;

// clang-format off
constexpr std::array<soft_key_line, 25> soft_key_grid = {{
    // key             E200 x, y      G815 x, y      G850 x, y
    {key_off,          1470, 180,     1480, 180,     2240,  40},
    {key_basic,        1470, 300,     1480, 300,     1840,  40},
    {key_text,         1570, 300,     1580, 300,     1940,  40},
    {key_ans,          1670, 300,     1680, 300,     2140,  40},
    {key_const,        1670, 180,     1680, 180,     2040,  40},
    {key_pi,           1770, 300,     1780, 300,     1840, 400},
    {key_close_paren,  2270, 300,     2280, 300,     2340, 400},
    {key_npr,          1770, 180,     1780, 180,     1840, 280},
    {key_deg,          1870, 180,     1880, 180,     1940, 280},
    {key_sqr,          1870, 300,     1880, 300,     1940, 400},
    {key_squ,          1970, 300,     1980, 300,     2040, 400},
    {key_caret,        2070, 300,     2080, 300,     2140, 400},
    {key_open_paren,   2170, 300,     2180, 300,     2240, 400},
    {key_rcp,          2170, 180,     2180, 180,     2240, 280},
    {key_mdf,          2270, 180,     2280, 180,     2340, 280},
    {key_2ndf,         1770,  60,     1780,  60,     1840, 160},
    {key_sin,          1870,  60,     1880,  60,     1940, 160},
    {key_cos,          1970,  60,     1980,  60,     2040, 160},
    {key_ln,           1970, 180,     1980, 180,     2040, 280},
    {key_log,          2070, 180,     2080, 180,     2140, 280},
    {key_tan,          2070,  60,     2080,  60,     2140, 160},
    {key_fe,           2170,  60,     2180,  60,     2240, 160},
    {key_cls,          2270,  60,     2280,  60,     2340, 160},
    {key_on,           1470,  60,     1480,  60,     2340,  40},
    {key_menu,         1570,  60,     1580,  60,     2440,  40},
}};
// clang-format on

static_assert(key_menu == menu_key_code);

// Three values although symbol_line has two columns: the key positions of the PC-E200 and the
// PC-G815 do differ, by 10 in x.
enum class column { e200, g815, g850 };

constexpr const symbol_cell& symbol_of(const symbol_line& line, column c) {
    return c == column::g850 ? line.g850 : line.e200_g815;
}

// Flattens one column of the grid into the array a model record stores. Entry i here, in
// symbol_masks and in symbol_rects belongs to the same symbol: for the PC-G850 and i = 4 they give
// row 2, mask 0x01 and x 1630.
constexpr std::array<int32_t, symbol_count> symbol_rows(column c) {
    std::array<int32_t, symbol_count> rows{};
    for (int i = 0; i < symbol_count; ++i) rows[i] = symbol_of(symbol_grid[i], c).row;
    return rows;
}

constexpr std::array<uint8_t, symbol_count> symbol_masks(column c) {
    std::array<uint8_t, symbol_count> masks{};
    for (int i = 0; i < symbol_count; ++i) masks[i] = symbol_of(symbol_grid[i], c).mask;
    return masks;
}

constexpr std::array<model_rect, symbol_count> symbol_rects(column c) {
    std::array<model_rect, symbol_count> rects{};
    for (int i = 0; i < symbol_count; ++i) rects[i] = symbol_of(symbol_grid[i], c).rect;
    return rects;
}

// Slots without an on-screen key keep the all-zero rectangle from the initial braces, slot 0 among
// them. A key listed twice would overwrite its first place, which soft_key_codes_distinct rules
// out.
constexpr std::array<model_rect, soft_key_slots> key_rects(column c) {
    std::array<model_rect, soft_key_slots> rects{};
    for (const soft_key_line& key : soft_key_grid) {
        const int x = c == column::e200 ? key.e200_x : c == column::g815 ? key.g815_x : key.g850_x;
        const int y = c == column::e200 ? key.e200_y : c == column::g815 ? key.g815_y : key.g850_y;
        // For key_menu on the PC-G850 this stores {2440, 40, 80, 60} in slot 82.
        rects[soft_key_slot(key.code)] = {x, y, soft_key_width, soft_key_height};
    }
    return rects;
}

// lcd_rect gives each of the 24 text columns 1440 / 24 = 60 tenths, room for six dots of 10
// although cell_width is 5. The keypad starts at x 1470, beyond the window's own width of 1450.
constexpr machine_model pc_e200 = {
    .index = model_e200,
    .name = "PC-E200",
    .clock_hz = 4000000,
    .key_hold_cycles = 480,
    .cell_width = 5,
    .cell_height = 7,
    .text_columns = 24,
    .text_rows = 4,
    .vram_stride = 121,
    .lcd_lines = 32,
    .iocs_columns = 24,
    .vram_rows = 4,
    .lcd_status_column = 60,
    .lcd_page_port = 0x58,
    .lcd_contrast_start = 15,
    .key_scan_cost = 18000,
    .symbol_row = symbol_rows(column::e200),
    .symbol_mask = symbol_masks(column::e200),
    .window_rect = {0, 0, 1450, 440},
    .lcd_rect = {10, 60, 1440, 320},
    .symbol_rect = symbol_rects(column::e200),
    .keypad_rect = {1470, 60, 920, 360},
    .key_rect = key_rects(column::e200),
};

// Six-dot cells give a stride of 6 * 24 + 1 = 145. The window is 10 wider than the PC-E200's, the
// same amount by which the keypad moves.
constexpr machine_model pc_g815 = {
    .index = model_g815,
    .name = "PC-G815",
    .clock_hz = 4000000,
    .key_hold_cycles = 480,
    .cell_width = 6,
    .cell_height = 8,
    .text_columns = 24,
    .text_rows = 4,
    .vram_stride = 145,
    .lcd_lines = 32,
    .iocs_columns = 24,
    .vram_rows = 4,
    .lcd_status_column = 72,
    .lcd_page_port = 0x50,
    .lcd_contrast_start = 15,
    .key_scan_cost = 18000,
    .symbol_row = symbol_rows(column::g815),
    .symbol_mask = symbol_masks(column::g815),
    .window_rect = {0, 0, 1460, 440},
    .lcd_rect = {10, 60, 1440, 320},
    .symbol_rect = symbol_rects(column::g815),
    .keypad_rect = {1480, 60, 920, 360},
    .key_rect = key_rects(column::g815),
};

// The zero lcd_page_port is what makes lcd_scrolls_by_line true for this model. Its memory holds
// 64 lines, of which 6 * 8 = 48 show at a time, drawn 480 tenths high.
constexpr machine_model pc_g850 = {
    .index = model_g850,
    .name = "PC-G850",
    .clock_hz = 9000000,
    .key_hold_cycles = 130,
    .cell_width = 6,
    .cell_height = 8,
    .text_columns = 24,
    .text_rows = 6,
    .vram_stride = 145,
    .lcd_lines = 64,
    .iocs_columns = 24,
    .vram_rows = 8,
    .lcd_status_column = 60,
    .lcd_page_port = 0x00,
    .lcd_contrast_start = 0,
    .key_scan_cost = 30000,
    .symbol_row = symbol_rows(column::g850),
    .symbol_mask = symbol_masks(column::g850),
    .window_rect = {0, 0, 1820, 520},
    .lcd_rect = {180, 20, 1440, 480},
    .symbol_rect = symbol_rects(column::g850),
    .keypad_rect = {1840, 40, 720, 480},
    .key_rect = key_rects(column::g850),
};

// The order has to be that of model_e200, model_g815 and model_g850, since machine_model_get
// indexes by position and each record's own index repeats it.
constexpr std::array<machine_model, 3> machine_models = {pc_e200, pc_g815, pc_g850};

// The status byte of each lcd_vram row sits right after the dot columns.
constexpr bool strides_follow_widths() {
    for (const machine_model& m : machine_models)
        if (m.vram_stride != lcd_width_of(m) + 1) return false;
    return true;
}
// Evaluated by the compiler, so a changed cell width without a matching stride stops the build: 5
// * 24 + 1 = 121 for the PC-E200.
static_assert(strides_follow_widths());

// The PC-G815 keypad is the PC-E200's moved right by one dot.
constexpr bool g815_keys_follow_e200() {
    for (const soft_key_line& key : soft_key_grid)
        if (key.g815_x != key.e200_x + 10 || key.g815_y != key.e200_y) return false;
    return true;
}
static_assert(g815_keys_follow_e200());

constexpr bool soft_key_codes_distinct() {
    for (std::size_t i = 0; i < soft_key_grid.size(); ++i) {
        const int slot = soft_key_slot(soft_key_grid[i].code);
        // The way back from slot to code catches 82: it passes the range test, but
        // soft_key_code(82) is 3072, so a key with code 82 would take the menu key's slot.
        if (slot < 1 || slot >= soft_key_slots || soft_key_code(slot) != soft_key_grid[i].code) return false;
        for (std::size_t j = i + 1; j < soft_key_grid.size(); ++j)
            if (soft_key_grid[i].code == soft_key_grid[j].code) return false;
    }
    return true;
}
static_assert(soft_key_codes_distinct());

// The keypad holds the keys that the key catalogue gives an on-screen legend, each once.
constexpr bool soft_keys_are_the_legended_keys() {
    std::size_t legended = 0;
    for (const emulated_key& key : key_catalogue) {
        if (!has_legend(key)) continue;
        ++legended;
        bool placed = false;
        for (const soft_key_line& line : soft_key_grid) placed = placed || line.code == key.code;
        if (!placed) return false;
    }
    // By now every legended key has been found in the grid. Equal counts then rule out a grid key
    // without a legend, as long as no catalogue code appears twice.
    return legended == soft_key_grid.size();
}
static_assert(soft_keys_are_the_legended_keys());

} // namespace

// The reference points into a table with static lifetime, so machine_config can keep a plain
// pointer to it and nobody frees it.
const machine_model& machine_model_get(int model_index) {
    // Callers pass 0, 1 or 2; anything else gets the PC-G850, as an unknown machine name does.
    if (model_index < 0 || model_index >= static_cast<int>(machine_models.size()))
        return machine_models[model_g850];
    return machine_models[static_cast<std::size_t>(model_index)];
}

} // namespace vexo
