#pragma once
// Host events into the emulated keyboard.
#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "config/key_map.h"

namespace vexo {

struct frame_input; // machine/frame.h
struct machine;     // machine/machine.h

// A host key event kept back while a lock key is held.
struct held_key_event {
    bool down = false;
    int symbol = 0; // SDL 1.2 key symbol
};

struct input_state {
    std::array<uint16_t, host_key_count> host_key_map = default_host_key_map();
    std::array<int, 3> lock_key_countdown{}; // numlock, capslock, scrollock
    // Host key events that came while a lock key was held down, in the order they came; they
    // are handed on one a frame once every lock key is up again.
    std::deque<held_key_event> held_keys;
    // Host keys of machine keys held down now, and whether SHIFT's release waits for them.
    std::bitset<host_key_count> keys_down;
    bool shift_release_waits = false;
    // The light of numlock and capslock as their last press left it, -1 before the first.
    std::array<int8_t, 2> lock_light{-1, -1};
    int16_t pen_key = 0;
    // Fed to poll_input ahead of the host's events: scripted runs and tests type through it.
    std::deque<scripted_event> script;
    bool closed_once = false;  // the window was closed with close_as_off, pressing OFF
    int close_frames_left = 0; // frames the machine is given to switch itself off after that
};

extern input_state input;

// What a closed window asks of the run.
enum class host_request : uint8_t {
    none,
    // The window was closed (without close_as_off; with it, a second time or a second after
    // OFF was pressed and the machine still runs): the run ends as a power-off does.
    end_run,
};

// Takes one host event (a scripted step first, then the window's own messages, then SDL's
// queue) and adds the emulated keys it moves to the frame's input; the keys of our own
// (screenshot, turbo) act on the host at once. The machine is the one the input drives: a
// scripted text goes to its typer, and the script waits for it; OFF or ON from the host (Escape,
// Pause) stops a text being typed instead of reaching the machine; the pop-up's "Type file..."
// opens its file chooser.
host_request poll_input(machine& m, frame_input& in);

// One step of a key script into the frame's input, the typer of m taking its texts: false when
// the script is empty, or waits for a text to be typed.
bool script_step(machine& m, frame_input& in, std::deque<scripted_event>& script);

// What a command of the soft-key menu does: the press and release of its key, or the chooser
// of a file to type.
void menu_command_run(machine& m, uint32_t command);

} // namespace vexo
