// The program's whole life, in order: settings, ROM and RAM images, a program from the command
// line, reset and power-on, the run, and the RAM image written back.
#include "app/startup.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "app/config.h"
#include "app/help.h"
#include "app/images.h"
#include "app/machine.h"
#include "app/main_loop.h"
#include "app/run_options.h"
#include "app/settings.h"
#include "cpu/z80.h"
#include "hw/ports.h"
#include "iocs/dispatch.h"
#include "tools/menu.h"
#include "tools/monitor.h"

namespace vexo {

namespace {

// The CPU's outward calls go to the machine: its ports and the native ROM services.
void bind_cpu() {
    cpu_bus.port_in = port_in;
    cpu_bus.port_out = port_out;
    cpu_bus.iocs_dispatch = iocs_dispatch;
}

} // namespace

int vexo_main(int argc, char** argv) {
    if (int status = 0; info_argument(argc, argv, &status)) return status;
    if (load_config(argc, argv) == 0) show_message("!", "CANNOT OPEN CONFIG FILE");
    for (const refused_setting& refused : config.refused)
        show_message("!", "SETTING TOO LONG:\n%s", refused.name.c_str());
    if (load_rom(settings.rom_dir.c_str()) == 0) show_message("!", "CANNOT OPEN ROM FILES");
    load_ram_image(settings.ram_path.c_str());
    if (std::string why;
        !machine.program_path.empty() && load_program(nullptr, machine.program_path.c_str(), &why) < 0) {
        // Said on stderr as well as on the LCD: a run without a window has no one to read the LCD,
        // so it stops there, before anything runs or the RAM image is written.
        std::fprintf(stderr, "vexo: cannot load the program %s\n", why.c_str());
        if (run_options.headless) return 2;
        show_message("!", "CANNOT OPEN %s", machine.program_path.c_str());
        machine.start_address = 0;
    }

    bind_cpu();
    machine_reset();
    power_on_ports();
    // Menu commands come back to us as window-system events.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);

    if (machine.start_address != 0) {
        prepare_program_start(machine.start_address);
        run_machine(1);
    } else if (settings.rom_dir_set) {
        run_machine(0);
    } else {
        monitor();
    }

    // The RAM image, then the screenshot and the LCD text when they were asked for.
    return finish_run() ? 0 : 1;
}

} // namespace vexo
