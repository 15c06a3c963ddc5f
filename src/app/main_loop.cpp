// The emulation runs in frames: each frame waits for its moment of real time, takes the host's
// input, lets the machine run its frame (app/frame.h) with it, and redraws the LCD. This is the
// program's one loop: the machine's waits and tool screens are frames of it.
#include "app/main_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "app/frame.h"
#include "app/machine.h"
#include "app/run_end.h"
#include "app/settings.h"
#include "host/input.h"
#include "host/render.h"
#include "hw/sio.h"

namespace vexo {

pace_clock host_pace_clock() {
    return {[] { return static_cast<uint32_t>(SDL_GetTicks()); }, [](uint32_t ms) { SDL_Delay(ms); }};
}

pace_state pace{};

int frame_pace(int ms) {
    // The serial output of the frame before reaches its file, at most one write.
    sio_flush(program_machine.sio);
    count_frame(); // a frame limit ends the run here, whichever loop is running
    const uint32_t now = pace.clock.ticks();
    const uint32_t due = pace.pace_mark + static_cast<uint32_t>(std::max(ms, 0));
    if (frames_paced() && due > now) {
        const uint32_t wait = due - now;
        pace.clock.delay(wait);
        pace.pace_mark = now + wait;
        return 0;
    }
    // Late, or not paced at all: the schedule restarts from the present moment.
    pace.pace_mark = now;
    return 1;
}

void run_frames(machine& m, const std::function<bool()>& before_frame) {
    const int ms = frame_ms();
    for (;;) {
        if (!before_frame()) return;
        frame_pace(ms);
        frame_input in;
        if (!poll_input(in)) {
            // The window closed: received bytes are kept, though the RAM image is not written.
            sio_flush(m.sio);
            std::exit(0);
        }
        const frame_report report = machine_frame(m, in);
        if (report.cpu_ran) ++pace.frames;
        lcd_refresh(m);
        if (report.ended != run_end::running) return;
    }
}

int run_machine(machine& m, run_mode mode) {
    machine_start(m, mode);
    run_frames(m, [] { return true; });
    return 0;
}

} // namespace vexo
