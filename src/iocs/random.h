#pragma once
// The generator that fills the registers a ROM routine leaves undefined, so that runs repeat.
#include <cstdint>

namespace vexo {

struct iocs_machine;

inline constexpr uint32_t iocs_seed_start = 0xFFFFFFFF;

// The generator's state is the machine's iocs_seed: set once when the program starts; a machine
// reset leaves it alone.

// Each draw steps the machine's generator once and yields the top 8 or 16 bits of the new state.
uint8_t iocs_random8(iocs_machine& m);
uint16_t iocs_random16(iocs_machine& m);

} // namespace vexo
