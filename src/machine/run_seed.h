#pragma once
// The seed of a run. Without one, every machine reset draws the LD A,R generator's start from the
// platform's random source, so no two runs are alike. A run given a seed draws every such value
// from a generator of its own, started from the seed, and starts the native services' generator
// from it too: two runs with the same seed, program, settings and keys then go alike to the
// byte, resets included.
#include <cstdint>

namespace vexo {

struct machine;

struct run_seed_state {
    bool seeded = false; // false: resets draw from the platform's random source
    uint64_t next = 0;   // the generator's state
};

// The next value of the run's generator (splitmix64, cut to 32 bits).
uint32_t run_seed_draw(run_seed_state& s);
// Starts the machine's generators from the seed: the resets' and the native services'.
void run_seed_apply(machine& m, uint64_t seed);
// What the next machine reset starts LD A,R from.
uint32_t run_seed_for_reset(machine& m);

} // namespace vexo
