/*
 * Gives tests three fixed machine models and a known host state to draw in. The models are built
 * once from the symbol and key tables, and test_model hands out references to them. open_window
 * clears the shared globals (settings, lcd, ports, sio, video, renderer, caption, input), fills in
 * the chosen model and sets the video mode. After that, read_pixel can be compared with the
 * palette helpers, which read the same video state.
 */
#include "host_fixture.h"

#include <cstring>

#include "app/settings.h"
#include "host/caption.h"
#include "host/input.h"
#include "host/render_state.h"
#include "host/sdl_video.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "hw/sio.h"

// The SDL 1.2 compatibility layer keeps a little memory each time the window is remade, which
// these tests do many times and the program once. Its stacks end inside SDL's own libraries.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\nleak:libSDL-1.2.so\n"; }

namespace vexo::test {

namespace {

struct symbol_row_data {
    int row;
    uint8_t mask;
    model_rect rect;
};

// E200 and G815 share their symbols; G850 symbol 17 does not exist.
constexpr symbol_row_data e200_symbols[symbol_count] = {
    {3, 0x40, {130, 390, 90, 48}},  {3, 0x20, {250, 390, 90, 48}},  {3, 0x08, {550, 390, 120, 48}},
    {3, 0x10, {370, 390, 120, 48}}, {7, 0x20, {1090, 390, 120, 48}}, {0, 0x10, {670, 2, 120, 48}},
    {4, 0x04, {1150, 2, 60, 48}},   {0, 0x02, {190, 2, 120, 48}},   {0, 0x04, {310, 2, 90, 48}},
    {0, 0x08, {430, 2, 60, 48}},    {4, 0x40, {790, 2, 60, 48}},    {4, 0x20, {850, 2, 30, 48}},
    {4, 0x10, {880, 2, 90, 48}},    {4, 0x08, {970, 2, 150, 48}},   {7, 0x40, {1210, 390, 150, 48}},
    {0, 0x01, {10, 2, 120, 48}},    {4, 0x01, {1300, 2, 150, 48}},  {4, 0x02, {1270, 2, 30, 48}},
};
// The last entry only fills the array up to symbol_count: mask 0 selects no bit and its rectangle
// has no area.
constexpr symbol_row_data g850_symbols[symbol_count] = {
    {0, 0x02, {1630, 20, 90, 48}},  {0, 0x08, {1720, 20, 90, 48}},  {0, 0x40, {1630, 68, 120, 48}},
    {1, 0x08, {1630, 116, 120, 48}}, {2, 0x01, {1630, 164, 120, 48}}, {2, 0x20, {1630, 212, 120, 48}},
    {2, 0x80, {1750, 212, 60, 48}}, {3, 0x04, {1630, 260, 120, 48}}, {3, 0x80, {1630, 308, 90, 48}},
    {4, 0x02, {1720, 308, 60, 48}}, {4, 0x10, {1630, 356, 60, 48}}, {4, 0x40, {1690, 356, 30, 48}},
    {5, 0x01, {1720, 356, 90, 48}}, {5, 0x04, {1630, 404, 150, 48}}, {5, 0x10, {1630, 452, 150, 48}},
    {5, 0x40, {10, 404, 120, 48}},  {5, 0x80, {10, 452, 150, 48}},  {0, 0x00, {0, 0, 0, 0}},
};

// Top left corners only; make_model gives each key the same size, 80 by 60.
struct key_position {
    int code;
    int e200_x, e200_y, g850_x, g850_y; // the G815's are the E200's with x + 10
};
constexpr key_position keys[] = {
    {1, 1470, 180, 2240, 40},  {25, 1470, 300, 1840, 40}, {26, 1570, 300, 1940, 40}, {35, 1670, 300, 2140, 40},
    {43, 1670, 180, 2040, 40}, {59, 1770, 300, 1840, 400}, {64, 2270, 300, 2340, 400}, {65, 1770, 180, 1840, 280},
    {66, 1870, 180, 1940, 280}, {67, 1870, 300, 1940, 400}, {68, 1970, 300, 2040, 400}, {69, 2070, 300, 2140, 400},
    {70, 2170, 300, 2240, 400}, {71, 2170, 180, 2240, 280}, {72, 2270, 180, 2340, 280}, {73, 1770, 60, 1840, 160},
    {74, 1870, 60, 1940, 160}, {75, 1970, 60, 2040, 160}, {76, 1970, 180, 2040, 280}, {77, 2070, 180, 2140, 280},
    {78, 2070, 60, 2140, 160}, {79, 2170, 60, 2240, 160}, {80, 2270, 60, 2340, 160}, {81, 1470, 60, 2340, 40},
};

// Takes index 0, 1 or 2. Index 1 borrows the symbols and key places of index 0, so a change to
// those tables moves both models.
machine_model make_model(int index) {
    machine_model m{};
    m.index = index;
    m.name = index == 0 ? "PC-E200" : index == 1 ? "PC-G815" : "PC-G850";
    m.clock_hz = index == 2 ? 9000000 : 4000000;
    m.key_hold_cycles = index == 2 ? 130 : 480;
    m.cell_width = index == 0 ? 5 : 6;
    m.cell_height = index == 0 ? 7 : 8;
    m.text_columns = 24;
    m.text_rows = index == 2 ? 6 : 4;
    // One more than the dots across a text row: 24 * 5 + 1 = 121 and 24 * 6 + 1 = 145.
    m.vram_stride = index == 0 ? 121 : 145;
    m.lcd_lines = index == 2 ? 64 : 32;
    m.iocs_columns = 24;
    // For index 2 this differs from text_rows: 8 rows of 8 dots make its 64 lcd_lines, while only
    // 6 rows are text.
    m.vram_rows = index == 2 ? 8 : 4;
    const auto& symbols = index == 2 ? g850_symbols : e200_symbols;
    for (int i = 0; i < symbol_count; ++i) {
        m.symbol_row[i] = symbols[i].row;
        m.symbol_mask[i] = symbols[i].mask;
        m.symbol_rect[i] = symbols[i].rect;
    }
    m.window_rect = index == 0 ? model_rect{0, 0, 1450, 440} : index == 1 ? model_rect{0, 0, 1460, 440} : model_rect{0, 0, 1820, 520};
    // A text cell covers 60 by 80 units on all three models: 1440 / 24 columns across, and 320 / 4
    // or 480 / 6 rows down.
    m.lcd_rect = index == 2 ? model_rect{180, 20, 1440, 480} : model_rect{10, 60, 1440, 320};
    m.keypad_rect = index == 0 ? model_rect{1470, 60, 920, 360} : index == 1 ? model_rect{1480, 60, 920, 360} : model_rect{1840, 40, 620, 480};
    // The code is the index into key_rect, and codes absent from the table keep the value m
    // started with. Key 25 lands at 1470, 300 for index 0, at 1480, 300 for index 1 and at 1840,
    // 40 for index 2.
    for (const key_position& k : keys) {
        m.key_rect[k.code] = index == 2 ? model_rect{k.g850_x, k.g850_y, 80, 60}
                                        : model_rect{k.e200_x + (index == 1 ? 10 : 0), k.e200_y, 80, 60};
    }
    return m;
}

const machine_model models[3] = {make_model(0), make_model(1), make_model(2)};

} // namespace

const machine_model& test_model(int model_index) { return models[model_index]; }

// SDL is started at the first call and stays up for later ones. The icon has to be freed before
// video is cleared, since clearing drops the pointer to it.
void reset_host_state() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    settings = {};
    lcd = {};
    ports = {};
    sio = {};
    if (video.icon != nullptr) SDL_FreeSurface(video.icon); // SDL keeps its own copy
    video = {};
    renderer = {};
    caption = {};
    input = {};
    SDL_Event drain;
    // Events left queued by an earlier test would otherwise be polled by the next one.
    while (SDL_PollEvent(&drain)) {
    }
}

// The reset comes first because it wipes the settings, lcd and video fields assigned here, and the
// mode is set last so that it finds them in place.
void open_window(int model_index, int zoom, bool software_key, int bits) {
    reset_host_state();
    const machine_model& m = test_model(model_index);
    settings.model_index = model_index;
    settings.zoom = zoom;
    settings.software_key = software_key ? 1 : 0;
    settings.vram_stride = m.vram_stride;
    lcd.lcd_contrast = 15;
    video.force_bits_per_pixel = bits;
    video.fail_lock = false;
    set_video_mode_for(m);
}

// Gives the stored pixel in the form of video.pixel_values, with no conversion to colour
// components. The copies through memcpy need no alignment of the address.
uint32_t read_pixel(int x, int y) {
    const uint8_t* at = pixel_address(x, y);
    switch (video.bytes_per_pixel) {
    case 1: return at[0];
    case 2: {
        uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    // Put together low byte first: bytes 0x11, 0x22, 0x33 give 0x332211.
    case 3: return static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16);
    default: {
        uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    }
}

uint32_t background_pixel() { return video.pixel_values[palette_background]; }
uint32_t off_pixel() { return video.pixel_values[palette_ramp]; }
// The ramp runs from step 0, the off pixel, to step grey_levels, the on pixel, so it spans
// grey_levels + 1 entries. The values belong to the current video state and must be fetched again
// after a window is reopened.
uint32_t on_pixel() { return video.pixel_values[palette_ramp + video.grey_levels]; }
uint32_t shade_pixel(int step) { return video.pixel_values[palette_ramp + step]; }

} // namespace vexo::test
