// The program's configuration step: the configuration read becomes the program's settings, run
// options and host key map, and the window opens.
#include "frontends/sdl/load_config.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "machine/machine.h"
#include "frontends/sdl/run_end.h"
#include "config/settings.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/link.h"
#include "frontends/sdl/video.h"
#include "frontends/sdl/program.h"
#include "platform/stop_signals.h"

namespace vexo {

configuration config{};

int load_config(machine& m, int argc, char** argv) {
    // An installed vexo starts its user off with the sample configuration it ships.
    const std::string placed = place_installed_sample_config();
    if (!placed.empty()) std::fprintf(stderr, "vexo: %s\n", placed.c_str());
    const std::string file = config_file_path();
    configuration c;
    c.tilde_directory = directory_of(file);
    c.settings.pace = settings.pace;
    c.host_key_map = input.host_key_map;
    c.stop_requested = [] { return stop_signal() != 0; };
    const int count = read_configuration(c, m, argc, argv, file);
    // Asked to stop while the files were read: nothing has started, nothing is written.
    if (const int number = stop_signal(); number != 0) std::exit(128 + number);
    // The bindings read are the run's even when it is refused: the page lists them beside the
    // mistakes.
    input.host_key_map = c.host_key_map;
    if (!c.error.empty()) {
        for (const std::string& error : c.errors) std::fprintf(stderr, "vexo: %s\n", error.c_str());
        std::exit(2);
    }
    for (const std::string& warning : c.warnings) std::fprintf(stderr, "vexo: %s\n", warning.c_str());
    for (const refused_setting& refused : c.refused)
        std::fprintf(stderr, "vexo: %s\n", refused.message.c_str());
    settings = c.settings;
    run_options = c.run_options;
    // Moved, not copied: a long script is held once, in the input.
    if (input.script.empty())
        input.script = std::move(c.script);
    else
        input.script.insert(input.script.end(), std::make_move_iterator(c.script.begin()),
                            std::make_move_iterator(c.script.end()));
    c.script = {};
    config = std::move(c);
    // The dummy driver must be chosen before SDL starts; it draws into an off-screen surface.
    if (run_options.headless) setenv("SDL_VIDEODRIVER", "dummy", 1);
    configure_machine(m, settings);
    // A second machine that cannot run is refused as this configuration is, before the window.
    link_open(m);
    {
        // The window's set-up may start SDL's threads; they leave the stop signals to this one.
        const stop_signals_held held;
        video_setup(m); // its palette is in the colours of the contrast set here
    }
    return count > 0 ? 1 : 0;
}

} // namespace vexo
