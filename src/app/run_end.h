#pragma once
// The program's run: its options as the configuration step read them, the frame limit, and
// what the run leaves behind when it ends.
#include "app/run_options.h"

namespace vexo {

extern run_options_state run_options;

// Called by frame_pace once per frame: ends the run when the frame limit is reached.
void count_frame();
// Whether frames wait for real time now: the pace setting, unless turbo is held.
bool frames_paced();

// What a run leaves behind when it ends: the RAM image, then the screenshot and the LCD text.
// Returns false when one of them could not be written.
bool finish_run();
// Ends the process the way a power-off ends a run: finish_run, then exit status 0.
[[noreturn]] void end_run();

} // namespace vexo
