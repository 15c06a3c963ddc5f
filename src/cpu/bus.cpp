#include "cpu/trace.h"
#include "cpu/z80.h"

namespace vexo {

namespace {

int idle_port_in(z80_state*, uint8_t* destination, uint8_t) {
    *destination = 0x78;
    return 0;
}
int idle_port_out(z80_state*, uint8_t, uint8_t) { return 0; }
int no_dispatch(z80_state*, uint16_t) { return -1; }

constexpr z80_bus idle_bus = {idle_port_in, idle_port_out, no_dispatch, z80_trace};

} // namespace

z80_bus default_bus() { return idle_bus; }

// Constant-initialised, so it is bound before any other start-up code can run.
constinit z80_bus cpu_bus = idle_bus;

} // namespace vexo
