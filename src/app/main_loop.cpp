// The emulation runs in frames: each frame waits for its moment of real time, gives the CPU
// one frame of the emulated clock, turns the host's input into key interrupts, counts the
// periodic timer down, performs a requested reset and redraws the LCD.
#include "app/main_loop.h"

#include <SDL.h>

#include <algorithm>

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

namespace {

constexpr uint8_t timer_cause = 0x04;

// T-states in one frame; at least one, so that a debt of T-states is always paid off.
int32_t cycle_budget() {
    const int clock = settings.clock_hz / (ports.clock_half ? 2 : 1);
    return std::max(clock / std::max(settings.refresh, 1), 1);
}

} // namespace

int run_machine(int program_mode) {
    z80_state* const cpu = &cpu_state;
    const int ms = frame_ms();
    const int timer_period = std::max(settings.refresh, 1) * 45 / 100;
    int countdown = timer_period;
    cpu->stack_limit = program_mode ? 0x7FF6 : 0xFFFF;
    int32_t carry = 0;
    for (;;) {
        // A CPU that overran by more than a frame sits out whole frames until the debt is paid.
        const int32_t budget = cycle_budget();
        do {
            cpu->cycles_left = carry + budget;
            strobe_mark_advance(program_machine.ports, budget);
            frame_pace(ms);
            carry = cpu->cycles_left;
        } while (carry < 0);
        ++pace.frames;

        const int result = z80_run(cpu);
        // HALT with interrupts off after port 0x1C was cleared is the machine switching off.
        if (result == 2 || (result == 1 && ports.power_flag == 0 && cpu->iff == 0)) break;

        const int causes = poll_input();
        if (causes & ports.irq_mask) {
            ports.irq_request |= static_cast<uint8_t>(causes);
            z80_irq_im1(cpu);
        }

        if (countdown != 0) {
            --countdown;
        } else {
            countdown = timer_period;
            // The mask as it is now: an interrupt taken just above may have changed it.
            if (ports.irq_mask & timer_cause) {
                ports.timer_flag ^= 1;
                ports.irq_request |= timer_cause;
                z80_irq_im1(cpu);
            }
        }

        if (boot.reset_request) {
            machine_reset();
            power_on_ports(program_machine);
            if (!settings.rom_dir_set) return 0;
        }
        lcd_refresh();
        carry = cpu->cycles_left; // this frame's overshoot, with the cost of interrupts taken
    }
    lcd_refresh();
    return 0;
}

} // namespace vexo
