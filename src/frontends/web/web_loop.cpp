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
#include "config/config_names.h"
#include "base/model.h"
#include "config/settings.h"
#include "frontends/sdl/input.h"
#include "frontends/web/key_table.h"
#include "frontends/web/screen_web.h"

namespace vexo {

namespace {

struct web_loop_state {
    machine* m = nullptr;
    const std::function<bool()>* before_frame = nullptr;
    bool running = false;
    std::string lcd_text; // the last answer to the page, kept while it reads it
    std::string menu;
    std::string keys;
    std::string facts;
};

web_loop_state web{};

// The browser has no real time to wait for: it calls each frame at its moment.
void no_sleep(uint64_t) {}

void one_frame() {
    const bool going = run_one_frame(*web.m, *web.before_frame);
    web_screen_flush();
    // The run ends as in a window: the RAM image written, the page told.
    if (!going) end_run();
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
    web_screen_flush(); // what the end of the run drew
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

// The PC keys and what they are bound to in this run (web/key_table.h).
EMSCRIPTEN_KEEPALIVE const char* vexo_web_keys() {
    vexo::web.keys = vexo::web_key_table(vexo::input.host_key_map);
    return vexo::web.keys.c_str();
}

// What the page's controls show, one a line, a name and a tab before each value: the models
// ("model", its setting value, its name), the one this run is ("machine"), the zoom and its
// highest value, and whether ROM images are configured.
EMSCRIPTEN_KEEPALIVE const char* vexo_web_facts() {
    std::string& out = vexo::web.facts;
    out.clear();
    for (const vexo::config_name& model : vexo::machine_names) {
        out += std::string("model\t") + model.name + "\t" + vexo::machine_model_get(model.value).name + "\n";
        if (model.value == vexo::settings.machine.model->index) out += std::string("machine\t") + model.name + "\n";
    }
    out += "zoom\t" + std::to_string(vexo::settings.zoom) + "\n";
    out += "zoom_high\t" + std::to_string(vexo::zoom_high) + "\n";
    out += std::string("rom\t") + (vexo::settings.machine.rom_present ? "1" : "0") + "\n";
    return out.c_str();
}

// A command of the soft-key menu, as the window's menu bar sends it.
EMSCRIPTEN_KEEPALIVE void vexo_web_menu_command(int command) {
    vexo::post_window_message(vexo::wm_command, static_cast<uint32_t>(command));
}

} // extern "C"
