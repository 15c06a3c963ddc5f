/*
 * Turns screens that advance one step per frame into calls that block until they finish. A driver
 * typically opens the screen with its state on the stack, hands run() a lambda that steps it and
 * stores the answer, then copies the outcome to the caller. Through tool_frame, run() polls the
 * host first and gives a frame to an open message box or menu before the driver's own step. The
 * monitor instead passes its input to machine_frame.
 */
#include "support/drive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "machine/frame.h"
#include "machine/machine.h"
#include "config/settings.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/program.h"
#include "iocs/dispatch.h"
#include "iocs/services.h"
#include "tools/file_chooser.h"
#include "tools/menu.h"
#include "tools/monitor.h"
#include "tools/tool_input.h"

namespace vexo::drive {

namespace {

// A frame of the driven screen, unless a message box or the system menu it opened is over it.
bool tool_frame(machine& m, const std::function<bool()>& step, bool overlays) {
    poll_input(m);
    // An open box takes the whole frame: neither the menu nor the step runs, even in the frame
    // that closes the box.
    if (overlays && !m.tools.messages.empty()) {
        message_step(m);
        return false;
    }
    // The screen under a menu that closes looks at the keys in the same frame.
    if (overlays && system_menu_is_open(m) && system_menu_step(m)) return false;
    return step();
}

// The failure recorded at the limit does not stop the test, so callers continue with whatever
// their last step stored.
bool run(machine& m, const std::function<bool()>& step, bool overlays = true) {
    for (long frame = 0; frame < frame_limit; ++frame)
        if (tool_frame(m, step, overlays)) return true;
    ADD_FAILURE() << "the screen was still open after " << frame_limit << " frames";
    return false;
}

} // namespace

int poll_input(machine& m) {
    frame_input in;
    vexo::poll_input(m, in);
    return apply_input(m, in);
}

// Unlike run, this records no test failure at the limit and steps no overlays, so the caller must
// check the result.
bool frames_until(machine& m, const std::function<bool()>& step) {
    for (long frame = 0; frame < frame_limit; ++frame) {
        poll_input(m);
        if (step()) return true;
    }
    return false;
}

void open_tools(machine& m) {
    run(
        m,
        [&] {
            if (!m.tools.messages.empty()) return !message_step(m);
            return !system_menu_step(m);
        },
        false);
}

uint8_t tool_get_key(machine& m) {
    uint8_t key = 0;
    // Zero means no key yet, so the driver returns 0 only when the frames ran out.
    run(m, [&] { return (key = tool_key_poll(m)) != 0; });
    return key;
}

void wait_key_release(machine& m) {
    run(m, [&] { return key_scan(m) == 0; });
}

uint8_t line_edit(machine& m, char* text, std::size_t capacity) {
    // Without this check capacity - 1 would wrap round to a huge length, and there would be no
    // room for the terminator.
    if (capacity == 0) return 0;
    line_edit_state s;
    line_edit_begin(m, s, std::string_view(text, strnlen(text, capacity - 1)), capacity);
    uint8_t key = 0;
    run(m, [&] { return (key = line_edit_step(m, s)) != 0; });
    std::memcpy(text, s.text.data(), std::min(capacity, s.text.size()));
    text[capacity - 1] = '\0';
    return key;
}

uint8_t line_edit(machine& m, char* text) {
    // The buffer must hold a full screen of characters plus the terminator: 4 rows of 24 columns,
    // for example, need 97 bytes.
    return line_edit(m, text,
                     static_cast<std::size_t>(m.config.model->text_rows * m.config.model->text_columns) + 1);
}

uint8_t line_input(machine& m, char* text) {
    text[0] = '\0';
    return line_edit(m, text);
}

int hex_field_input(machine& m, uint8_t col, uint8_t row, const char* label) {
    hex_field_state s;
    hex_field_begin(m, s, col, row, label);
    int value = hex_field_editing;
    run(m, [&] { return (value = hex_field_step(m, s)) != hex_field_editing; });
    return value;
}

bool choose_file(machine& m, char* path) {
    chooser_state s;
    chooser_open(m, s, path);
    int result = chooser_choosing;
    run(m, [&] { return (result = chooser_step(m, s)) != chooser_choosing; });
    // Any result of zero or below leaves path as it was. No capacity is passed, so the caller's
    // buffer must have room for the chosen text and its terminator.
    if (result > 0) std::memcpy(path, s.text.data(), std::strlen(s.text.data()) + 1);
    return result > 0;
}

uint8_t browse_dir(machine& m, char* text) {
    chooser_state s;
    std::memcpy(s.text.data(), text, strnlen(text, tool_path_limit));
    // When nothing opens, the answer is key_tab at once, with no frame run and text unchanged.
    if (!browse_open(m, s)) return key_tab;
    uint8_t key = 0;
    run(m, [&] { return (key = browse_step(m, s)) != 0; });
    std::memcpy(text, s.text.data(), std::strlen(s.text.data()) + 1);
    return key;
}

uint8_t pick_name(machine& m, const char** chosen, const char* list) {
    chooser_state s;
    pick_open(m, s, list);
    uint8_t key = 0;
    run(m, [&] { return (key = pick_step(m, s)) != 0; });
    *chosen = nullptr;
    if (s.chosen) {
        // The list is names end to end, closed by an empty one: in "AB\0C\0\0" the walk moves 3
        // bytes to C, then 2 to the end. The answer points into the caller's list because s is
        // gone after the return.
        for (const char* name = list; *name != '\0'; name += std::strlen(name) + 1)
            if (*s.chosen == name) {
                *chosen = name;
                break;
            }
    }
    return key;
}

int system_menu(machine& m) {
    system_menu_open(m);
    // Overlays are off because tool_frame would otherwise step the menu itself, and this lambda
    // would step it again in the frame it closes.
    run(
        m, [&] { return !system_menu_step(m); }, false);
    return 0;
}

int file_menu(machine& m) {
    file_screen_open(m);
    run(m, [&] { return !file_screen_step(m); });
    return 1;
}

int sio_menu(machine& m) {
    sio_screen_open(m);
    run(m, [&] { return !sio_screen_step(m); });
    return 1;
}

void monitor(machine& m) {
    machine_start(m, run_mode::monitor);
    for (long frame = 0; frame < frame_limit; ++frame) {
        frame_input in;
        vexo::poll_input(m, in);
        if (machine_frame(m, in).ended != run_end::running) return;
    }
    ADD_FAILURE() << "the monitor was still open after " << frame_limit << " frames";
}

uint8_t key_wait(machine& m) {
    key_wait_state s;
    key_wait_begin(m, s);
    uint8_t key = 0;
    run(m, [&] { return (key = key_wait_step(m, s)) != 0; });
    return key;
}

void hex_prompt(machine& m, uint8_t* value, int size, uint8_t col, uint8_t row) {
    hex_prompt_state s;
    hex_prompt_begin(m, s, value, size, col, row);
    // If the frames run out, the caller's bytes stay untouched; otherwise one byte is written, or
    // two when size is 2.
    if (!run(m, [&] { return hex_prompt_step(m, s); })) return;
    value[0] = s.value[0];
    if (size == 2) value[1] = s.value[1];
}

int finish_wait(machine& m, z80_state* cpu) {
    // A negative cost means still waiting, so 0 is a valid finished cost and -1 comes back only at
    // the frame limit.
    int cost = -1;
    run(m, [&] { return (cost = service_wait_step(m, cpu)) >= 0; });
    return cost;
}

int dispatch(machine& m, z80_state* cpu, uint16_t target) {
    const int result = iocs_dispatch(m, cpu, target);
    return result == z80_service_waits ? finish_wait(m, cpu) : result;
}

z80_result run_slice(machine& m) {
    z80_result result = z80_run(&m.cpu);
    while (result == z80_result::service_waits) {
        int cost = -1;
        // Giving up returns service_waits, which tells the caller the slice never got past the
        // service.
        if (!run(m, [&] { return (cost = service_wait_step(m, &m.cpu)) >= 0; })) return result;
        result = z80_service_return(&m.cpu, cost);
        // A budget result with cycles left, say 100, means the slice is not used up, so the CPU
        // runs on and may meet another waiting service, hence the loop.
        if (result == z80_result::budget && m.cpu.cycles_left > 0) result = z80_run(&m.cpu);
    }
    return result;
}

void messages(machine& m) {
    run(
        m, [&] { return !message_step(m); }, false);
}

} // namespace vexo::drive
