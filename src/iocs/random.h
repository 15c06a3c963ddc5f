#pragma once
// The generator that fills the registers a ROM routine leaves undefined, so that runs repeat.
#include <cstdint>

namespace vexo {

inline constexpr uint32_t iocs_seed_start = 0xFFFFFFFF;

// Set once when the program starts; a machine reset leaves it alone.
extern uint32_t& iocs_seed; // part of the program's machine (app/machine.h)

// Each draw steps the generator once and yields the top 8 or 16 bits of the new state.
uint8_t iocs_random8();
uint16_t iocs_random16();

} // namespace vexo
