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


void menu_enter() {
    menu_saved.lcd_vram = lcd.lcd_vram;
    menu_saved.lcd_contrast = lcd.lcd_contrast;
    menu_saved.lcd_start_line = lcd.lcd_start_line;
    menu_saved.lcd_start_page = lcd.lcd_start_page;
    menu_saved.console_top_page = console_top_page(program_machine);
    menu_saved.lcd_scales = settings.lcd_scales;
    // The tools are drawn at a middle contrast in two-level shading, whatever the program set.
    lcd.lcd_contrast = 15;
    settings.lcd_scales = 2;
    palette_rebuild(program_machine.lcd);
}

void menu_leave() {
    lcd.lcd_vram = menu_saved.lcd_vram;
    lcd.lcd_contrast = menu_saved.lcd_contrast;
    lcd.lcd_start_line = menu_saved.lcd_start_line;
    lcd.lcd_start_page = menu_saved.lcd_start_page;
    console_top_page(program_machine) = menu_saved.console_top_page;
    settings.lcd_scales = menu_saved.lcd_scales;
    palette_rebuild(program_machine.lcd);
}

int system_menu() {
    menu_enter();
    tool_clear();
    for (bool open = true; open;) {
        tool_clear();
        console_printf(program_machine, "      *** MENU ***\n\n  Sio  File  CLS:Return");
        switch (tool_get_key()) {
        case key_off:
        case tool_key::basic:
        case tool_key::text: open = false; break;
        case tool_key::s:
            sio_menu();
            open = false;
            break;
        case tool_key::f:
            file_menu();
            open = false;
            break;
        case key_cls:
        case key_on:
            wait_key_release();
            open = false;
            break;
        default: break;
        }
    }
    menu_leave();
    return 0;
}

} // namespace vexo
