#pragma once
// The LCD memory shared by all models and the state of their LCD controllers.
#include <array>
#include <cstdint>

namespace vexo {

struct machine_model; // app/model.h

inline constexpr int lcd_vram_size = 1494;

struct lcd_state {
    std::array<uint8_t, lcd_vram_size> lcd_vram{};
    uint8_t lcd_column = 0;
    uint8_t lcd_page = 0;
    uint8_t lcd_column2 = 0;
    uint8_t lcd_page2 = 0;
    uint8_t lcd_start_page = 0;
    uint8_t lcd_start_line = 0;
    uint8_t lcd_contrast = 0;
    uint8_t lcd_blank = 0;
    uint8_t lcd_all_on = 0;
    uint8_t lcd_reverse = 0;
    uint8_t lcd_boost = 0;
    uint8_t lcd_display_off = 0;
    // A built-in tool's screen is showing: the host shades it in two levels, whatever the
    // configured shading.
    bool tool_screen = false;

    bool operator==(const lcd_state&) const = default;
};

// Status symbols by their place in the model's symbol table.
inline constexpr int symbol_2ndf = 5;
inline constexpr int symbol_caps = 7;
inline constexpr int symbol_kana = 8;

// Lights or puts out a status symbol as the screen shows it now: the bit of lcd_vram that the
// display start line brings to the symbol. A symbol the model lacks is left alone.
void lcd_light_symbol(lcd_state& lcd, const machine_model& model, int symbol, bool lit);

// The byte of lcd_vram that a PC-E200 or PC-G815 controller address shows on the given model.
// The controllers of those two models take the model whose screen they draw into.
int fold_index(const machine_model& model, int column, int page, int start);

void e200_command(lcd_state& lcd, const machine_model& model, uint8_t value);
void e200_write(lcd_state& lcd, const machine_model& model, uint8_t value);
uint8_t e200_read(lcd_state& lcd, const machine_model& model);

// controller 0 is the first, 1 the second
void g815_command(lcd_state& lcd, const machine_model& model, int controller, uint8_t value);
void g815_write_first(lcd_state& lcd, const machine_model& model, uint8_t value);
void g815_write_second(lcd_state& lcd, const machine_model& model, uint8_t value);
uint8_t g815_read_first(lcd_state& lcd, const machine_model& model);
uint8_t g815_read_second(lcd_state& lcd, const machine_model& model);

void g850_command(lcd_state& lcd, uint8_t value);
void g850_write(lcd_state& lcd, uint8_t value);
uint8_t g850_read(lcd_state& lcd);

} // namespace vexo
