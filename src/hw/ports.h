#pragma once
// The I/O port registers of the three models: keyboard matrix and strobes, interrupt request
// and mask, timer flag, 11-pin lines, power and clock latches.
#include <array>
#include <cstdint>

#include "cpu/z80.h"

namespace vexo {

struct port_state {
    std::array<uint8_t, 10> key_matrix{};
    uint16_t strobe_last = 0;
    uint16_t strobe_active = 0;
    int32_t strobe_mark = 0;
    uint8_t shift_key = 0; // bit 0
    uint8_t on_key = 0;    // bit 7
    uint8_t timer_flag = 0;
    uint8_t xin_enable = 0;
    uint8_t irq_request = 0; // bit 0 key, bit 1 ON, bit 2 timer
    uint8_t irq_mask = 0;
    uint8_t pin_outputs = 0; // bit 0 BUSY, bit 1 Dout, bit 7 Xout
    uint8_t pin_inputs = 0;  // bit 2 Xin, bit 4 Din, bit 5 ACK
    uint8_t pin_mode = 0;
    uint8_t pio_dir = 0;
    uint8_t pio_out = 0;
    uint8_t latch_1b = 0;
    uint8_t power_flag = 0;
    uint8_t clock_half = 0;
    uint8_t latch_64 = 0, latch_65 = 0, latch_66 = 0;
    uint8_t latch_6b = 0;
    // Reads of the keyboard: of the column port, and the native key services' and the tools'
    // scans. The typer lets a key go only after the machine has read it (machine/typing.h).
    uint32_t key_reads = 0;
};


struct hw_machine;

// Store the byte read at destination; both return extra T-states for the instruction. The
// moment within the slice, for the keyboard strobes, is the machine's CPU's cycles_left.
int port_in(hw_machine& m, uint8_t* destination, uint8_t port);
int port_out(hw_machine& m, uint8_t port, uint8_t value);
// The same, in the form the CPU's bus calls them: the bus's context is the machine whose CPU
// is running.
inline int bus_port_in(void* context, z80_state*, uint8_t* destination, uint8_t port) {
    return port_in(*static_cast<hw_machine*>(context), destination, port);
}
inline int bus_port_out(void* context, z80_state*, uint8_t port, uint8_t value) {
    return port_out(*static_cast<hw_machine*>(context), port, value);
}

// The 11-pin output levels as serial streaming sees them.
uint8_t pin_out_lines(const port_state& p);

void bank_select(hw_machine& m, uint8_t value);
void bank_show(hw_machine& m, int bank);

// The main loop adds every frame budget to strobe_mark, as the CPU's cycles_left gets it, so
// that strobe_mark - cycles_left stays the age of the last strobe write. The sum stops short
// of the top of the range: a program that stops strobing for minutes then only looks as if
// its last write were very long ago, which it is, instead of wrapping round to a young age.
inline void strobe_mark_advance(port_state& p, int32_t budget) {
    constexpr int32_t ceiling = INT32_MAX / 2;
    p.strobe_mark = p.strobe_mark > ceiling - budget ? ceiling : p.strobe_mark + budget;
}

} // namespace vexo
