/*
 * Resets the front-end by assigning empty values over its shared globals. The icon surface and the
 * RAM session are released first, since overwriting their state alone would lose track of what
 * they hold.
 */
#include "support/front_end.h"

#include <SDL.h>

#include "frontends/sdl/load_config.h"
#include "machine/machine.h"
#include "frontends/sdl/main_loop.h"
#include "frontends/sdl/ram_session.h"
#include "frontends/sdl/run_end.h"
#include "config/settings.h"
#include "frontends/sdl/caption.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/lcd_notice.h"
#include "frontends/sdl/render_state.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/soft_keys.h"
#include "platform/platform.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/window_messages.h"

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
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        // Events still queued would otherwise be read by the next test as its own input.
        SDL_Event drain;
        while (SDL_PollEvent(&drain)) {
        }
    }
}

void reset_program_machine() {
    program_machine = machine{};
    // Must follow the assignment, which would overwrite anything set up before it.
    machine_init(program_machine);
}

} // namespace vexo
