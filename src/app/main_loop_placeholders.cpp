// Stand-ins until the main loop lands.
#include "app/main_loop.h"

namespace vexo {

pace_state pace{};
int run_machine(int) { return 0; }
int frame_pace(int) { return 1; }

} // namespace vexo
