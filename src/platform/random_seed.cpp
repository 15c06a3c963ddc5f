#ifdef __EMSCRIPTEN__
#include <cstddef> // the browser runtime's sys/random.h uses size_t without declaring it
#endif
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"

namespace vexo {

uint32_t random_seed() {
    uint32_t value = 0;
#ifdef __EMSCRIPTEN__
    // The browser's runtime has no getrandom; getentropy reads the same source.
    if (getentropy(&value, sizeof value) == 0) return value;
#else
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
#endif
    // No entropy to be had: the time and the process number still differ from run to run.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint32_t>(now.tv_sec) ^ static_cast<uint32_t>(now.tv_nsec) ^
           static_cast<uint32_t>(getpid()) << 16;
}

} // namespace vexo
