/*
 * Puts program-wide state back by assigning default values, after letting go of what the old ones
 * hold outside themselves, the icon surface and the RAM image session.
 */
#include "support/front_end.h"

#include <SDL.h>

#include "host/load_config.h"
#include "app/machine.h"
#include "host/main_loop.h"
#include "host/ram_session.h"
#include "host/run_end.h"
#include "app/settings.h"
#include "host/caption.h"
#include "host/input.h"
#include "host/lcd_notice.h"
#include "host/render_state.h"
#include "host/sdl_video.h"
#include "host/soft_keys.h"
#include "platform/platform.h"
#include "host/program.h"
#include "host/window_messages.h"

namespace vexo {

void reset_front_end() {
    settings = {};
    run_options = {};
    config = {};
    input = {};
    pace = {};
    if (video.icon != nullptr) SDL_FreeSurface(video.icon); // SDL keeps its own copy
    video = {};
    renderer = {};
    caption = {};
    lcd_notice = {};
    key_panel = {};
    window_messages = {};
    ram_session_close(); // a lock a test left held
    ram_session = {};
    // The queue is polled only while SDL's video is up, and taking each event off it is enough.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Event drain;
        while (SDL_PollEvent(&drain)) {
        }
    }
}

void reset_program_machine() {
    program_machine = machine{};
    // Bound after the assignment, which replaces whatever an earlier bind stored.
    machine_bind(program_machine);
}

} // namespace vexo
