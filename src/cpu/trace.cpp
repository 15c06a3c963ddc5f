/*
 * Turns a CPU record into two lines of register text and prints them with the elapsed time. The
 * printer owns the buffer and passes it to the formatter, which has the instruction at PC
 * disassembled and both flag bytes spelled out as letters, then returns the same buffer.
 */
#include "cpu/trace.h"

#include <cstdio>

#include "cpu/disasm.h"
#include "cpu/flags.h"

namespace vexo {


namespace {

struct flag_letters {
    char s, z, h, p, n, c;
};

// A clear bit becomes '-', so the columns stay aligned: 0x41 gives "-Z---C".
flag_letters letters_of(uint8_t f) {
    auto letter = [f](uint8_t bit, char name) { return f & bit ? name : '-'; };
    return {letter(flag_s, 'S'), letter(flag_z, 'Z'), letter(flag_h, 'H'),
            letter(flag_p, 'P'), letter(flag_n, 'N'), letter(flag_c, 'C')};
}

} // namespace

char* z80_format_registers(char* out, const z80_state* cpu) {
    char instruction[32];
    z80_disassemble_at(instruction, cpu->mem, cpu->PC);
    const flag_letters main = letters_of(cpu->F);
    // The low byte is F', so the cast drops A': 0x1240 leaves 0x40.
    const auto alt_f = static_cast<uint8_t>(cpu->AF_alt);
    const flag_letters alt = letters_of(alt_f);
    std::snprintf(out, 256,
                  "%c%c%c%c%c%c(%02x) A=%02x BC=%04x DE=%04x HL=%04x SP=%04x PC=%04x %s\n"
                  "%c%c%c%c%c%c(%02x) A'%02x BC'%04x DE'%04x HL'%04x IX=%04x IY=%04x %s\n",
                  main.s, main.z, main.h, main.p, main.n, main.c, unsigned{cpu->F}, unsigned{cpu->A},
                  unsigned{cpu->bc()}, unsigned{cpu->de()}, unsigned{cpu->hl()}, unsigned{cpu->SP},
                  unsigned{cpu->PC}, instruction, alt.s, alt.z, alt.h, alt.p, alt.n, alt.c, unsigned{alt_f},
                  unsigned{static_cast<uint8_t>(cpu->AF_alt >> 8)}, unsigned{cpu->BC_alt},
                  unsigned{cpu->DE_alt}, unsigned{cpu->HL_alt}, unsigned{cpu->IX}, unsigned{cpu->IY},
                  cpu->halted ? "HALT" : "");
    return out;
}

void z80_trace(const z80_state* cpu) {
    char dump[256];
    z80_format_registers(dump, cpu);
    // The clock wraps like cycle_clock itself; below 1 kHz there are no whole milliseconds to show.
    const auto elapsed = static_cast<int32_t>(static_cast<uint32_t>(cpu->cycle_clock) -
                                              static_cast<uint32_t>(cpu->cycles_left));
    // Dividing the clock first avoids a product that could overflow 32 bits: 9000000 Hz gives 9000
    // per millisecond, so 18500 elapsed clocks print as 2.
    const int32_t per_ms = cpu->trace_clock_hz / 1000;
    const int32_t ms = per_ms > 0 ? elapsed / per_ms : 0;
    std::printf("%s%dclocks (%dmsec)\n\n", dump, static_cast<int>(elapsed), static_cast<int>(ms));
}

} // namespace vexo
