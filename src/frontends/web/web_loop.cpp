// The browser's side of the program's loop: the page calls one frame an animation frame, and
// asks the running program what its LCD shows, whether the run goes on, and for the soft-key
// menu's commands.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "machine/lcd_text.h"
#include "frontends/sdl/main_loop.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/ram_session.h"
#include "frontends/sdl/run_end.h"
#include "frontends/sdl/soft_keys.h"
#include "frontends/sdl/window_messages.h"

namespace vexo {

namespace {

struct web_loop_state {
    machine* m = nullptr;
    const std::function<bool()>* before_frame = nullptr;
    bool running = false;
    std::string lcd_text; // the last answer to the page, kept while it reads it
    std::string menu;
};

web_loop_state web{};

// The browser has no real time to wait for: it calls each frame at its moment.
void no_sleep(uint64_t) {}

void one_frame() {
    // The run ends as in a window: the RAM image written, the page told.
    if (!run_one_frame(*web.m, *web.before_frame)) end_run();
}

} // namespace

void web_run_frames(machine& m, const std::function<bool()>& before_frame) {
    // The caller's frame, which holds before_frame, stays as it is: the call below does not
    // return to it, nor does the stack unwind.
    web.m = &m;
    web.before_frame = &before_frame;
    web.running = true;
    pace.clock.sleep_ns = no_sleep;
    EM_ASM({
        if (Module.vexoRunStarted) Module.vexoRunStarted();
    });
    emscripten_set_main_loop(one_frame, 0, 1);
    __builtin_unreachable();
}

void web_run_ended(int status) {
    web.running = false;
    emscripten_cancel_main_loop();
    EM_ASM(
        {
            if (Module.vexoRunEnded) Module.vexoRunEnded($0);
        },
        status);
    emscripten_exit_with_live_runtime();
}

} // namespace vexo

// What the page calls.
extern "C" {

EMSCRIPTEN_KEEPALIVE int vexo_web_running() { return vexo::web.running ? 1 : 0; }

// What the LCD text file of a window's run would hold, as UTF-8.
EMSCRIPTEN_KEEPALIVE const char* vexo_web_lcd_text() {
    vexo::web.lcd_text = vexo::lcd_text(vexo::program_machine);
    return vexo::web.lcd_text.c_str();
}

// The page is going away, as a window closed: the RAM image is written while the run still goes
// on, so that a closed tab keeps what the machine held.
EMSCRIPTEN_KEEPALIVE void vexo_web_save_ram() {
    if (!vexo::web.running) return;
    if (const std::string problem = vexo::ram_session_save(vexo::program_machine); !problem.empty())
        std::fprintf(stderr, "vexo: %s\n", problem.c_str());
}

// The soft-key menu's commands, one a line: the command, a tab, its label.
EMSCRIPTEN_KEEPALIVE const char* vexo_web_menu() {
    std::string& out = vexo::web.menu;
    out.clear();
    for (const vexo::menu_command& command : vexo::menu_commands)
        out += std::to_string(command.command) + "\t" + vexo::menu_item_label(command, true) + "\n";
    return out.c_str();
}

// A command of the soft-key menu, as the window's menu bar sends it.
EMSCRIPTEN_KEEPALIVE void vexo_web_menu_command(int command) {
    vexo::post_window_message(vexo::wm_command, static_cast<uint32_t>(command));
}

} // extern "C"
