// Stand-ins until the machine hardware lands.
#include "hw/lcd.h"
#include "hw/ports.h"
#include "hw/sio.h"

namespace vexo {

port_state ports{};
lcd_state lcd{};
sio_state sio{};

int port_in(z80_state*, uint8_t* destination, uint8_t) {
    *destination = 0x78;
    return 0;
}
int port_out(z80_state*, uint8_t, uint8_t) { return 0; }
int sio_open_input(const char*) { return 0; }
int sio_open_output(const char*) { return 0; }

} // namespace vexo
