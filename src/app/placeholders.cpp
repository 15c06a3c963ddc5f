// Stand-ins until the application frame lands.
#include "app/config.h"
#include "app/images.h"
#include "app/machine.h"
#include "app/model.h"
#include "app/settings.h"

namespace vexo {

machine_state machine{};

void machine_reset() {}
void power_on_ports() {}
void prepare_program_start(uint16_t) {}
int load_program(uint16_t*, const char*) { return 0; }

} // namespace vexo
