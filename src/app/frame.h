#pragma once
// The machine's part of one frame of the main loop. The host drives a frame in three steps:
// frame_budget, then (after waiting for the frame's moment) frame_run, then, with the input it
// polled, frame_finish; between frames the machine keeps everything it needs in its loop
// section, so the host's loop holds no state of the emulation.
#include <cstdint>

namespace vexo {

struct machine;

struct frame_loop_state {
    int32_t carry = 0;    // T-states the last slice overran by; negative while the CPU owes some
    int timer_period = 0; // frames between two periodic timer interrupts
    int countdown = 0;    // frames until the next one
};

// Begins a run of the main loop: program mode sets stack_limit 0x7FF6, so the program's final
// RET ends the run.
void frame_begin_run(machine& m, bool program_mode);
// Gives the CPU this frame's T-states; false when it still owes T-states from an overrun, and
// the frame is sat out.
bool frame_budget(machine& m);
// The CPU's slice; true when the run has ended (the machine switched itself off, or the program
// returned past its stack limit).
bool frame_run(machine& m);
// The frame's interrupt causes from the host, the periodic timer and a requested reset; false
// when the reset ends the run (there is no ROM to restart).
bool frame_finish(machine& m, int causes);

} // namespace vexo
