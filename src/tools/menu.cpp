// The system menu and the saving of the emulated machine's display around every tool screen.
#include "tools/menu.h"

#include "app/machine.h"
#include "app/settings.h"
#include "host/video.h"
#include "hw/keys.h"
#include "iocs/console.h"
#include "tools/sio_menu.h"
#include "tools/tool_input.h"

namespace vexo {

void menu_enter(machine& m) {
    m.menu_saved.lcd_vram = m.lcd.lcd_vram;
    m.menu_saved.lcd_contrast = m.lcd.lcd_contrast;
    m.menu_saved.lcd_start_line = m.lcd.lcd_start_line;
    m.menu_saved.lcd_start_page = m.lcd.lcd_start_page;
    m.menu_saved.console_top_page = console_top_page(m);
    m.menu_saved.tool_screen = m.lcd.tool_screen;
    // The tools are drawn at a middle contrast in two-level shading, whatever the program set.
    m.lcd.lcd_contrast = 15;
    m.lcd.tool_screen = true;
}

void menu_leave(machine& m) {
    m.lcd.lcd_vram = m.menu_saved.lcd_vram;
    m.lcd.lcd_contrast = m.menu_saved.lcd_contrast;
    m.lcd.lcd_start_line = m.menu_saved.lcd_start_line;
    m.lcd.lcd_start_page = m.menu_saved.lcd_start_page;
    console_top_page(m) = m.menu_saved.console_top_page;
    m.lcd.tool_screen = m.menu_saved.tool_screen;
}

int system_menu(machine& m) {
    menu_enter(m);
    tool_clear(m);
    for (bool open = true; open;) {
        tool_clear(m);
        console_printf(m, "      *** MENU ***\n\n  Sio  File  CLS:Return");
        switch (tool_get_key(m)) {
        case key_off:
        case tool_key::basic:
        case tool_key::text: open = false; break;
        case tool_key::s:
            sio_menu(m);
            open = false;
            break;
        case tool_key::f:
            file_menu(m);
            open = false;
            break;
        case key_cls:
        case key_on:
            wait_key_release(m);
            open = false;
            break;
        default: break;
        }
    }
    menu_leave(m);
    return 0;
}

} // namespace vexo
