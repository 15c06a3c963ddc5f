#pragma once
// The program's configuration step, for its start-up.
#include "config/config.h"
#include "frontends/sdl/program.h"

namespace vexo {

// The program's configuration as load_config read it, for the start-up, which shows the refused
// settings.
extern configuration config;

// The whole configuration step for the program's machine, with the file of config_file_path();
// 1 when at least one entry was collected. Settings that cannot be used end the program with
// status 2, before SDL starts, with one line on stderr: a mistake on the command line, an
// unusable run setting, a refused value in a headless run. Otherwise the warnings (mistakes in
// the file, values brought into range) are printed on stderr and the run goes on; in a window
// run each refused value is printed too and left in config.refused for the start-up to show. The
// configuration read becomes the program's: config, settings, run_options, and the host key
// map and the typed keys of the host's input.
int load_config(machine& m, int argc, char** argv);

} // namespace vexo
