// One key or button change per call into the emulated keyboard: scripted steps first, then the
// window's own messages (the soft-key menu's presses and releases), then SDL's queue. Every other
// event of SDL's queue (mouse motion, focus, exposure) is taken in the same call and passed over,
// so that it never holds a key change back by a frame, nor fills the queue until SDL drops keys.
#include "frontends/sdl/input.h"

#include <SDL.h>

#include <algorithm>

#include "machine/frame.h"
#include "machine/machine.h"
#include "config/settings.h"
#include "machine/typing.h"
#include "frontends/sdl/run_end.h"
#include "frontends/sdl/run_keys.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/soft_keys.h"
#include "base/keys.h"
#include "frontends/sdl/lcd_notice.h"
#include "platform/platform.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/window_messages.h"
#include "tools/menu.h"
#ifdef __EMSCRIPTEN__
#include "frontends/sdl/key_symbols.h"
#endif

namespace vexo {

input_state input{};

namespace {

constexpr int numlock_symbol = 300; // then capslock 301, scrollock 302

bool is_lock_key(int symbol) { return symbol >= numlock_symbol && symbol < numlock_symbol + 3; }

int mapped(int symbol) { return symbol >= 0 && symbol < host_key_count ? input.host_key_map[symbol] : 0; }

// The keys of our own (screenshot, turbo) act on the host; the others go to the machine.
void press(frame_input& in, int code) {
    if (!run_key_press(code)) in.press(code);
}

void release(frame_input& in, int code) {
    if (!run_key_release(code)) in.release(code);
}

// A lock key reports only changes of its light; each report is a press held for a tenth of a
// second. At least one frame, so that a low refresh rate does not leave the key down.
// Not every SDL does so, though: Debian's reports a lock key as any other, down and then up
// at each press, the light changed at the down. So a report of numlock or capslock is a
// press only when it brings another light than the last press left; scrollock, whose light
// SDL does not tell, has a report within its tenth of a second taken as the same press.
void lock_key_event(frame_input& in, int symbol) {
    input.lock_key_countdown[symbol - numlock_symbol] = std::max(settings.machine.refresh / 10, 1);
    press(in, mapped(symbol));
}

void lock_key_timers(frame_input& in) {
    for (int i = 0; i < 3; ++i) {
        int& countdown = input.lock_key_countdown[i];
        if (countdown < 1) continue;
        if (--countdown == 0) release(in, mapped(numlock_symbol + i));
        return; // one timer per call
    }
}

bool lock_key_held() {
    return std::any_of(input.lock_key_countdown.begin(), input.lock_key_countdown.end(),
                       [](int countdown) { return countdown > 0; });
}

#ifndef __EMSCRIPTEN__ // the page takes every down of a lock key (poll_input)
// false for the report of a lock key that is not a press of its own (above).
bool lock_key_report_presses(int symbol, int modifiers) {
    const int i = symbol - numlock_symbol;
    if (i == 2) return input.lock_key_countdown[i] == 0;
    const int light = (modifiers & (i == 0 ? KMOD_NUM : KMOD_CAPS)) != 0 ? 1 : 0;
    if (light == input.lock_light[i]) return false;
    input.lock_light[i] = static_cast<int8_t>(light);
    return true;
}
#endif

// A SHIFT let go a moment before the key it shifted would leave that key alone for a frame,
// which the machine takes for one more key typed; so SHIFT goes up with the last such key.
void host_key_event(machine& m, frame_input& in, const held_key_event& event) {
    const int code = mapped(event.symbol);
    const bool machine_key = code >= 1 && code <= key_on;
    // OFF and ON would switch the machine off or break into its program in the middle of the
    // text; while one is typed they stop the typing instead. A tool screen takes them as usual.
    if (event.down && (code == key_off || code == key_on) && typing_busy(m) && m.tools.messages.empty() &&
        !system_menu_is_open(m)) {
        typing_cancel(m);
        return;
    }
    // A notice (what to do first, what was loaded) has been read once a key is pressed.
    if (event.down) lcd_notice_dismiss();
    if (is_lock_key(event.symbol)) {
        lock_key_event(in, event.symbol);
    } else if (event.down) {
        if (code == key_shift) input.shift_release_waits = false;
        if (machine_key) input.keys_down.set(static_cast<std::size_t>(event.symbol));
        press(in, code);
    } else if (code == key_shift && input.keys_down.any()) {
        input.shift_release_waits = true;
    } else {
        input.keys_down.reset(static_cast<std::size_t>(event.symbol));
        release(in, code);
        if (input.shift_release_waits && input.keys_down.none()) {
            input.shift_release_waits = false;
            release(in, key_shift);
        }
    }
}

} // namespace

bool script_step(machine& m, frame_input& in, std::deque<scripted_event>& script) {
    while (!script.empty()) {
        // The host's own events go on meanwhile: Escape stops a long text.
        if (typing_busy(m)) return false;
        scripted_event& event = script.front();
        if (event.kind == scripted_event::text) {
            typing_begin(m, std::move(event.typed), event.value);
            script.pop_front();
            return true;
        }
        if (event.kind == scripted_event::wait) {
            if (event.value-- > 0) return true;
            script.pop_front();
            continue;
        }
        const scripted_event taken = event;
        script.pop_front();
        if (taken.kind == scripted_event::press) {
            press(in, taken.value);
        } else {
            release(in, taken.value);
        }
        return true;
    }
    return false;
}

namespace {

void handle_window_message(machine& m, frame_input& in, uint32_t message, uint32_t wparam) {
    const int code = static_cast<int>(wparam & 0xFFFF);
    switch (message) {
    case wm_command: menu_command_run(m, wparam & 0xFFFF); return;
    case key_press_message: press(in, code); return;
    case key_release_message: release(in, code); return;
    default: return;
    }
}

bool pen_hits(const host_rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

void pen_down(frame_input& in, int x, int y) {
    if (!settings.software_key) return;
    for (int slot = 1; slot < soft_key_slots; ++slot) {
        if (!pen_hits(video.layout.key_rect[slot], x, y)) continue;
        const int code = soft_key_code(slot);
        input.pen_key = static_cast<int16_t>(code);
        press(in, code);
    }
}

} // namespace

void menu_command_run(machine& m, uint32_t command) {
    if (command != type_file_command) {
        run_menu_command(command);
        return;
    }
    m.typing.gap = run_options.key_gap; // the file's keys stay down as a script's do
    type_file_screen_open(m);
}

host_request poll_input(machine& m, frame_input& in) {
    if (input.close_frames_left > 0 && --input.close_frames_left == 0) return host_request::end_run;
    // A key typed while a lock key is down would reach the machine as two keys at once, which
    // its keyboard scan takes for neither; so it waits until the lock key is up, and a frame
    // more, so that the release and the key are not seen in the same frame.
    const bool lock_was_held = lock_key_held();
    lock_key_timers(in);
    if (script_step(m, in, input.script)) return host_request::none;
    uint32_t message = 0, wparam = 0;
    if (take_window_message(&message, &wparam)) {
        handle_window_message(m, in, message, wparam);
        return host_request::none;
    }
    if (!lock_was_held && !input.held_keys.empty()) {
        const held_key_event event = input.held_keys.front();
        input.held_keys.pop_front();
        host_key_event(m, in, event);
        return host_request::none;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return host_request::none;

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (popup_is_open()) {
            // The pop-up takes the mouse and Escape, and the keys go nowhere while it shows, as
            // on any menu; a close of the window closes it and goes on below.
            if (const uint32_t command = popup_event(event); command != 0) {
                menu_command_run(m, command);
                return host_request::none;
            }
            if (event.type != SDL_QUIT) continue;
        }
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
#ifdef __EMSCRIPTEN__
            const int symbol = web_host_symbol(event.key.keysym.sym); // the same bindings as a window's
#else
            const int symbol = event.key.keysym.sym;
#endif
            if (symbol == 0) continue; // not a key of the map: look at the next event
#ifdef __EMSCRIPTEN__
            // The browser's SDL tells no lock lights, and reports every press of a lock key as
            // a down and an up: the down is the press.
            if (is_lock_key(symbol) && event.type == SDL_KEYUP) continue;
#else
            if (is_lock_key(symbol) && !lock_key_report_presses(symbol, event.key.keysym.mod)) {
                // scrollock's press goes on for another tenth of a second
                if (symbol == numlock_symbol + 2)
                    input.lock_key_countdown[2] = std::max(settings.machine.refresh / 10, 1);
                continue;
            }
#endif
            const held_key_event key{event.type == SDL_KEYDOWN, symbol};
            if (lock_key_held() || !input.held_keys.empty()) {
                input.held_keys.push_back(key);
            } else {
                host_key_event(m, in, key);
            }
            return host_request::none;
        }
        case SDL_MOUSEBUTTONDOWN:
            // The right button opens the soft-key menu; any other button is the pen.
            if (event.button.button == SDL_BUTTON_RIGHT) {
#ifndef __EMSCRIPTEN__ // the page offers the menu's commands itself
                // Opening it moves no key: the events after it in the queue are its own.
                popup_open(event.button.x, event.button.y);
                continue;
#else
                return host_request::none;
#endif
            }
            pen_down(in, event.button.x, event.button.y);
            return host_request::none;
        case SDL_MOUSEBUTTONUP:
            if (settings.software_key && input.pen_key != 0) {
                release(in, input.pen_key);
                input.pen_key = 0;
            }
            return host_request::none;
        case SDL_QUIT:
            // A machine that has not switched itself off at the first close (a program that
            // ignores OFF) is not waited for again, nor for more than a second.
            if (!settings.close_as_off || input.closed_once) return host_request::end_run;
            input.closed_once = true;
            input.close_frames_left = std::max(settings.machine.refresh, 1);
            in.press(key_off, false); // held, without a key interrupt: the machine switches itself off
            return host_request::none;
        default: continue; // motion, activation, window-system events ...: the next one
        }
    }
    return host_request::none;
}

} // namespace vexo
