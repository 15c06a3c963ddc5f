/*
 * Steps a linear congruential generator modulo 2^32; its low bits repeat soonest, so draws take
 * the high ones.
 */
#include "iocs/random.h"

#include "iocs/iocs_machine.h"

namespace vexo {

namespace {
uint32_t next_state(iocs_machine& m) {
    // Unsigned wraparound is the modulus: 0xFFFFFFFF steps to 0xFFFEFFFC.
    m.iocs_seed = m.iocs_seed * 65541u + 1u;
    return m.iocs_seed;
}
} // namespace

uint8_t iocs_random8(iocs_machine& m) { return static_cast<uint8_t>(next_state(m) >> 24); }
uint16_t iocs_random16(iocs_machine& m) { return static_cast<uint16_t>(next_state(m) >> 16); }

} // namespace vexo
