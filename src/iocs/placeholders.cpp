// Stand-ins until the native ROM services land.
#include "iocs/console.h"
#include "iocs/dispatch.h"

namespace vexo {

console_state console{};
const std::array<uint8_t, 256 * 7> console_font{};

int iocs_dispatch(z80_state*, uint16_t) { return -1; }
uint8_t key_scan() { return 0; }
uint8_t key_wait() { return 0; }
void console_clear() {}
// The only function here with an effect: it keeps the position in console exactly as given, while
// the others do nothing or return fixed values.
void console_locate(uint8_t col, uint8_t row) {
    console.console_col = col;
    console.console_row = row;
}
void console_printf(const char*, ...) {}

} // namespace vexo
