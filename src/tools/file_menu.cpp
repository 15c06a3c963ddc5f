// The File screen of the system menu: a memory range to an Intel HEX file, or a file into RAM.
#include <array>
#include <cstdio>

#include "base/images.h"
#include "tools/tools_machine.h"
#include "cpu/z80.h"
#include "base/keys.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "tools/file_chooser.h"
#include "tools/menu.h"
#include "tools/tool_input.h"

namespace vexo {

namespace {

// The second row from the bottom, shared by the status text and both address fields: with 8 text
// rows it is row 6.
uint8_t field_row(const tools_machine& m) { return static_cast<uint8_t>(m.config.model->text_rows - 2); }

// Also the way back to the menu from every other step: it sets the step itself, so a caller only
// has to leave its own state and call this.
void draw_file_screen(tools_machine& m) {
    file_screen_state& s = m.tools.menu.file;
    s.step = file_screen_state::step::menu;
    tool_clear(m);
    console_printf(m, "      <<< FILE >>>\n\n  Read  Write\n\n\n");
    console_locate(m, 0, field_row(m));
    console_printf(m, "%s", s.status.data());
}

// Both ends are inclusive, hence the + 1: 1000 to 10FF writes 0x100 bytes, and equal ends write
// one byte.
void write_range(tools_machine& m, const char* name) {
    file_screen_state& s = m.tools.menu.file;
    // A range that ends before it starts is refused rather than written as an empty file.
    const int written = s.end < s.start ? 0
                                        : hex_write_file(name, m.memory.data(), s.start, s.end - s.start + 1,
                                                         *m.sio.file_ops);
    if (written == 0) {
        std::snprintf(s.status.data(), s.status.size(), "WRITE ERROR");
    } else {
        std::snprintf(s.status.data(), s.status.size(), "WRITE OK:%04X-%04X", s.start, s.end);
    }
}

void read_file(tools_machine& m, const char* name) {
    file_screen_state& s = m.tools.menu.file;
    // RETURN on an empty prompt loads nothing and leaves the previous status text standing.
    if (name[0] == '\0') return;
    uint16_t lowest = 0;
    const int count = load_program(m, &lowest, name);
    if (count <= 0) {
        std::snprintf(s.status.data(), s.status.size(), "READ ERROR");
    } else {
        // The last address is derived from the count: lowest 8000 with 0x100 bytes shows
        // 8000-80FF.
        std::snprintf(s.status.data(), s.status.size(), "READ OK:%04X-%04X", lowest, lowest + count - 1);
    }
}

} // namespace

// Resetting the whole state also empties the status, so an outcome from an earlier visit is not
// shown again.
void file_screen_open(tools_machine& m) {
    m.tools.menu.file = {};
    draw_file_screen(m);
}

// True keeps the screen open. Cases that return skip the redraw; those that break fall through to
// it, which shows the status and goes back to the menu step.
bool file_screen_step(tools_machine& m) {
    file_screen_state& s = m.tools.menu.file;
    chooser_state& chooser = m.tools.menu.chooser;
    switch (s.step) {
    // The screen closes only once no key is down, so the key that left it does not reach the
    // machine underneath.
    case file_screen_state::step::releasing: return key_scan(m) != 0;
    case file_screen_state::step::start:
    case file_screen_state::step::end: {
        const int value = hex_field_step(m, s.field);
        if (value == hex_field_editing) return true;
        // A field given up at either address drops the whole write and returns to the menu.
        if (value < 0) break;
        if (s.step == file_screen_state::step::start) {
            s.start = value;
            s.step = file_screen_state::step::end;
            hex_field_begin(m, s.field, 10, field_row(m), "END:");
        } else {
            // The order of the two addresses is not checked here; write_range refuses a reversed
            // range after the file is chosen.
            s.end = value;
            s.step = file_screen_state::step::choose_write;
            chooser_open(m, chooser, "");
        }
        return true;
    }
    case file_screen_state::step::choose_write:
    case file_screen_state::step::choose_read: {
        const int chosen = chooser_step(m, chooser);
        if (chosen == chooser_choosing) return true;
        // A choice given up (-1) runs no command, so the old status is drawn again.
        if (chosen > 0) {
            if (s.step == file_screen_state::step::choose_write) {
                write_range(m, chooser.text.data());
            } else {
                read_file(m, chooser.text.data());
            }
        }
        break;
    }
    case file_screen_state::step::menu:
        switch (tool_key_poll(m)) {
        case 0: return true;
        case key_off:
        case tool_key::basic:
        case tool_key::text: return false;
        case key_cls:
        // Unlike the keys above, which close at once, these wait in the releasing step first.
        case key_on: s.step = file_screen_state::step::releasing; return true;
        case tool_key::w:
            s.step = file_screen_state::step::start;
            hex_field_begin(m, s.field, 0, field_row(m), "START:");
            return true;
        case tool_key::r:
            s.step = file_screen_state::step::choose_read;
            chooser_open(m, chooser, "");
            return true;
        default: break;
        }
        break;
    }
    draw_file_screen(m);
    return true;
}

} // namespace vexo
