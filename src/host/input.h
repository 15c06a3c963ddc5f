#pragma once
// Host events into the emulated keyboard.
#include <array>
#include <cstdint>
#include <deque>

namespace vexo {

struct frame_input; // app/frame.h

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
    // Fed to poll_input ahead of the host's events: scripted runs and tests type through it.
    std::deque<scripted_event> script;
    bool closed_once = false; // the window was closed with close_as_off, pressing OFF
};

extern input_state input;

// What a closed window asks of the run.
enum class host_request : uint8_t {
    none,
    quit,    // closed without close_as_off: the program ends at once, writing nothing
    end_run, // closed again after close_as_off pressed OFF: the run ends as a power-off does
};

// Takes one host event (a scripted step first, then the window's own messages, then SDL's
// queue) and adds the emulated keys it moves to the frame's input; the keys of our own
// (screenshot, turbo) act on the host at once.
host_request poll_input(frame_input& in);

} // namespace vexo
