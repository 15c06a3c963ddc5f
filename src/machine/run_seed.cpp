#include "machine/run_seed.h"

#include "machine/machine.h"
#include "platform/platform.h"

namespace vexo {

uint32_t run_seed_draw(run_seed_state& s) {
    uint64_t z = (s.next += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

void run_seed_apply(machine& m, uint64_t seed) {
    m.seeds = {true, seed};
    // The services' generator takes the first draw, so that it differs from seed to seed; the
    // resets take the draws after it.
    m.iocs_seed = run_seed_draw(m.seeds);
}

uint32_t run_seed_for_reset(machine& m) { return m.seeds.seeded ? run_seed_draw(m.seeds) : random_seed(); }

} // namespace vexo
