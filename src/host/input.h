#pragma once
// Host events into the emulated keyboard.
#include <array>
#include <cstdint>
#include <deque>

namespace vexo {

struct machine; // app/machine.h

inline constexpr int host_key_count = 323; // SDL 1.2 key symbols 0..322

std::array<uint16_t, host_key_count> default_host_key_map();

// One scripted input step: press or release a key code, or let frames pass.
struct scripted_event {
    enum kind_type : uint8_t { press, release, wait } kind = press;
    int value = 0; // key code, or the number of frames to wait
};

struct input_state {
    std::array<uint16_t, host_key_count> host_key_map = default_host_key_map();
    std::array<int, 3> lock_key_countdown{}; // numlock, capslock, scrollock
    int16_t pen_key = 0;
    bool in_menu = false;
    // Fed to poll_input ahead of the host's events: scripted runs and tests type through it.
    std::deque<scripted_event> script;
};

extern input_state input;

// Handles one host event for the machine: its keys go into that machine's keyboard matrix and
// ports. Returns the interrupt causes of the key it pressed (0, 1 or 2).
int poll_input(machine& m);
int key_press(machine& m, int code);
void key_release(machine& m, int code);

} // namespace vexo
