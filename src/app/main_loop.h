#pragma once
// Frame-by-frame emulation and the one real-time wait of the program.
#include <cstdint>

namespace vexo {

struct pace_state {
    uint32_t pace_mark = 0; // ms at which the last frame was due
};

extern pace_state pace;

// program_mode 1: stack_limit 0x7FF6, so the program's final RET ends the run. Returns 0.
int run_machine(int program_mode);
// Waits until ms after pace_mark: 0 when it waited, 1 when the moment had passed.
int frame_pace(int ms);

} // namespace vexo
