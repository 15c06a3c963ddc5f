#pragma once
// The machine as the native ROM services see it: the hardware, and the services' own state (the
// text console, the random generator, a service waiting for keys or serial bytes).
#include <cstdint>

#include "hw/hw_machine.h"
#include "iocs/console.h"
#include "iocs/random.h"
#include "iocs/services.h"

namespace vexo {

struct iocs_machine : hw_machine {
    console_state console{};
    uint32_t iocs_seed = iocs_seed_start;
    service_wait_state service_wait{};
};

} // namespace vexo
