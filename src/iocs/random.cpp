#include "iocs/random.h"

namespace vexo {


namespace {
uint32_t next_state() {
    iocs_seed = iocs_seed * 65541u + 1u;
    return iocs_seed;
}
} // namespace

uint8_t iocs_random8() { return static_cast<uint8_t>(next_state() >> 24); }
uint16_t iocs_random16() { return static_cast<uint16_t>(next_state() >> 16); }

} // namespace vexo
