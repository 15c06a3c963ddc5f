#pragma once
// Runs a CP/M test program such as the Z80 exerciser on the core. The program's BDOS calls are
// caught through the service dispatcher: `call 5` is a control transfer the core offers to it
// anyway, so the run needs no check per instruction and goes in long slices as the main loop
// runs the machine. The program ends by jumping to 0x0000, where a HALT stops the core.
// Used by the exerciser runner, the benchmark and the exerciser test.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cpu/z80.h"

namespace vexo::cpm {

inline constexpr uint16_t load_address = 0x0100;
inline constexpr uint16_t bdos_entry = 0x0005;
inline constexpr uint16_t stack_top = 0x7F00; // below the ROM windows
inline constexpr int32_t slice = 150000;      // one frame of the PC-G850 at 60 frames per second

struct run_state {
    std::string output;
    bool echo = false;
};
inline run_state current;

// The machine the program runs on: a CPU and its 64 KB.
inline std::array<uint8_t, z80_memory_size> memory{};
inline z80_state cpu{};

// Reads a whole file; empty when it cannot be read.
inline std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void emit(char c) {
    current.output += c;
    if (current.echo) {
        std::fputc(c, stdout);
        if (c == '\n') std::fflush(stdout);
    }
}

// BDOS function 2 prints E, function 9 the text at DE up to '$'.
inline int bdos(void*, z80_state* cpu, uint16_t target) {
    if (target != bdos_entry) return -1;
    if (cpu->C == 2) {
        emit(static_cast<char>(cpu->E));
    } else if (cpu->C == 9) {
        uint16_t at = cpu->de();
        for (int n = 0; n < 0x10000 && cpu->mem[at] != '$'; ++n, at = static_cast<uint16_t>(at + 1))
            emit(static_cast<char>(cpu->mem[at]));
    }
    return 0;
}

struct outcome {
    bool finished = false;     // reached 0x0000
    uint64_t tstates = 0;      // executed
    uint64_t instructions = 0; // executed, when counted
};

// Puts the program at 0x0100 on a clean machine with the BDOS trap bound.
inline void load(const std::vector<uint8_t>& program) {
    memory.fill(0);
    for (size_t i = 0; i < program.size() && load_address + i < 0x8000; ++i)
        memory[load_address + i] = program[i];
    memory[0x0000] = 0x76; // HALT: warm boot ends the run
    memory[0x0006] = static_cast<uint8_t>(stack_top);
    memory[0x0007] = static_cast<uint8_t>(stack_top >> 8);
    cpu = {};
    z80_reset(&cpu);
    cpu.mem = memory.data();
    cpu.PC = load_address;
    cpu.SP = stack_top;
    cpu.iocs_on = 1;
    cpu.bus = default_bus();
    cpu.bus.iocs_dispatch = bdos;
    current = {};
}

// Runs the loaded program until it ends or has run for at least max_tstates.
inline outcome run(uint64_t max_tstates, bool count_instructions) {
    outcome result;
    while (result.tstates < max_tstates) {
        // Started from 0, the clock holds what this slice executed when it returns.
        cpu.cycle_clock = 0;
        cpu.cycles_left += slice;
        const z80_result status =
            count_instructions ? z80_run_counted(&cpu, &result.instructions) : z80_run(&cpu);
        result.tstates += static_cast<uint32_t>(cpu.cycle_clock);
        if (status != z80_result::budget) {
            result.finished = status == z80_result::halted && cpu.PC == 0x0001;
            break;
        }
    }
    return result;
}

} // namespace vexo::cpm
