// The program's configuration step: the configuration read becomes the program's settings, run
// options and host key map, and the window opens.
#include "host/load_config.h"

#include <cstdio>
#include <cstdlib>

#include "app/machine.h"
#include "host/run_end.h"
#include "app/settings.h"
#include "host/input.h"
#include "host/video.h"
#include "host/program.h"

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
    const int count = read_configuration(c, m, argc, argv, file);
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
    input.script.insert(input.script.end(), c.script.begin(), c.script.end());
    config = std::move(c);
    // The dummy driver must be chosen before SDL starts; it draws into an off-screen surface.
    if (run_options.headless) setenv("SDL_VIDEODRIVER", "dummy", 1);
    configure_machine(m, settings);
    video_setup(m); // its palette is in the colours of the contrast set here
    return count > 0 ? 1 : 0;
}

} // namespace vexo
