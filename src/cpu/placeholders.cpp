// Stand-ins until the interpreter lands.
#include "cpu/z80.h"

namespace vexo {

z80_bus default_bus() {
    // The first callback stores 0x78 whatever its other arguments; the rest ignore theirs, so
    // nothing written is kept.
    return {[](z80_state*, uint8_t* d, uint8_t) { *d = 0x78; return 0; }, [](z80_state*, uint8_t, uint8_t) { return 0; },
            [](z80_state*, uint16_t) { return -1; }, [](const z80_state*) {}};
}
z80_bus cpu_bus = default_bus();
// Discards any remaining cycles without executing an opcode.
int z80_run(z80_state* cpu) {
    cpu->cycles_left = 0;
    return 1;
}
int z80_irq_im1(z80_state*) { return 0; }

} // namespace vexo
