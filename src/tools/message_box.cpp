// The start-up message box: a text on the emulated LCD with a blinking mark.
#include <cstdarg>
#include <cstdio>

#include "app/machine.h"
#include "app/main_loop.h"
#include "app/settings.h"
#include "host/input.h"
#include "host/render.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "tools/menu.h"
#include "tools/tool_input.h"

namespace vexo {

void message_blink_step(machine& m, const char* mark, int* frame) {
    console_locate(m, 0, 0);
    ++*frame;
    if (*frame < settings.refresh / 2) {
        console_printf(m, "%s", mark);
    } else if (*frame < settings.refresh) {
        console_printf(m, " ");
    } else {
        *frame = 0;
    }
}

void show_message(machine& m, const char* mark, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    // The box is a screen of its own: a menu key now must not open the system menu over it,
    // which would save and restore the box's picture in place of the machine's.
    const bool was_in_menu = input.in_menu;
    input.in_menu = true;
    menu_enter(m);
    wait_key_release(m);
    // Drawn over the machine's picture, which comes back when the box closes.
    console_locate(m, 1, 0);
    console_printf(m, "%s", text);
    int frame = 0;
    do {
        message_blink_step(m, mark, &frame);
        lcd_refresh(m);
        poll_input(m);
        frame_pace(frame_ms());
    } while (key_scan(m) == 0);
    wait_key_release(m);
    menu_leave(m);
    input.in_menu = was_in_menu;
}

} // namespace vexo
