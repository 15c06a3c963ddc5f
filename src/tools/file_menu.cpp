// The File screen of the system menu: a memory range to an Intel HEX file, or a file into RAM.
#include <array>
#include <cstdio>

#include "app/images.h"
#include "app/machine.h"
#include "app/settings.h"
#include "cpu/z80.h"
#include "hw/keys.h"
#include "iocs/console.h"
#include "tools/file_chooser.h"
#include "tools/menu.h"
#include "tools/tool_input.h"

namespace vexo {

namespace {

using status_text = std::array<char, 256>;

void write_range(machine& m, status_text& status) {
    const uint8_t row = static_cast<uint8_t>(settings.text_rows - 2);
    const int start = hex_field_input(m, 0, row, "START:");
    if (start < 0) return;
    const int end = hex_field_input(m, 10, row, "END:");
    if (end < 0) return;
    char name[tool_path_size] = "";
    if (!choose_file(m, name)) return;
    // A range that ends before it starts is refused rather than written as an empty file.
    const int written = end < start ? 0 : hex_write_file(name, m.memory.data(), start, end - start + 1);
    if (written == 0) {
        std::snprintf(status.data(), status.size(), "WRITE ERROR");
    } else {
        std::snprintf(status.data(), status.size(), "WRITE OK:%04X-%04X", start, end);
    }
}

void read_file(machine& m, status_text& status) {
    char name[tool_path_size] = "";
    if (!choose_file(m, name) || name[0] == '\0') return;
    uint16_t lowest = 0;
    const int count = load_program(m, &lowest, name);
    if (count <= 0) {
        std::snprintf(status.data(), status.size(), "READ ERROR");
    } else {
        std::snprintf(status.data(), status.size(), "READ OK:%04X-%04X", lowest, lowest + count - 1);
    }
}

} // namespace

int file_menu(machine& m) {
    status_text status{};
    for (;;) {
        tool_clear(m);
        console_printf(m, "      <<<< FILE >>>\n\n  Read  Write\n\n\n");
        console_locate(m, 0, static_cast<uint8_t>(settings.text_rows - 2));
        console_printf(m, "%s", status.data());
        switch (tool_get_key(m)) {
        case key_off:
        case tool_key::basic:
        case tool_key::text: return 1;
        case key_cls:
        case key_on: wait_key_release(m); return 1;
        case tool_key::w: write_range(m, status); break;
        case tool_key::r: read_file(m, status); break;
        default: break;
        }
    }
}

} // namespace vexo
