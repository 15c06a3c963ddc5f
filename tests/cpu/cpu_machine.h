#pragma once
// A clean machine for CPU tests: zeroed memory, a reset CPU and a bus that records what the
// core asks of it. step() runs exactly one instruction and reports the T-states it was charged.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "machine/machine.h"
#include "cpu/z80.h"

namespace vexo::test {

struct port_access {
    uint8_t port;
    uint8_t value;
    bool operator==(const port_access&) const = default;
};

struct test_bus {
    std::vector<port_access> reads;  // port and the byte handed back
    std::vector<port_access> writes; // port and the byte sent
    std::vector<uint16_t> dispatched;
    std::vector<uint16_t> traced_pcs;
    // What port reads return, by port; and the extra T-states every port handler charges.
    std::function<uint8_t(uint8_t port)> input = [](uint8_t) { return uint8_t{0x78}; };
    int port_extra = 0;
    // The dispatcher's answer for a target; -1 means "not emulated".
    std::function<int(z80_state*, uint16_t)> dispatch = [](z80_state*, uint16_t) { return -1; };
};

struct step_result {
    z80_result status; // what z80_run returned
    int tstates; // charged to the slice
};

// Each test works on a machine of its own: z80_memory and cpu_state are its memory and its CPU
// record, whose bus records into bus (the bus's context).
class cpu_test : public testing::Test {
  protected:
    void SetUp() override { clean_machine(); }

    void install_test_bus() {
        bus = test_bus{};
        cpu_state.bus.context = &bus;
        cpu_state.bus.port_in = [](void* context, z80_state*, uint8_t* destination, uint8_t port) {
            test_bus& b = *static_cast<test_bus*>(context);
            *destination = b.input(port);
            b.reads.push_back({port, *destination});
            return b.port_extra;
        };
        cpu_state.bus.port_out = [](void* context, z80_state*, uint8_t port, uint8_t value) {
            test_bus& b = *static_cast<test_bus*>(context);
            b.writes.push_back({port, value});
            return b.port_extra;
        };
        cpu_state.bus.iocs_dispatch = [](void* context, z80_state* cpu, uint16_t target) {
            test_bus& b = *static_cast<test_bus*>(context);
            b.dispatched.push_back(target);
            return b.dispatch(cpu, target);
        };
        cpu_state.bus.trace = [](void* context, const z80_state* cpu) {
            static_cast<test_bus*>(context)->traced_pcs.push_back(cpu->PC);
        };
    }

    // Zeroed memory, reset registers (SP 0x7000, stack limit 0xFFFF) and the recording bus.
    void clean_machine() {
        m = machine{};
        machine_init(m);
        z80_reset(&cpu_state);
        cpu_state.SP = 0x7000;
        cpu_state.r_register_seed = 0;
        install_test_bus();
    }

    // Stores bytes from an address on, wrapping at 0xFFFF; the ROM windows too.
    void poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) z80_memory[address++] = b;
    }

    uint16_t peek16(uint16_t address) const {
        const int high = z80_memory[static_cast<uint16_t>(address + 1)];
        return static_cast<uint16_t>(z80_memory[address] | high << 8);
    }

    // One instruction: a budget of 1 runs exactly one, whatever it costs.
    step_result step() {
        cpu_state.cycle_clock = 0;
        cpu_state.cycles_left = 1;
        const z80_result status = z80_run(&cpu_state);
        // A halt takes the unspent budget back, so the clock holds what was charged; otherwise the
        // charge is what the budget of 1 went below.
        int tstates = status == z80_result::halted ? cpu_state.cycle_clock : 1 - cpu_state.cycles_left;
        return {status, tstates};
    }

    // Loads code at PC 0x1000 and runs its first instruction.
    step_result run_code(std::initializer_list<uint8_t> code) {
        cpu_state.PC = 0x1000;
        poke(0x1000, code);
        return step();
    }

    machine m;
    std::array<uint8_t, z80_memory_size>& z80_memory = m.memory;
    z80_state& cpu_state = m.cpu;
    test_bus bus;
};

} // namespace vexo::test
