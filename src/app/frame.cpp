// A frame of the main loop, as the machine sees it: one frame of the emulated clock for the
// CPU, key interrupts from the host's input, the periodic timer counted down, and a requested
// reset performed.
#include "app/frame.h"

#include <algorithm>

#include "app/machine.h"
#include "app/settings.h"
#include "cpu/z80.h"
#include "hw/ports.h"

namespace vexo {

namespace {

constexpr uint8_t timer_cause = 0x04;

// T-states in one frame; at least one, so that a debt of T-states is always paid off.
int32_t cycle_budget(const machine& m) {
    const int clock = settings.clock_hz / (m.ports.clock_half ? 2 : 1);
    return std::max(clock / std::max(settings.refresh, 1), 1);
}

} // namespace

void frame_begin_run(machine& m, bool program_mode) {
    m.loop.timer_period = std::max(settings.refresh, 1) * 45 / 100;
    m.loop.countdown = m.loop.timer_period;
    m.loop.carry = 0;
    m.cpu.stack_limit = program_mode ? 0x7FF6 : 0xFFFF;
}

bool frame_budget(machine& m) {
    // A CPU that overran by more than a frame sits out whole frames until the debt is paid.
    const int32_t budget = cycle_budget(m);
    m.cpu.cycles_left = m.loop.carry + budget;
    strobe_mark_advance(m.ports, budget);
    m.loop.carry = m.cpu.cycles_left;
    return m.loop.carry >= 0;
}

bool frame_run(machine& m) {
    const int result = z80_run(&m.cpu);
    // HALT with interrupts off after port 0x1C was cleared is the machine switching off.
    return result == 2 || (result == 1 && m.ports.power_flag == 0 && m.cpu.iff == 0);
}

bool frame_finish(machine& m, int causes) {
    if (causes & m.ports.irq_mask) {
        m.ports.irq_request |= static_cast<uint8_t>(causes);
        z80_irq_im1(&m.cpu);
    }

    if (m.loop.countdown != 0) {
        --m.loop.countdown;
    } else {
        m.loop.countdown = m.loop.timer_period;
        // The mask as it is now: an interrupt taken just above may have changed it.
        if (m.ports.irq_mask & timer_cause) {
            m.ports.timer_flag ^= 1;
            m.ports.irq_request |= timer_cause;
            z80_irq_im1(&m.cpu);
        }
    }

    if (m.boot.reset_request) {
        machine_reset(m);
        power_on_ports(m);
        if (!settings.rom_dir_set) return false;
    }
    m.loop.carry = m.cpu.cycles_left; // this frame's overshoot, with the cost of interrupts taken
    return true;
}

} // namespace vexo
