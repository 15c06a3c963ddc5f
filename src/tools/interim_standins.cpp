// Weak stand-ins for functions of other areas that have a declaration but no placeholder yet;
// the real definitions replace them as each area lands. Removed once they all have.
#include <cstdint>

#include "iocs/console.h"

namespace vexo {

__attribute__((weak)) void console_put_glyph(uint8_t, uint8_t, uint8_t) {}
__attribute__((weak)) bool console_newline(uint8_t*, uint8_t*) { return false; }
__attribute__((weak)) bool console_advance(uint8_t*, uint8_t*) { return false; }
__attribute__((weak)) void console_back(uint8_t*, uint8_t*) {}
__attribute__((weak)) void console_scroll_up() {}

} // namespace vexo
