// One host event per call into the emulated keyboard: scripted steps first, then the window's
// own messages (the soft-key menu's presses and releases), then SDL's queue.
#include "host/input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "app/machine.h"
#include "app/settings.h"
#include "host/sdl_video.h"
#include "host/soft_keys.h"
#include "hw/keys.h"
#include "hw/sio.h"
#include "platform/platform.h"

namespace vexo {

input_state input{};

namespace {

constexpr int numlock_symbol = 300; // then capslock 301, scrollock 302

bool is_lock_key(int symbol) { return symbol >= numlock_symbol && symbol < numlock_symbol + 3; }

int mapped(int symbol) { return symbol >= 0 && symbol < host_key_count ? input.host_key_map[symbol] : 0; }

// A lock key reports only changes of its light; each report is a press held for a tenth of a
// second. At least one frame, so that a low refresh rate does not leave the key down.
int lock_key_event(machine& m, int symbol) {
    input.lock_key_countdown[symbol - numlock_symbol] = std::max(settings.refresh / 10, 1);
    return key_press(m, mapped(symbol));
}

void lock_key_timers(machine& m) {
    for (int i = 0; i < 3; ++i) {
        int& countdown = input.lock_key_countdown[i];
        if (countdown < 1) continue;
        if (--countdown == 0) key_release(m, mapped(numlock_symbol + i));
        return; // one timer per call
    }
}

// -1 when the script is empty; else the call's result.
int script_step(machine& m) {
    while (!input.script.empty()) {
        scripted_event& event = input.script.front();
        if (event.kind == scripted_event::wait) {
            if (event.value-- > 0) return 0;
            input.script.pop_front();
            continue;
        }
        const scripted_event taken = event;
        input.script.pop_front();
        if (taken.kind == scripted_event::press) return key_press(m, taken.value);
        key_release(m, taken.value);
        return 0;
    }
    return -1;
}

int handle_window_message(machine& m, uint32_t message, uint32_t wparam) {
    const int code = static_cast<int>(wparam & 0xFFFF);
    switch (message) {
    case wm_command: run_menu_command(wparam & 0xFFFF); return 0;
    case key_press_message: return key_press(m, code);
    case key_release_message: key_release(m, code); return 0;
    default: return 0;
    }
}

bool pen_hits(const host_rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

int pen_down(machine& m, int x, int y) {
    if (!settings.software_key) return 0;
    int causes = 0;
    for (int code = 1; code <= key_on; ++code) {
        if (!pen_hits(video.layout.key_rect[code], x, y)) continue;
        input.pen_key = static_cast<int16_t>(code);
        causes |= key_press(m, code);
    }
    return causes;
}

} // namespace

int poll_input(machine& m) {
    lock_key_timers(m);
    if (const int scripted = script_step(m); scripted >= 0) return scripted;
    uint32_t message = 0, wparam = 0;
    if (take_window_message(&message, &wparam)) return handle_window_message(m, message, wparam);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int symbol = event.key.keysym.sym;
            if (symbol == 0) continue; // not a key of the map: look at the next event
            if (is_lock_key(symbol)) return lock_key_event(m, symbol);
            if (event.type == SDL_KEYDOWN) return key_press(m, mapped(symbol));
            key_release(m, mapped(symbol));
            return 0;
        }
        case SDL_MOUSEBUTTONDOWN:
            // The right button opens the soft-key menu; any other button is the pen.
            if (event.button.button == SDL_BUTTON_RIGHT) {
                if (const uint32_t command = soft_key_popup(event.button.x, event.button.y); command != 0)
                    run_menu_command(command);
                return 0;
            }
            return pen_down(m, event.button.x, event.button.y);
        case SDL_MOUSEBUTTONUP:
            if (settings.software_key && input.pen_key != 0) {
                key_release(m, input.pen_key);
                input.pen_key = 0;
            }
            return 0;
        case SDL_QUIT:
            if (!settings.close_as_off) {
                // Received bytes are kept, though the RAM image is not written.
                sio_flush(m.sio);
                std::exit(0);
            }
            key_press(m, key_off); // held: the machine switches itself off
            return 0;
        default: return 0; // motion, activation, window-system events ...
        }
    }
    return 0;
}

} // namespace vexo
