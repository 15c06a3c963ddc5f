// The emulation runs in frames: each frame waits for its moment of real time, lets the machine
// run its frame (app/frame.h) with the host's input, and redraws the LCD.
#include "app/main_loop.h"

#include <SDL.h>

#include <algorithm>

#include "app/frame.h"
#include "app/machine.h"
#include "app/run_options.h"
#include "app/settings.h"
#include "cpu/z80.h"
#include "host/input.h"
#include "host/render.h"
#include "hw/ports.h"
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

int run_machine(machine& m, int program_mode) {
    frame_begin_run(m, program_mode != 0);
    const int ms = frame_ms();
    for (;;) {
        bool paid;
        do {
            paid = frame_budget(m);
            frame_pace(ms);
        } while (!paid);
        ++pace.frames;
        if (frame_run(m)) break;
        if (!frame_finish(m, poll_input(m))) return 0;
        lcd_refresh(m);
    }
    lcd_refresh(m);
    return 0;
}

} // namespace vexo
