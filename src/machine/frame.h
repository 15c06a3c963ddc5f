#pragma once
// One frame of the machine, as its host drives it. The host hands in the frame's input and calls
// machine_frame once a frame; the machine runs the CPU's slice, or the tool screen or waiting
// service that is active, and reports whether the run has ended. It never polls host events,
// never sleeps and never ends the process: between frames everything it needs is in the machine.
#include <array>
#include <cstdint>

namespace vexo {

struct machine;

struct frame_loop_state {
    int32_t carry = 0;    // T-states the last slice overran by; negative while the CPU owes some
    int timer_period = 0; // frames between two periodic timer interrupts
    int countdown = 0;    // frames until the next one
    int causes = 0;       // interrupt causes of keys pressed while the CPU sat a frame out
    // A debugger stopped the CPU inside its slice: the next frame goes on with the rest of it
    // (and then ends the frame as usual), rather than beginning a new one.
    bool slice_held = false;
};

// What a run is: a ROM's (until the machine switches itself off), a program's from the command
// line (until its final RET), or the monitor's (until OFF at its prompt).
enum class run_mode : uint8_t { rom, program, monitor };

// Why the run ended.
enum class run_end : uint8_t { running, power_off, program_returned, reset_without_rom, monitor_closed };

// The emulated keys that went down or up since the last frame, in order.
struct frame_input {
    struct key_change {
        int code = 0;
        bool down = false;
        bool interrupts = true; // false: the key goes down without a key interrupt
    };
    std::array<key_change, 8> changes{}; // the host's and the typer's
    int count = 0;

    void press(int code, bool interrupts = true) { add({code, true, interrupts}); }
    void release(int code) { add({code, false, true}); }
    void add(const key_change& change) {
        if (count < static_cast<int>(changes.size())) changes[static_cast<std::size_t>(count++)] = change;
    }
};

struct frame_report {
    run_end ended = run_end::running;
    bool cpu_ran = false; // the CPU ran a slice in this frame
};

// Begins a run: program mode sets stack_limit 0x7FF6, so the program's final RET ends it; the
// monitor's run opens the monitor.
void machine_start(machine& m, run_mode mode);
frame_report machine_frame(machine& m, const frame_input& input);

// The frame's parts, for tests and for the monitor's G command. frame_begin_run readies the
// main loop; frame_budget gives the CPU this frame's T-states (false when it still owes
// T-states from an overrun, and the frame is sat out); frame_finish takes the frame's interrupt causes, the
// periodic timer and a requested reset (false when the reset ends the run: there is no ROM to restart).
void frame_begin_run(machine& m, bool program_mode);
bool frame_budget(machine& m);
bool frame_finish(machine& m, int causes);

// What an emulated key does when it goes down or up; a press returns its interrupt causes (0, 1
// for a key of the matrix, 2 for ON).
int key_press(machine& m, int code);
void key_release(machine& m, int code);
// The frame's key changes into the machine, in order; the interrupt causes of the presses
// that raise them.
int apply_input(machine& m, const frame_input& input);

} // namespace vexo
