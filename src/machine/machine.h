#pragma once
// The emulated machine as one value, and what is done to it as a whole: reset, power-on port
// values, program start and program loading.
#include <array>
#include <cstdint>
#include <string>

#include "base/images.h"
#include "machine/frame.h"
#include "machine/run_seed.h"
#include "machine/typing.h"
#include "tools/monitor.h"
#include "tools/tools_machine.h"

namespace vexo {

inline constexpr std::array<uint8_t, 64> built_in_base_image() {
    std::array<uint8_t, 64> image{};
    for (int vector = 0; vector < 64; vector += 8) image[vector] = 0xC9; // RET at every restart
    return image;
}


struct boot_state {
    std::string program_path; // the program file named on the command line, as given
    uint16_t start_address = 0;
    std::array<uint8_t, 64> base_image = built_in_base_image();
    bool reset_request = false;
};

// Everything the emulated computer remembers, one section per subsystem, so that a reset is an
// assignment and two machines can live side by side: the sections of the hardware, the native
// services and the tools (tools_machine and the sections under it), and the machine's own, the
// run's seeds, its start-up, its frame loop and its typer. The CPU reaches the memory and the
// rest of the machine through its record (cpu.mem, cpu.bus.context), which machine_init points
// at this machine; a copy is bound again before it runs.
struct machine : tools_machine {
    run_seed_state seeds{};
    boot_state boot{};
    frame_loop_state loop{};
    typing_state typing{};
};

// Binds the machine in one call, so that it runs: the CPU's memory is the machine's own, and its
// outward calls go to this machine (its I/O ports, its native ROM services). A copy is bound by
// the same call before it runs; nothing else of the machine changes.
void machine_init(machine& m);
// The same for a machine made as desc says: its model, clock and run settings, and what follows
// from them at once (the trace switch, whether the native services answer, the contrast the
// model's LCD starts with).
void machine_init(machine& m, const machine_config& desc);

// A new random seed, the CPU reset, the base image over 0x0000-0x003F, no key held.
void machine_reset(machine& m);
// The power-on port values, written through the machine's port handler.
void power_on_ports(machine& m);
// The same writes through another handler, for observing them.
void power_on_ports_through(machine& m, int (*out)(hw_machine& m, uint8_t port, uint8_t value));
// A machine without ROM starting afresh, its RAM not read from an image: caps lock on, since the
// monitor's commands are capitals. A RAM image keeps the state the last run left.
void cold_start_caps(machine& m);

} // namespace vexo
