#pragma once
// The program's run: its options as the configuration step read them, the frame limit, and
// what the run leaves behind when it ends.
#include "config/run_options.h"

namespace vexo {

extern run_options_state run_options;

// Called by frame_pace once per frame: ends the run when the frame limit is reached.
void count_frame();
// Called by the loop once a frame: ends the run when a stop signal (SIGTERM, SIGINT, SIGHUP)
// has come.
void end_run_if_stopped();
// Whether frames wait for real time now: the pace setting, unless turbo is held.
bool frames_paced();

// What a run leaves behind when it ends: the RAM image, then the screenshot and the LCD text.
// Returns false when one of them could not be written.
bool finish_run();
// Registered with atexit at start-up: a process that ends without finish_run (Xlib ends it when
// the window's display goes away) still writes the serial output and the RAM image.
void save_unless_finished();
// Said by the start-up when the machine starts to run; a start-up that stops before leaves
// every file alone.
void mark_run_started();
// The exit status of a run that ends now, finish_run having said written: 128 + the number of
// a stop signal that came, else 0, or 1 when a file could not be written.
int run_exit_status(bool written);
// Ends the process the way a power-off ends a run: finish_run, then exit with run_exit_status.
[[noreturn]] void end_run();
#ifdef __EMSCRIPTEN__
// The browser's end of a run (src/frontends/web): the page's loop stops and the page hears the status.
[[noreturn]] void web_run_ended(int status);
#endif

} // namespace vexo
