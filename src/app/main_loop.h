#pragma once
// Frame-by-frame emulation and the one real-time wait of the program.
#include <cstdint>
#include <functional>

#include "app/frame.h"

namespace vexo {

struct machine;

// The host's millisecond clock and sleep; tests put a clock of their own in.
struct pace_clock {
    uint32_t (*ticks)();
    void (*delay)(uint32_t ms);
};
pace_clock host_pace_clock(); // SDL_GetTicks and SDL_Delay

struct pace_state {
    uint32_t pace_mark = 0; // ms at which the last frame was due
    pace_clock clock = host_pace_clock();
    uint64_t frames = 0; // frames in which run_machine ran the CPU, for measurements
};

extern pace_state pace;

// The program's loop: frame by frame until the machine's run ends, calling before_frame ahead of
// each frame (the start-up goes on there between its messages); it ends when that returns false.
void run_frames(machine& m, const std::function<bool()>& before_frame);
// Starts a run of the machine and runs it until it ends. Returns 0.
int run_machine(machine& m, run_mode mode);
// Waits until ms after pace_mark: 0 when it waited, 1 when the moment had passed. With
// settings.pace off it never waits.
int frame_pace(int ms);

} // namespace vexo
