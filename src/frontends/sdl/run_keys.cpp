#include "frontends/sdl/run_keys.h"

#include "frontends/sdl/link.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/run_end.h"
#include "frontends/sdl/screenshot.h"
#include "frontends/sdl/state_slots.h"

namespace vexo {

bool run_key_press(int code) {
    switch (code) {
    case key_screenshot: screenshot_key(); return true;
    case key_turbo: run_options.turbo_held = true; return true;
    // Taken between two frames, as the frame's input is gathered: the machine stands between
    // frames, and the state is the machine as the last frame left it.
    case key_save_state: state_slot_save(program_machine, 1); return true;
    case key_load_state: state_slot_load(program_machine, 1); return true;
    case key_switch_machine: link_switch(); return true;
    default: return false;
    }
}

bool run_key_release(int code) {
    switch (code) {
    case key_screenshot: return true;
    case key_turbo: run_options.turbo_held = false; return true;
    case key_save_state:
    case key_load_state:
    case key_switch_machine: return true;
    default: return false;
    }
}

} // namespace vexo
