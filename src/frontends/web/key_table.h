#pragma once
// The page's table of the PC keys, read from the host key map the run uses: the defaults, the
// configuration file's bindings and those of the address, as a window would use them.
#include <array>
#include <cstdint>
#include <string>

#include "frontends/sdl/input.h"

namespace vexo {

// One line for the keys of the machine that the PC key of the same name types (letters, digits,
// signs, the cursor keys ...; the keypad's too), "same", a tab and their names separated by
// blanks; then one
// line for every other emulated key that a PC key reaches in the browser: "key", its name, its
// on-screen legend (empty when it has none), what it does when its name does not say (empty
// else) and the PC keys' names separated by blanks, all separated by tabs; in the order the
// bindings are applied.
std::string web_key_table(const std::array<uint16_t, host_key_count>& map);

} // namespace vexo
