// The system menu and the saving of the emulated machine's display around every tool screen.
#include "tools/menu.h"

#include "tools/tools_machine.h"
#include "base/model.h"
#include "base/keys.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "tools/sio_menu.h"
#include "tools/tool_input.h"

namespace vexo {

void menu_enter(tools_machine& m) {
    m.menu_saved.lcd = m.lcd;
    m.menu_saved.console_top_page = console_top_page(m);
    // The tools are drawn on a display that is on, at a middle contrast, in normal polarity and
    // in two-level shading, whatever the program set.
    m.lcd.lcd_contrast = 15;
    m.lcd.lcd_boost = 0;
    m.lcd.lcd_blank = 0;
    m.lcd.lcd_all_on = 0;
    m.lcd.lcd_reverse = 0;
    m.lcd.lcd_display_off = 0;
    m.lcd.tool_screen = true;
    // The console draws its rows from its top page on; a start line the program moved elsewhere
    // would show them cut in two.
    if (lcd_scrolls_by_line(*m.config.model))
        m.lcd.lcd_start_line = static_cast<uint8_t>(8 * console_top_page(m) % 64);
    tool_symbols_show(m);
}

void menu_leave(tools_machine& m) {
    m.lcd = m.menu_saved.lcd;
    console_top_page(m) = m.menu_saved.console_top_page;
}

namespace {

void draw_menu(tools_machine& m) {
    tool_clear(m);
    console_printf(m, "      *** MENU ***\n\n  Sio  File  CLS:Return");
}

void close_menu(tools_machine& m) {
    m.tools.menu.screen = menu_state::screen::closed;
    menu_leave(m);
}

} // namespace

void system_menu_open(tools_machine& m) {
    if (system_menu_is_open(m) || !m.tools.messages.empty()) return;
    menu_enter(m);
    tool_clear(m);
    draw_menu(m);
    m.tools.menu.screen = menu_state::screen::menu;
}

void type_file_screen_open(tools_machine& m) {
    if (system_menu_is_open(m) || !m.tools.messages.empty()) return;
    menu_enter(m);
    m.tools.menu.screen = menu_state::screen::type_file;
    m.tools.menu.type_chosen = false;
    chooser_open(m, m.tools.menu.chooser, "");
}

bool system_menu_is_open(const tools_machine& m) { return m.tools.menu.screen != menu_state::screen::closed; }

bool system_menu_step(tools_machine& m) {
    menu_state& s = m.tools.menu;
    switch (s.screen) {
    case menu_state::screen::closed: return false;
    case menu_state::screen::releasing:
        if (key_scan(m) != 0) break;
        close_menu(m);
        // The chosen file is typed on the machine's own screen (and a message box about the file
        // over that): the machine's frame takes type_chosen up as the menu closes.
        break;
    case menu_state::screen::type_file: {
        const int chosen = chooser_step(m, s.chooser);
        if (chosen == chooser_choosing) break;
        // The key that ended the choice is let go before the machine has the keyboard again.
        s.type_chosen = chosen > 0 && s.chooser.text[0] != '\0';
        s.screen = menu_state::screen::releasing;
        break;
    }
    case menu_state::screen::sio:
        if (!sio_screen_step(m)) close_menu(m);
        break;
    case menu_state::screen::file:
        if (!file_screen_step(m)) close_menu(m);
        break;
    case menu_state::screen::menu:
        switch (tool_key_poll(m)) {
        case 0: break;
        case key_off:
        case tool_key::basic:
        case tool_key::text: close_menu(m); break;
        case tool_key::s:
            s.screen = menu_state::screen::sio;
            sio_screen_open(m);
            break;
        case tool_key::f:
            s.screen = menu_state::screen::file;
            file_screen_open(m);
            break;
        case key_cls:
        case key_on: s.screen = menu_state::screen::releasing; break;
        default: draw_menu(m); break;
        }
        break;
    }
    return system_menu_is_open(m);
}

} // namespace vexo
