#pragma once
// Frame-by-frame emulation and the one real-time wait of the program.
#include <cstdint>
#include <functional>

#include "machine/frame.h"
#include "frontends/sdl/program.h"

namespace vexo {

struct machine;

// The host's monotonic clock in nanoseconds and its sleep; tests put a clock of their own in.
struct pace_clock {
    uint64_t (*now_ns)();
    void (*sleep_ns)(uint64_t ns);
};
// CLOCK_MONOTONIC and nanosleep; the sleep ends early when a stop signal comes.
pace_clock host_pace_clock();

struct pace_state {
    uint64_t pace_mark = 0;     // ns at which the last frame was due
    uint32_t mark_fraction = 0; // and how far past it, in 1/refresh of a nanosecond
    pace_clock clock = host_pace_clock();
    uint64_t frames = 0; // frames in which run_machine ran the CPU, for measurements
};

extern pace_state pace;

// The program's loop: frame by frame until the machine's run ends, calling before_frame ahead of
// each frame (the start-up goes on there between its messages); it ends when that returns false.
void run_frames(machine& m, const std::function<bool()>& before_frame);
// One frame of that loop: false when the run has ended (or before_frame said so).
bool run_one_frame(machine& m, const std::function<bool()>& before_frame);
#ifdef __EMSCRIPTEN__
// The browser's loop (src/frontends/web): run_one_frame once an animation frame, then the run's end as
// a window's; it does not return to its caller.
[[noreturn]] void web_run_frames(machine& m, const std::function<bool()>& before_frame);
#endif
// Starts a run of the machine and runs it until it ends. Returns 0.
int run_machine(machine& m, run_mode mode);
// Waits until one frame of 1/refresh seconds after the last frame was due: 0 when it waited, 1
// when that moment had passed (the schedule then starts again from now). With settings.pace
// off it never waits.
int frame_pace(int refresh);

} // namespace vexo
