#pragma once
// The Z80 register record and the 64 KB address space every subsystem shares.
#include <array>
#include <cstdint>

namespace vexo {

// RAM 0x0000-0x7FFF, fixed ROM window 0x8000-0xBFFF, banked ROM window 0xC000-0xFFFF.
// Only the CPU's access operations below protect the ROM windows; loaders, bank switching,
// services and tools write the array directly.
inline constexpr uint32_t z80_memory_size = 0x10000;

struct z80_state;

// Breakpoints and watchpoints as a debugger sets them, and what stopped the CPU for it. The CPU
// looks at them only while its record points here (z80_state::debug): a run without a debugger,
// or with nothing set, goes through the plain loop and never tests for them. To the debugger's
// loop a routine the services perform natively is one instruction at its entry: a breakpoint
// there, or a step into the call, stops the CPU before it is performed.
inline constexpr uint8_t z80_mark_break = 0x01;    // a software breakpoint
inline constexpr uint8_t z80_mark_hw_break = 0x02; // a hardware breakpoint (the same to the CPU)
inline constexpr uint8_t z80_mark_breaks = z80_mark_break | z80_mark_hw_break; // either stops the CPU
inline constexpr uint8_t z80_mark_write = 0x04;                                // a watchpoint on writes
inline constexpr uint8_t z80_mark_read = 0x08;                                 // a watchpoint on reads

enum class z80_stop : uint8_t { none, breakpoint, step, watch };

struct z80_debug {
    std::array<uint8_t, z80_memory_size> marks{}; // z80_mark_* bits of each address
    // Stop after the next instruction.
    bool step = false;
    // The address whose breakpoint the first instruction passes: a run that resumes at a
    // breakpoint executes it instead of stopping there again. -1: none.
    int32_t pass = -1;
    // Why the CPU stopped; none while it runs. A watchpoint stops it after the instruction that
    // touched the address, with PC at the next one.
    z80_stop stop = z80_stop::none;
    uint8_t watch_kind = 0; // z80_mark_write or z80_mark_read: the access that hit
    uint16_t watch_address = 0;
};

// The CPU's outward calls, each with the context its owner bound them with (the machine the
// CPU belongs to). The product binds the machine's port handlers, the service dispatcher and
// the trace printer; tests and benchmarks put their own in.
struct z80_bus {
    void* context;
    int (*port_in)(void* context, z80_state* cpu, uint8_t* destination, uint8_t port);
    int (*port_out)(void* context, z80_state* cpu, uint8_t port, uint8_t value);
    int (*iocs_dispatch)(void* context, z80_state* cpu, uint16_t target);
    void (*trace)(void* context, const z80_state* cpu);
};

// One line of registers on the standard output (trace.h).
void z80_trace(const z80_state* cpu);

namespace idle_bus {
inline int port_in(void*, z80_state*, uint8_t* destination, uint8_t) {
    *destination = 0x78;
    return 0;
}
inline int port_out(void*, z80_state*, uint8_t, uint8_t) { return 0; }
inline int no_dispatch(void*, z80_state*, uint16_t) { return -1; }
inline void print_trace(void*, const z80_state* cpu) { z80_trace(cpu); }
} // namespace idle_bus

// Ports read 0x78 and ignore writes, nothing is dispatched, the trace prints to stdout.
constexpr z80_bus default_bus() {
    return {nullptr, idle_bus::port_in, idle_bus::port_out, idle_bus::no_dispatch, idle_bus::print_trace};
}

struct z80_state {
    // The address space the CPU sees and its outward calls: everything the CPU reaches goes
    // through its record.
    uint8_t* mem = nullptr;
    z80_bus bus = default_bus();
    // Pairs kept as bytes, low byte first, with 16-bit accessors below.
    uint8_t F = 0, A = 0;
    uint8_t C = 0, B = 0;
    uint8_t E = 0, D = 0;
    uint8_t L = 0, H = 0;
    uint16_t IX = 0, IY = 0;
    uint8_t I = 0, R = 0;
    uint16_t AF_alt = 0, BC_alt = 0, DE_alt = 0, HL_alt = 0; // F' low, A' high, and so on
    uint16_t SP = 0, PC = 0;
    uint8_t iff = 0;    // bit 0 IFF1, bit 1 IFF2
    uint8_t im = 0;     // interrupt mode 0, 1 or 2
    uint8_t halted = 0; // 1 while sitting in HALT
    int32_t cycles_left = 0;
    uint16_t stack_limit = 0xFFFF;
    int32_t cycle_clock = 0;
    int32_t trace_on = 0;
    int32_t iocs_on = 0;
    // State of the generator behind LD A,R; set by every machine reset.
    uint32_t r_register_seed = 0;
    // The clock the trace prints times from: the clock in effect.
    int32_t trace_clock_hz = 9000000;
    // A debugger's breakpoints and watchpoints while any is set (or a step is asked for);
    // null otherwise. Owned by the debugger, which sets it before each frame.
    z80_debug* debug = nullptr;
    // The entry of a natively performed routine that a transfer reached without performing it,
    // because a debugger's breakpoint or step stopped the CPU there first: the debugger's loop
    // performs it as the instruction there. -1: none.
    int32_t native_entry = -1;

    uint16_t af() const { return static_cast<uint16_t>(A << 8 | F); }
    uint16_t bc() const { return static_cast<uint16_t>(B << 8 | C); }
    uint16_t de() const { return static_cast<uint16_t>(D << 8 | E); }
    uint16_t hl() const { return static_cast<uint16_t>(H << 8 | L); }
    void set_af(uint16_t v) {
        F = static_cast<uint8_t>(v);
        A = static_cast<uint8_t>(v >> 8);
    }
    void set_bc(uint16_t v) {
        C = static_cast<uint8_t>(v);
        B = static_cast<uint8_t>(v >> 8);
    }
    void set_de(uint16_t v) {
        E = static_cast<uint8_t>(v);
        D = static_cast<uint8_t>(v >> 8);
    }
    void set_hl(uint16_t v) {
        L = static_cast<uint8_t>(v);
        H = static_cast<uint8_t>(v >> 8);
    }
};

// The CPU's rules over its address space: the ROM windows take no writes.
inline uint8_t z80_read8(const uint8_t* mem, uint16_t address) { return mem[address]; }

inline void z80_write8(uint8_t* mem, uint16_t address, uint8_t value) {
    if (address < 0x8000) mem[address] = value;
}

inline uint16_t z80_read16(const uint8_t* mem, uint16_t address) {
    return static_cast<uint16_t>(mem[address] | mem[static_cast<uint16_t>(address + 1)] << 8);
}

// A word store at 0x7FFF or above writes neither byte.
inline void z80_write16(uint8_t* mem, uint16_t address, uint16_t value) {
    if (address < 0x7FFF) {
        mem[address] = static_cast<uint8_t>(value);
        mem[address + 1u] = static_cast<uint8_t>(value >> 8);
    }
}

inline uint8_t z80_read8(const z80_state* cpu, uint16_t address) { return z80_read8(cpu->mem, address); }
inline void z80_write8(z80_state* cpu, uint16_t address, uint8_t value) {
    z80_write8(cpu->mem, address, value);
}
inline uint16_t z80_read16(const z80_state* cpu, uint16_t address) { return z80_read16(cpu->mem, address); }
inline void z80_write16(z80_state* cpu, uint16_t address, uint16_t value) {
    z80_write16(cpu->mem, address, value);
}

// Pairs and SP to 0xFFFF, PC 0, interrupts off, mode 0, counters 0. Always returns 1.
int z80_reset(z80_state* cpu);

// What a service dispatcher returns for a routine that waits (for a key, say): the slice ends
// with PC at the routine and its return address still on the stack, and z80_service_return
// completes the call once the routine is done, in a later frame.
inline constexpr int z80_service_waits = -2;

// How a slice of whole instructions ended.
enum class z80_result : uint8_t {
    budget,         // cycles_left is spent
    halted,         // the CPU halted
    stack_returned, // a return left SP above stack_limit
    service_waits,  // a dispatched routine waits; cycles_left keeps the rest of the slice
    debug_stopped,  // the debugger's breakpoint, step or watchpoint; debug->stop says which, and
                    // cycles_left keeps the rest of the slice
};

// Runs whole instructions until one of the ends above.
z80_result z80_run(z80_state* cpu);

// Completes the call of a routine that waited, as its RET would, charging its cost: budget when
// the slice may go on with what is left of cycles_left, halted when the routine halted the CPU,
// stack_returned when the return left SP above stack_limit.
z80_result z80_service_return(z80_state* cpu, int cost);

// z80_run, adding the number of instructions executed to *instructions; for measurements.
z80_result z80_run_counted(z80_state* cpu, uint64_t* instructions);

// What became of a mode-1 interrupt offered to the CPU.
enum class z80_irq : uint8_t {
    refused,          // interrupts off, or not in mode 1
    accepted,         // taken: PC at 0038h, or its native service done
    accepted_returned // taken, and the native service's return left SP above stack_limit
};
z80_irq z80_irq_im1(z80_state* cpu);

} // namespace vexo
