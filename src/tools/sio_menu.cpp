// The SIO screen of the system menu.
#include "tools/sio_menu.h"

#include "app/machine.h"
#include "app/settings.h"
#include "hw/keys.h"
#include "hw/sio.h"
#include "iocs/console.h"
#include "tools/file_chooser.h"
#include "tools/tool_input.h"

namespace vexo {

int sio_next_mode(const sio_state& sio, int mode) {
    mode = mode >= 2 ? 0 : mode + 1;
    if (mode == 1 && sio.sio_in_path.empty()) mode = 2;
    if (mode == 2 && sio.sio_out_path.empty()) mode = 0;
    return mode;
}

int sio_menu(machine& m) {
    for (;;) {
        tool_clear(m);
        console_printf(m, "       <<< SIO >>>\n\n  In   Out   Switch\n\n\n");
        console_locate(m, 0, static_cast<uint8_t>(settings.text_rows - 2));
        switch (m.sio.sio_mode) {
        case 0: console_printf(m, "MODE:STOP"); break;
        case 1: console_printf(m, "MODE:IN[%s]", m.sio.sio_in_path.c_str()); break;
        case 2: console_printf(m, "MODE:OUT[%s]", m.sio.sio_out_path.c_str()); break;
        default: break;
        }
        const uint8_t key = tool_get_key(m);
        switch (key) {
        case key_off:
        case tool_key::basic:
        case tool_key::text: return 1;
        case key_cls:
        case key_on: wait_key_release(m); return 1;
        case tool_key::s: m.sio.sio_mode = sio_next_mode(m.sio, m.sio.sio_mode); break;
        case tool_key::i:
        case tool_key::o: {
            char name[tool_path_size] = "";
            if (!choose_file(m, name)) break;
            if (key == tool_key::i) {
                sio_open_input(m.sio, name);
            } else {
                sio_open_output(m.sio, name);
            }
            break;
        }
        default: break;
        }
    }
}

} // namespace vexo
