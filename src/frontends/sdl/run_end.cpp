// The frame limit of a run and what a run leaves behind when it ends.
#include "frontends/sdl/run_end.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/file_write.h"
#include "config/settings.h"
#include "frontends/sdl/lcd_notice.h"
#include "frontends/sdl/link.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/ram_session.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/screenshot.h"
#include "frontends/sdl/state_slots.h"
#include "frontends/sdl/video.h"
#include "hw/sio.h"
#include "machine/lcd_text.h"
#include "machine/machine.h"
#include "platform/stop_signals.h"

namespace vexo {

run_options_state run_options{};

namespace {
bool run_started = false;  // the machine runs: what it does from now on is worth keeping
bool run_finished = false; // finish_run has written what the run leaves behind
} // namespace

namespace {

// A file the run leaves behind, "-" being the standard output; a failure is told on stderr.
bool write_run_output(const char* what, const std::string& path, const std::string& bytes) {
    std::string why = "nothing to write";
    if (!bytes.empty() && path == "-") {
        std::fflush(stdout); // after whatever the run printed there
        why = write_descriptor(STDOUT_FILENO, bytes);
    } else if (!bytes.empty()) {
        why = write_file(path.c_str(), bytes);
    }
    if (why.empty()) return true;
    std::fprintf(stderr, "vexo: cannot write %s %s: %s\n", what, path.c_str(), why.c_str());
    return false;
}

// The state_save file: the machine as the last frame left it. false when it could not be written.
bool save_end_state() {
    if (run_options.state_save_path.empty()) return true;
    const std::string why = program_state_save(program_machine, run_options.state_save_path);
    if (why.empty()) return true;
    std::fprintf(stderr, "vexo: %s\n", why.c_str());
    return false;
}

} // namespace

void count_frame() {
    if (run_options.frame_limit != 0 && run_options.frames_counted >= run_options.frame_limit) end_run();
    ++run_options.frames_counted;
}

void end_run_if_stopped() {
    if (stop_signal() != 0) end_run();
}

bool frames_paced() { return settings.pace && !run_options.turbo_held; }

bool finish_run() {
    // The last reception's bytes, which no frame has written yet; a failure is reported there.
    bool written = link_finish();
    if (!sio_flush(program_machine.sio)) written = false;
    if (!save_end_state()) written = false;
    if (const std::string problem = ram_session_save(program_machine); !problem.empty()) {
        std::fprintf(stderr, "vexo: %s\n", problem.c_str());
        written = false;
    }
    if (!run_options.screenshot_path.empty() || !run_options.lcd_text_path.empty())
        lcd_refresh(program_machine);
    lcd_notice_lift();
    if (!run_options.screenshot_path.empty() &&
        !write_run_output("the screenshot", run_options.screenshot_path, screenshot_png()))
        written = false;
    if (!run_options.lcd_text_path.empty() &&
        !write_run_output("the LCD text", run_options.lcd_text_path, lcd_text(program_machine)))
        written = false;
    ram_session_close();
    run_finished = true;
    allow_sdl_quit();
    return written;
}

void mark_run_started() { run_started = true; }

void save_unless_finished() {
    if (!run_started || run_finished) return;
    run_finished = true;
    // An end the run did not choose (Xlib ends the process when the display goes away): what
    // needs no window is kept.
    link_save_unless_finished();
    sio_flush(program_machine.sio);
    save_end_state();
    if (const std::string problem = ram_session_save(program_machine); !problem.empty())
        std::fprintf(stderr, "vexo: %s\n", problem.c_str());
    ram_session_close();
}

int run_exit_status(bool written) {
    if (const int number = stop_signal(); number != 0) return 128 + number;
    return written ? 0 : 1;
}

void end_run() {
    static bool ending = false;
    if (!ending) {
        ending = true;
#ifdef __EMSCRIPTEN__
        // A page does not end its process: its loop stops and the page is told.
        web_run_ended(run_exit_status(finish_run()));
#else
        std::exit(run_exit_status(finish_run()));
#endif
    }
    std::exit(1);
}

} // namespace vexo
