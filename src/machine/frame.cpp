// A frame of the machine: one frame of the emulated clock for the CPU, key interrupts from the
// host's input, the periodic timer counted down and a requested reset performed; or, while one
// is active, a frame of a message box, the system menu, a waiting service or the monitor.
#include "machine/frame.h"

#include <algorithm>
#include <limits>

#include "machine/machine.h"
#include "machine/typing.h"
#include "cpu/z80.h"
#include "base/keys.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "hw/sio.h"
#include "iocs/services.h"
#include "tools/menu.h"
#include "tools/monitor.h"

namespace vexo {

namespace {

constexpr uint8_t timer_cause = 0x04;

// The 11-pin input line a key code drives (codes key_pin1 + 256 * n for lines 0..7), or 0.
uint8_t pin_bit(int code) {
    if (code < key_pin1 || code >= key_pin1 + 8 * 256 || (code - key_pin1) % 256 != 0) return 0;
    return static_cast<uint8_t>(1u << ((code - key_pin1) / 256));
}

// T-states in one frame; at least one, so that a debt of T-states is always paid off.
int32_t cycle_budget(const machine& m) {
    const int clock = m.config.clock_hz / (m.ports.clock_half ? 2 : 1);
    return std::max(clock / std::max(m.config.refresh, 1), 1);
}

} // namespace

void frame_begin_run(machine& m, bool program_mode) {
    m.loop.timer_period = std::max(m.config.refresh, 1) * 45 / 100;
    m.loop.countdown = m.loop.timer_period;
    m.loop.carry = 0;
    m.loop.causes = 0;
    m.loop.slice_held = false;
    m.cpu.stack_limit = program_mode ? 0x7FF6 : 0xFFFF;
}

bool frame_budget(machine& m) {
    // A CPU that overran by more than a frame sits out whole frames until the debt is paid.
    const int32_t budget = cycle_budget(m);
    const int32_t before = m.cpu.cycles_left;
    // In 64 bits, and kept within the 32 of the budget: a carry and a budget near their ends add up past
    // them.
    m.cpu.cycles_left = static_cast<int32_t>(
        std::min<int64_t>(int64_t{m.loop.carry} + budget, std::numeric_limits<int32_t>::max()));
    // The LCD's record reads its moments off cycles_left: its clock must not jump with it.
    lcd_clock_shift(m.lcd, int64_t{m.cpu.cycles_left} - before);
    strobe_mark_advance(m.ports, budget);
    m.loop.carry = m.cpu.cycles_left;
    return m.loop.carry >= 0;
}

int apply_input(machine& m, const frame_input& input) {
    int causes = 0;
    for (int i = 0; i < input.count; ++i) {
        const frame_input::key_change& change = input.changes[static_cast<std::size_t>(i)];
        if (change.down) {
            const int pressed = key_press(m, change.code);
            if (change.interrupts) causes |= pressed;
        } else {
            key_release(m, change.code);
        }
    }
    return causes;
}

namespace {

// The end of a slice (z80_run's result, or z80_service_return's) as the run sees it.
run_end slice_end(const machine& m, z80_result result) {
    if (result == z80_result::stack_returned) return run_end::program_returned;
    // HALT with interrupts off after port 0x1C was cleared is the machine switching off.
    if (result == z80_result::halted && m.ports.power_flag == 0 && m.cpu.iff == 0) return run_end::power_off;
    return run_end::running;
}

} // namespace


bool frame_finish(machine& m, int causes) {
    if (causes & m.ports.irq_mask) {
        m.ports.irq_request |= static_cast<uint8_t>(causes);
        z80_irq_im1(&m.cpu);
    }

    if (m.loop.countdown > 0) {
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
        if (!m.config.rom_present) return false;
    }
    m.loop.carry = m.cpu.cycles_left; // this frame's overshoot, with the cost of interrupts taken
    return true;
}

int key_press(machine& m, int code) {
    if (is_matrix_key(code)) {
        m.ports.key_matrix[matrix_row(code)] |= static_cast<uint8_t>(1u << matrix_bit(code));
        return 1;
    }
    switch (code) {
    case key_on: m.ports.on_key |= 0x80; return 2;
    case key_shift: m.ports.shift_key |= 0x01; return 1;
    case key_reset: m.boot.reset_request = true; return 0;
    default: break;
    }
    if (const uint8_t bit = pin_bit(code); bit != 0) m.ports.pin_inputs |= bit;
    return 0;
}

void key_release(machine& m, int code) {
    if (is_matrix_key(code)) {
        m.ports.key_matrix[matrix_row(code)] &= static_cast<uint8_t>(~(1u << matrix_bit(code)));
        return;
    }
    switch (code) {
    case key_on: m.ports.on_key &= 0x7F; return;
    case key_shift: m.ports.shift_key &= 0xFE; return;
    case key_reset: m.boot.reset_request = false; return;
    case key_trace: m.cpu.trace_on = !m.cpu.trace_on; return;
    case key_menu: system_menu_open(m); return; // not over a message box or itself
    default: break;
    }
    if (const uint8_t bit = pin_bit(code); bit != 0) m.ports.pin_inputs &= static_cast<uint8_t>(~bit);
}

namespace {

// The end of a slice: the frame's keys, and the interrupts and reset of the frame's end.
run_end end_of_slice(machine& m, z80_result result, const frame_input& input) {
    if (result == z80_result::debug_stopped) {
        // Stopped for the debugger: the frame's end waits for the rest of the slice, so that
        // no interrupt moves PC away from where it stopped. The keys count as a sat-out frame's.
        m.loop.slice_held = true;
        m.loop.causes |= apply_input(m, input);
        return run_end::running;
    }
    if (result == z80_result::service_waits) {
        // A service waits for keys: the keys of its first frame reach the keyboard, not the CPU.
        apply_input(m, input);
        return run_end::running;
    }
    const run_end ended = slice_end(m, result);
    if (ended != run_end::running) {
        apply_input(m, input);
        return ended;
    }
    const int causes = apply_input(m, input) | m.loop.causes;
    m.loop.causes = 0;
    return frame_finish(m, causes) ? run_end::running : run_end::reset_without_rom;
}

// The CPU's frame: its slice (unless it sits the frame out), then the frame's end.
run_end cpu_frame(machine& m, const frame_input& input, frame_report& report) {
    if (m.loop.slice_held) {
        m.loop.slice_held = false;
        report.cpu_ran = true;
        return end_of_slice(m, m.cpu.cycles_left > 0 ? z80_run(&m.cpu) : z80_result::budget, input);
    }
    if (!frame_budget(m)) {
        m.loop.causes |= apply_input(m, input);
        return run_end::running;
    }
    report.cpu_ran = true;
    return end_of_slice(m, z80_run(&m.cpu), input);
}

// A waiting service's frame: once it is done, the CPU goes on with the rest of its slice.
run_end service_frame(machine& m, frame_report& report) {
    const int cost = service_wait_step(m, &m.cpu);
    if (cost < 0) return run_end::running;
    report.cpu_ran = true;
    z80_result result = z80_service_return(&m.cpu, cost);
    if (result == z80_result::budget && m.cpu.cycles_left > 0) result = z80_run(&m.cpu);
    return end_of_slice(m, result, frame_input{});
}

bool monitor_has_screen(const machine& m) {
    return m.tools.monitor.screen != monitor_state::screen::closed && !monitor_running_program(m);
}

} // namespace

void machine_start(machine& m, run_mode mode) {
    frame_begin_run(m, mode == run_mode::program);
    if (mode == run_mode::monitor) monitor_open(m);
}

namespace {

// A file chosen in the menu's chooser is typed once the menu has closed on it.
void take_menu_requests(machine& m) {
    menu_state& menu = m.tools.menu;
    if (!menu.type_chosen || system_menu_is_open(m)) return;
    menu.type_chosen = false;
    typing_begin_file(m, menu.chooser.text.data());
}

frame_report run_frame(machine& m, const frame_input& input) {
    frame_report report;
    const bool service_waits = m.service_wait.kind != service_kind::none;
    if (m.tools.messages.empty() && !system_menu_is_open(m) && !service_waits && !monitor_has_screen(m)) {
        report.ended = cpu_frame(m, input, report);
    } else {
        // The keys of a tool's frame reach the keyboard only; the tools read them from there. The
        // menu key among them opens the system menu over the rest at once.
        apply_input(m, input);
        if (!m.tools.messages.empty()) {
            message_step(m);
            return report;
        }
        // The monitor's screen under a menu that closes looks at the keys in the same frame, as
        // its key poll would have gone on after the menu.
        if (system_menu_is_open(m)) {
            const bool menu_stays = system_menu_step(m);
            take_menu_requests(m);
            if (menu_stays || service_waits || !monitor_has_screen(m)) return report;
        }
        if (!service_waits) {
            const bool was_running = monitor_running_program(m);
            if (!monitor_step(m)) report.ended = run_end::monitor_closed;
            // G has started a program: the loop begins its run, stopping at the program's final RET.
            if (!was_running && monitor_running_program(m)) frame_begin_run(m, true);
            return report;
        }
        report.ended = service_frame(m, report);
    }
    // A program the monitor started has ended: the monitor's prompt comes back, and its run goes on.
    if (report.ended != run_end::running && monitor_running_program(m)) {
        monitor_program_ended(m);
        report.ended = run_end::running;
    }
    return report;
}

} // namespace

frame_report machine_frame(machine& m, const frame_input& host_input) {
    // The typer's keys, then the host's: the frame's input.
    frame_input input;
    typing_step(m, input);
    for (int i = 0; i < host_input.count; ++i) input.add(host_input.changes[static_cast<std::size_t>(i)]);
    // The serial output of the frame before reaches its file: at most one write a frame.
    sio_flush(m.sio);
    const frame_report report = run_frame(m, input);
    // Whatever ran, the frame has ended for the LCD: the time each dot was lit in it is summed.
    lcd_frame_end(m.lcd, m.cpu.cycles_left);
    return report;
}

} // namespace vexo
