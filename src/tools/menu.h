#pragma once
// The system menu, the message box and the File screen, with the saving of the emulated
// machine's display around them.
#include <array>
#include <cstdint>

#include "hw/lcd.h"

namespace vexo {

struct machine;

// What menu_enter saves and menu_leave puts back: the machine's picture and LCD settings.
struct menu_saved_state {
    std::array<uint8_t, lcd_vram_size> lcd_vram{};
    uint8_t lcd_contrast = 0;
    uint8_t lcd_start_line = 0;
    uint8_t lcd_start_page = 0;
    uint8_t console_top_page = 0;
    bool tool_screen = false;
};


// Shows the text on the LCD with a blinking mark until a key is pressed.
void show_message(machine& m, const char* mark, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// One frame of the message box's mark: shown for the first half second, blank for the rest.
void message_blink_step(machine& m, const char* mark, int* frame);
void menu_enter(machine& m);
void menu_leave(machine& m);
// Returns 0.
int system_menu(machine& m);
// The File screen: memory to and from Intel HEX files. Returns 1.
int file_menu(machine& m);

} // namespace vexo
