#pragma once
// Host events into the emulated keyboard.
#include <array>
#include <cstdint>

namespace vexo {

inline constexpr int host_key_count = 323; // SDL 1.2 key symbols 0..322

std::array<uint16_t, host_key_count> default_host_key_map();

struct input_state {
    std::array<uint16_t, host_key_count> host_key_map = default_host_key_map();
    std::array<int, 3> lock_key_countdown{}; // numlock, capslock, scrollock
    int16_t pen_key = 0;
    bool in_menu = false;
};

extern input_state input;

// Handles one host event; returns the interrupt causes of the key it pressed (0, 1 or 2).
int poll_input();
int key_press(int code);
void key_release(int code);

} // namespace vexo
