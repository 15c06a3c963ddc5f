// The emulation runs in frames: each frame waits for its moment of real time, takes the host's
// input, lets the machine run its frame (machine/frame.h) with it, and redraws the LCD. This is the
// program's one loop: the machine's waits and tool screens are frames of it.
#include "frontends/sdl/main_loop.h"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/settings.h"
#include "frontends/sdl/gdb_server.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/link.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/run_end.h"
#include "frontends/sdl/serial_pty.h"
#include "machine/frame.h"
#include "machine/machine.h"
#include "platform/stop_signals.h"

namespace vexo {

namespace {

constexpr uint64_t ns_per_second = 1'000'000'000;

uint64_t monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * ns_per_second + static_cast<uint64_t>(now.tv_nsec);
}

void sleep_unless_stopped(uint64_t ns) {
    if (stop_signal() != 0) return;
    timespec left{static_cast<time_t>(ns / ns_per_second), static_cast<long>(ns % ns_per_second)};
    // Another signal sleeps the rest; a stop signal ends the sleep, and the loop ends the run.
    while (nanosleep(&left, &left) != 0 && errno == EINTR && stop_signal() == 0) {
    }
}

} // namespace

pace_clock host_pace_clock() { return {monotonic_ns, sleep_unless_stopped}; }

pace_state pace{};

int frame_pace(int refresh) {
    const uint32_t rate = static_cast<uint32_t>(refresh > 0 ? refresh : 1);
    // A frame lasts 10^9 / rate ns: the whole nanoseconds, and the rest carried in
    // mark_fraction, so that rate frames take one second exactly.
    uint64_t due = pace.pace_mark + ns_per_second / rate;
    uint32_t fraction = pace.mark_fraction % rate + static_cast<uint32_t>(ns_per_second % rate);
    if (fraction >= rate) {
        ++due;
        fraction -= rate;
    }
    const uint64_t now = pace.clock.now_ns();
    int late = 1;
    if (frames_paced() && due > now) {
        pace.clock.sleep_ns(due - now);
        pace.pace_mark = due;
        pace.mark_fraction = fraction;
        late = 0;
    } else {
        // Late, or not paced at all: the schedule restarts from the present moment.
        pace.pace_mark = now;
        pace.mark_fraction = 0;
    }
    // After the wait, so that a paced run of N frames lasts N frames.
    count_frame();
    return late;
}

bool run_one_frame(machine& m, const std::function<bool()>& before_frame) {
    if (!before_frame()) return false;
    // Held by the debugger: a stopped frame passed instead of the machine's.
    if (gdb_server_hold(m)) return true;
    frame_pace(settings.machine.refresh);
    // Once a frame, whatever runs: a stop signal also cuts the frame's wait short.
    end_run_if_stopped();
    frame_input in;
    // A closed window ends the run as a power-off does, the RAM image written.
    if (poll_input(m, in) == host_request::end_run) end_run();
    // With a second machine on the cable, the first one's run may end before the other's: it
    // then runs no more frames, and the run goes on until both have ended.
    frame_report report;
    report.ended = run_end::power_off;
    // The host's keys go to the machine the window shows.
    const bool keys_to_second = &link_shown(m) != &m;
    if (!link_first_ended()) report = machine_frame(m, keys_to_second ? frame_input{} : in);
    link_frame(m, report.ended != run_end::running, keys_to_second ? &in : nullptr);
    // What the typer has to say about a file the machine took up (the pop-up's).
    for (const std::string& note : m.typing.notes) std::fprintf(stderr, "vexo: %s\n", note.c_str());
    m.typing.notes.clear();
    serial_pty_poll(m); // what the frame sent goes out, what came waits for the next frame
    gdb_server_after_frame(m);
    if (report.cpu_ran) ++pace.frames;
    lcd_refresh(link_shown(m));
    if (link_on()) return !link_first_ended() || link_running();
    return report.ended == run_end::running;
}

void run_frames(machine& m, const std::function<bool()>& before_frame) {
    // A debugger's port that cannot be had stops the program before anything has run.
    if (run_options.gdb_port >= 0 && gdb_server_port() == 0 && !gdb_server_open(run_options.gdb_port)) std::exit(2);
#ifdef __EMSCRIPTEN__
    // The page's own loop calls the frames, one an animation frame; it never returns here.
    web_run_frames(m, before_frame);
#else
    while (run_one_frame(m, before_frame)) {
    }
#endif
}

int run_machine(machine& m, run_mode mode) {
    machine_start(m, mode);
    run_frames(m, [] { return true; });
    return 0;
}

} // namespace vexo
