#pragma once
// The emulated machine as one value, and what is done to it as a whole: reset, power-on port
// values, program start and program loading.
#include <array>
#include <cstdint>
#include <string>

#include "app/frame.h"
#include "app/images.h"
#include "app/machine_config.h"
#include "app/run_seed.h"
#include "app/typing.h"
#include "cpu/z80.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "hw/sio.h"
#include "iocs/console.h"
#include "iocs/random.h"
#include "iocs/services.h"
#include "tools/menu.h"
#include "tools/tool_input.h"

namespace vexo {

inline constexpr std::array<uint8_t, 64> built_in_base_image() {
    std::array<uint8_t, 64> image{};
    for (int vector = 0; vector < 64; vector += 8) image[vector] = 0xC9; // RET at every restart
    return image;
}

inline constexpr std::size_t program_path_limit = 259; // characters; longer program paths are refused

struct boot_state {
    std::string program_path; // the program file named on the command line, as given
    uint16_t start_address = 0;
    std::array<uint8_t, 64> base_image = built_in_base_image();
    bool reset_request = false;
};

// Everything the emulated computer remembers, one section per subsystem, so that a reset is an
// assignment and two machines can live side by side. The CPU reaches the memory and the rest of
// the machine through its record (cpu.mem, cpu.bus.context), which machine_bind points at this
// machine; a copy is bound again before it runs.
struct machine {
    std::array<uint8_t, z80_memory_size> memory{};
    z80_state cpu{};
    port_state ports{};
    lcd_state lcd{};
    sio_state sio{};
    rom_state rom{};
    console_state console{};
    uint32_t iocs_seed = iocs_seed_start;
    run_seed_state seeds{};
    service_wait_state service_wait{};
    tool_input_state tool_input{};
    tools_state tools{};
    menu_saved_state menu_saved{};
    boot_state boot{};
    frame_loop_state loop{};
    typing_state typing{};
    machine_config config;
};

// Points the CPU record at the machine's own memory and makes the machine its bus's context.
inline void machine_bind(machine& m) {
    m.cpu.mem = m.memory.data();
    m.cpu.bus.context = &m;
}

// A new random seed, the CPU reset, the base image over 0x0000-0x003F, no key held.
void machine_reset(machine& m);
// The power-on port values, written through the machine's port handler.
void power_on_ports(machine& m);
// The same writes through another handler, for observing them.
void power_on_ports_through(machine& m, int (*out)(machine& m, uint8_t port, uint8_t value));
// A machine without ROM starting afresh, its RAM not read from an image: caps lock on, since the
// monitor's commands are capitals. A RAM image keeps the state the last run left.
void cold_start_caps(machine& m);
// The registers a program started from the command line or the monitor begins with.
void prepare_program_start(machine& m, uint16_t address);
// 0 for no path, -1 for a file that cannot be opened, is empty or malformed, else the span.
// When it returns -1, why (when given) holds the path and the fault: "prog.hex: line 3: ...".
int load_program(machine& m, uint16_t* out_start, const char* path, std::string* why = nullptr);
// A program file of raw bytes into RAM from address on, as far as 0x7FFF: the bytes loaded, or
// -1 (why as load_program's) for a file that cannot be read or is empty; cut (when given) tells
// that bytes past 0x7FFF were left out.
int load_binary_program(machine& m, uint16_t address, const char* path, std::string* why = nullptr,
                        bool* cut = nullptr);

} // namespace vexo
