// The program's whole life, in order: settings, ROM and RAM images, a program from the command
// line, reset and power-on, the run, and the RAM image written back.
#include "frontends/sdl/startup.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <string>

#include "base/images.h"
#include "config/config.h"
#include "config/help.h"
#include "config/key_script.h"
#include "config/settings.h"
#include "cpu/z80.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/lcd_notice.h"
#include "frontends/sdl/link.h"
#include "frontends/sdl/load_config.h"
#include "frontends/sdl/main_loop.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/ram_session.h"
#include "frontends/sdl/run_end.h"
#include "frontends/sdl/serial_pty.h"
#include "frontends/sdl/state_slots.h"
#include "hw/ports.h"
#include "iocs/dispatch.h"
#include "machine/machine.h"
#include "machine/run_seed.h"
#include "platform/stop_signals.h"
#include "tools/menu.h"

namespace vexo {

namespace {

// The ROM could not be had: the machine runs as it does without a ROM directory, with the native
// services and the monitor.
void run_without_rom(machine& m) {
    settings.machine.rom_present = false;
    settings.machine.emulate_iocs = 1;
    m.config.rom_present = false;
    m.config.emulate_iocs = 1;
    m.cpu.iocs_on = 1;
}

// An image that did not load: a run without a window stops here (false), a run with one tells
// the user and goes on without that image.
bool report_ram_image(machine& m, ram_open_status status) {
    if (status == ram_open_status::none || status == ram_open_status::loaded) return true;
    auto what = [] { return "RAM image " + ram_session.path + ": " + ram_session.problem; };
    if (run_options.headless) {
        std::fprintf(stderr, "vexo: %s\n", what().c_str());
        return false;
    }
    if (status == ram_open_status::damaged && ram_session_keep_damaged(m)) {
        std::fprintf(stderr, "vexo: %s; kept as %s, starting with cleared RAM\n", what().c_str(),
                     ram_session.kept_as.c_str());
        show_message(m, "!", "RAM IMAGE DAMAGED, KEPT AS %s", base_name(ram_session.kept_as).c_str());
        return true;
    }
    // The file stays what it is: this run does not write it.
    std::fprintf(stderr, "vexo: %s; it will not be saved at the end of this run\n", what().c_str());
    show_message(m, "!",
                 status == ram_open_status::in_use    ? "RAM IMAGE IN USE, NOT SAVED"
                 : status == ram_open_status::damaged ? "RAM IMAGE DAMAGED, NOT SAVED"
                                                      : "CANNOT READ RAM IMAGE, NOT SAVED");
    return true;
}

// The program file of the command line into RAM. In a window, what was loaded is said on stderr
// and, without a start address, over the LCD for a moment, with the monitor's command that starts
// it; what kept it from loading is said on stderr and, in a window, on the LCD: false then.
bool load_program_file(machine& m, std::string* warning) {
    const char* path = m.boot.program_path.c_str();
    std::string why;
    uint16_t lowest = 0;
    bool cut = false;
    const int span = run_options.binary_at >= 0
                         ? load_binary_program(m, static_cast<uint16_t>(run_options.binary_at), path, &why, &cut)
                         : load_program(m, &lowest, path, &why, warning);
    if (span < 0) {
        // Said on stderr as well as on the LCD: a run without a window has no one to read the
        // LCD, so it stops there, before anything runs or the RAM image is written.
        std::fprintf(stderr, "vexo: cannot load the program %s\n", why.c_str());
        if (!run_options.headless) {
            const std::string prefix = m.boot.program_path + ": ";
            const std::string fault = why.rfind(prefix, 0) == 0 ? why.substr(prefix.size()) : why;
            if (fault.rfind("not Intel HEX", 0) == 0) // in lines that a row of the LCD holds
                show_message(m, "!", "CANNOT OPEN %s\nnot Intel HEX; assemble\nwith pasmo --hex, or\ngive binary_at=ADDRESS",
                             path);
            else
                show_message(m, "!", "CANNOT OPEN %s\n%s", path, fault.c_str());
        }
        return false;
    }
    if (run_options.binary_at >= 0) lowest = static_cast<uint16_t>(run_options.binary_at);
    char range[32];
    std::snprintf(range, sizeof range, "%04X-%04X", lowest, static_cast<unsigned>(lowest + span - 1));
    const bool monitor = m.boot.start_address == 0 && !m.config.rom_present;
    char start[32] = "";
    if (monitor) std::snprintf(start, sizeof start, "type G%X to run it", lowest);
    // A run without a window is a script's, which has what it loaded in hand.
    if (run_options.headless) return true;
    std::fprintf(stderr, "vexo: loaded %s (%d bytes) from %s%s%s%s\n", range, span, path,
                 cut ? ", the bytes past 7FFF left out" : "", monitor ? "; " : "", start);
    // Over the LCD only while the monitor or the ROM has it: a program started at once has the
    // LCD for its own.
    if (m.boot.start_address == 0)
        lcd_notice_show(std::string("loaded ") + range, monitor ? start : base_name(m.boot.program_path), 8000);
    return true;
}

// A first start with nothing to run: what the monitor's user does first, until a key or for a
// while.
void welcome_notice(const machine& m) {
    if (run_options.headless || m.config.rom_present || !m.boot.program_path.empty() ||
        !run_options.state_load_path.empty() || !input.script.empty())
        return;
    lcd_notice_show("F12 menu, right btn keys", "D dump, E edit, G100 run", 10000);
}

} // namespace

int vexo_main(int argc, char** argv) {
    if (int status = 0; info_argument(argc, argv, &status)) return status;
    machine& m = program_machine;
    std::atexit(save_unless_finished);
    // From here on SIGTERM, SIGINT and SIGHUP end the run as a power-off does, at the next frame.
    install_stop_signals();
    // Reading the settings takes the stop signals; the window's set-up holds them back.
    const int found = load_config(m, argc, argv);
    if (found == 0) show_message(m, "!", "CANNOT OPEN CONFIG FILE");
    for (const refused_setting& refused : config.refused)
        show_message(m, "!", "SETTING TOO LONG:\n%s", refused.name.c_str());
    if (!serial_pty_start(m)) return 2;

    // Each step of the start-up waits for the messages before it to be read: a run that ends
    // in a message box (a frame limit, a closed window) has not gone further.
    int step = 0;
    int refused = 0;
    bool ram_read = false; // the RAM came from its image: no cold start
    const auto start_up = [&] {
        for (; m.tools.messages.empty(); ++step) {
            switch (step) {
            case 0: {
                std::string why;
                const int loaded = load_rom(m, settings.rom_dir.c_str(), &why);
                if (loaded != 0 && why.empty()) break;
                if (loaded != 0) {
                    // A later bank there but damaged: the banks before it are loaded; the ones
                    // from it on are not, and the ROM would run into nothing where they belong.
                    const int bank = m.rom.rom_bank_count;
                    std::fprintf(stderr,
                                 "vexo: cannot read the ROM file %s; banks %02x and after are not loaded\n",
                                 why.c_str(), static_cast<unsigned>(bank));
                    if (run_options.headless) {
                        refused = 2;
                        return false;
                    }
                    show_message(m, "!", "CANNOT READ ROM FILE\n%s", why.c_str());
                    break;
                }
                // Said with the directory and what is missing there; the run goes on as one
                // without ROM, in the monitor, rather than on a blank LCD.
                const std::string missing = why.empty() ? rom_dir_problem(settings.rom_dir) : why;
                std::fprintf(stderr, "vexo: cannot open the ROM files in %s: %s\n", settings.rom_dir.c_str(),
                             missing.c_str());
                if (run_options.headless) {
                    refused = 2;
                    return false;
                }
                show_message(m, "!", "CANNOT OPEN ROM FILES\n%s:\n%s", settings.rom_dir.c_str(), missing.c_str());
                run_without_rom(m);
                break;
            }
            case 1: {
                // A window run keeps the RAM as the pocket computer does, whether a file was
                // named or not; a run without one keeps only what it is told to.
                std::string path = settings.ram_path;
                bool in_data_directory = false;
#ifndef __EMSCRIPTEN__ // the page keeps its image in the browser's storage
                if (path.empty() && !run_options.headless) {
                    std::string why;
                    path = data_directory_ram_path(m, &why);
                    in_data_directory = !path.empty();
                    if (!in_data_directory) std::fprintf(stderr, "vexo: the RAM is not kept: %s\n", why.c_str());
                }
#endif
                const ram_open_status status = ram_session_open(m, path);
                ram_session.in_data_directory = in_data_directory;
                ram_read = status == ram_open_status::loaded;
                if (!report_ram_image(m, status)) {
                    refused = 2;
                    return false;
                }
                break;
            }
            case 2:
                if (std::string warning; !m.boot.program_path.empty() && !load_program_file(m, &warning)) {
                    if (run_options.headless) {
                        refused = 2;
                        return false;
                    }
                    m.boot.start_address = 0;
                } else if (!warning.empty()) {
                    std::fprintf(stderr, "vexo: %s\n", warning.c_str());
                }
                break;
            case 3:
                // Menu commands come back to us as window-system events.
#ifndef __EMSCRIPTEN__ // the browser's SDL has no window-system events; the page posts them itself
                if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
                if (!run_options.state_load_path.empty()) {
                    // The run goes on from the state, its seeds, its run and its key script
                    // with it; the keys given to this run come after the state's.
                    std::deque<scripted_event> own_keys = std::move(input.script);
                    input.script.clear();
                    std::string why = program_state_load(m, run_options.state_load_path);
                    if (why.empty()) {
                        // Within the bound a state file carries, so that the state this run
                        // saves loads again: a script that would grow past it run after run is
                        // refused rather than saved.
                        if (const std::size_t weight = script_weight(input.script) + script_weight(own_keys);
                            weight > script_weight_limit) {
                            const std::string line = "the key script of the state " +
                                                     run_options.state_load_path +
                                                     " and this run's keys hold " + std::to_string(weight) +
                                                     " keys, waits and characters; a run takes at most " +
                                                     std::to_string(script_weight_limit);
                            std::fprintf(stderr, "vexo: %s%s\n", line.c_str(),
                                         run_options.headless ? "" : "; this run's keys are not typed");
                            if (run_options.headless) {
                                refused = 2;
                                return false;
                            }
                            own_keys.clear();
                        }
                        input.script.insert(input.script.end(), std::make_move_iterator(own_keys.begin()),
                                            std::make_move_iterator(own_keys.end()));
                        mark_run_started();
                        break;
                    }
                    input.script = std::move(own_keys);
                    std::fprintf(stderr, "vexo: %s\n", why.c_str());
                    if (run_options.headless) {
                        refused = 2;
                        return false;
                    }
                    // The window says it and starts the machine afresh, as a run without it.
                    show_message(m, "!", "CANNOT LOAD STATE\n%s", base_name(run_options.state_load_path).c_str());
                }
                if (run_options.seeded) run_seed_apply(m, run_options.seed);
                machine_reset(m);
                power_on_ports(m);
                if (!ram_read) {
                    cold_start_caps(m);
                    welcome_notice(m);
                }
                mark_run_started();
                if (m.boot.start_address != 0) {
                    prepare_program_start(m, m.boot.start_address);
                    machine_start(m, run_mode::program);
                } else {
                    machine_start(m, m.config.rom_present ? run_mode::rom : run_mode::monitor);
                }
                break;
            default: return true;
            }
        }
        return true;
    };
    run_frames(m, start_up);
    if (refused != 0) {
        link_abandon();
        return refused;
    }

    // The RAM image, then the screenshot and the LCD text when they were asked for.
    return run_exit_status(finish_run());
}

} // namespace vexo
