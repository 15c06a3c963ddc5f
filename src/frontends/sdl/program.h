#pragma once
// The program's own state, which the SDL front-end keeps: the machine it runs and the settings
// it was started with. The machine's code never names either; it is handed the machine and
// reads its configuration from it.
#include "machine/machine.h"
#include "config/settings.h"

namespace vexo {

extern machine program_machine;
extern settings_state settings;

// Milliseconds per frame: 1000 / refresh.
inline int frame_ms() { return 1000 / (settings.machine.refresh > 0 ? settings.machine.refresh : 1); }

} // namespace vexo
