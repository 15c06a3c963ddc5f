#pragma once
// The system menu with its File and SIO screens, the message box, and the saving of the
// emulated machine's display around every tool screen. Each is a small state machine: the
// machine's frame calls its step once a frame while it is open.
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "hw/lcd.h"
#include "tools/file_chooser.h"
#include "tools/monitor.h"
#include "tools/tool_input.h"

namespace vexo {

struct tools_machine;

// What menu_enter saves and menu_leave puts back: the machine's picture with the whole state of
// its LCD controllers, and the console's top page.
struct menu_saved_state {
    lcd_state lcd;
    uint8_t console_top_page = 0;
};

// A text on the LCD with a blinking mark, shown until a key is pressed.
struct message_box_state {
    enum class phase : uint8_t {
        waiting, // queued behind another
        opening, // a key still down from before is let go first
        showing,
        closing, // the key that closed it is let go
    } phase = phase::waiting;
    std::string mark;
    std::string text;
    int frame = 0; // frames into the mark's blink period
};

// The File screen: a memory range to an Intel HEX file, or a file into RAM.
struct file_screen_state {
    enum class step : uint8_t { menu, releasing, start, end, choose_write, choose_read } step = step::menu;
    hex_field_state field;
    int start = 0;
    int end = 0;
    std::array<char, 256> status{}; // the last command's outcome, under the menu line
};

// The SIO screen: the serial files and the direction of the stream.
struct sio_screen_state {
    enum class step : uint8_t { menu, releasing, choose_in, choose_out } step = step::menu;
};

struct menu_state {
    // type_file: the chooser of a text file to type, opened from the window's pop-up.
    enum class screen : uint8_t { closed, menu, releasing, sio, file, type_file } screen = screen::closed;
    sio_screen_state sio;
    file_screen_state file;
    chooser_state chooser;    // the "FILE:" prompt of the screen that is open
    bool type_chosen = false; // the chooser's file is to be typed: the menu has closed on it
};

// Every built-in tool's state. The messages come first (the front one is shown), then the
// system menu, over whatever the machine was doing; the monitor is what a run without ROM does.
struct tools_state {
    std::deque<message_box_state> messages;
    menu_state menu;
    monitor_state monitor;
};

// Queues a message box; it shows, over everything, from the next frame on.
void show_message(tools_machine& m, const char* mark, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// One frame of the front message box; false when no message is left.
bool message_step(tools_machine& m);
// One frame of the message box's mark: shown for the first half second, blank for the rest.
void message_blink_step(tools_machine& m, const char* mark, int* frame);

void menu_enter(tools_machine& m);
void menu_leave(tools_machine& m);
// Opens the system menu over whatever the machine shows (not over a message box or itself).
void system_menu_open(tools_machine& m);
bool system_menu_is_open(const tools_machine& m);
// One frame of the open system menu; false once it has closed and the display is back.
bool system_menu_step(tools_machine& m);

// The file chooser alone, over whatever the machine shows (not over a message box or the menu):
// the file chosen is typed on the keyboard (machine/typing.h) once the keys are let go; OFF or ON
// gives up.
void type_file_screen_open(tools_machine& m);

// The File and SIO screens, opened from the system menu; the steps are false once they close.
void file_screen_open(tools_machine& m);
bool file_screen_step(tools_machine& m);
void sio_screen_open(tools_machine& m);
bool sio_screen_step(tools_machine& m);

} // namespace vexo
