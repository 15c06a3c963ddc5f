// What each emulated key code does when pressed and released.
#include "app/machine.h"
#include "host/input.h"
#include "host/run_keys.h"
#include "hw/keys.h"
#include "hw/ports.h"
#include "tools/menu.h"

namespace vexo {

namespace {

// The 11-pin input line a key code drives (codes key_pin1 + 256 * n for lines 0..7), or 0.
uint8_t pin_bit(int code) {
    if (code < key_pin1 || code >= key_pin1 + 8 * 256 || (code - key_pin1) % 256 != 0) return 0;
    return static_cast<uint8_t>(1u << ((code - key_pin1) / 256));
}

} // namespace

int key_press(machine& m, int code) {
    if (is_matrix_key(code)) {
        m.ports.key_matrix[matrix_row(code)] |= static_cast<uint8_t>(1u << matrix_bit(code));
        return 1;
    }
    if (run_key_press(code)) return 0; // screenshot, turbo
    switch (code) {
    case key_on: m.ports.on_key |= 0x80; return 2;
    case key_shift: m.ports.shift_key |= 0x01; return 1;
    case key_reset: m.boot.reset_request = true; return 0;
    default: break;
    }
    if (const uint8_t bit = pin_bit(code); bit != 0) m.ports.pin_inputs |= bit;
    return 0;
}

void key_release(machine& m, int code) {
    if (is_matrix_key(code)) {
        m.ports.key_matrix[matrix_row(code)] &= static_cast<uint8_t>(~(1u << matrix_bit(code)));
        return;
    }
    if (run_key_release(code)) return;
    switch (code) {
    case key_on: m.ports.on_key &= 0x7F; return;
    case key_shift: m.ports.shift_key &= 0xFE; return;
    case key_reset: m.boot.reset_request = false; return;
    case key_trace: m.cpu.trace_on = !m.cpu.trace_on; return;
    case key_menu:
        // The menu polls input itself; a release seen from inside it must not reopen it.
        if (!input.in_menu) {
            input.in_menu = true;
            system_menu(m);
            input.in_menu = false;
        }
        return;
    default: break;
    }
    if (const uint8_t bit = pin_bit(code); bit != 0) m.ports.pin_inputs &= static_cast<uint8_t>(~bit);
}

} // namespace vexo
