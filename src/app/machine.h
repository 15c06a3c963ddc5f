#pragma once
// Reset, power-on port values, program start and program loading.
#include <array>
#include <cstdint>
#include <string>

namespace vexo {

struct z80_state;

inline constexpr std::array<uint8_t, 64> built_in_base_image() {
    std::array<uint8_t, 64> image{};
    for (int vector = 0; vector < 64; vector += 8) image[vector] = 0xC9; // RET at every restart
    return image;
}

inline constexpr std::size_t program_path_limit = 259; // characters; longer program paths are refused

struct machine_state {
    std::string program_path; // the program file named on the command line, as given
    uint16_t start_address = 0;
    std::array<uint8_t, 64> base_image = built_in_base_image();
    bool reset_request = false;
};

extern machine_state machine;

// A new random seed, the CPU reset, the base image over 0x0000-0x003F, no key held.
void machine_reset();
// The power-on port values, written through the machine's port handler.
void power_on_ports();
// The same writes through another handler, for observing them.
void power_on_ports_through(int (*out)(z80_state* cpu, uint8_t port, uint8_t value));
// The registers a program started from the command line or the monitor begins with.
void prepare_program_start(uint16_t address);
// 0 for no path, -1 for a file that cannot be opened, is empty or malformed, else the span.
// When it returns -1, why (when given) holds the path and the fault: "prog.hex: line 3: ...".
int load_program(uint16_t* out_start, const char* path, std::string* why = nullptr);

} // namespace vexo
