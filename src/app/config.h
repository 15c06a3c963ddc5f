#pragma once
// Settings from vexoconfig.txt and -name=value arguments.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

struct config_entry {
    int line = 0;                  // file line from 1; minus the argument's position for the command line
    std::array<char, 32> key{};    // terminated; longer names are cut
    std::array<char, 128> value{}; // terminated; longer values are cut
};

struct config_name {
    const char* name;
    int value;
};

inline constexpr int config_entry_limit = 255;
// Lines of the configuration file are read in pieces of at most this many characters.
inline constexpr int config_line_read = 159;

struct config_state {
    std::vector<config_entry> entries; // command line first, then the file; at most config_entry_limit
    // What "~" at the start of a path stands for: the directory the configuration file was
    // read from; the program's directory when this is empty.
    std::string tilde_directory;
    // Why the settings cannot be used (an unusable frame limit, key script or output path);
    // empty when they can. load_config ends the program with status 2 on it.
    std::string error;
};

extern config_state config;

// The whole configuration step, with the file of config_file_path(); 1 when at least one
// entry was collected. Settings that cannot be used end the program with status 2, before SDL
// starts.
int load_config(int argc, char** argv);

// vexoconfig.txt in the program's own directory when it is there; else the one in the user's
// configuration directory (below) when that is there; else the program directory's, which
// then contributes nothing.
std::string config_file_path();
// $XDG_CONFIG_HOME/vexo/vexoconfig.txt, with ~/.config for XDG_CONFIG_HOME when it is unset
// (or not an absolute path); empty when neither that nor HOME is set.
std::string user_config_file_path();

// The parts of load_config, for a configuration file anywhere. read_configuration takes the
// program file and start address, collects the entries, reads every setting, applies the key
// bindings, selects the model and opens the serial files, and returns the number of entries;
// configure_machine then hands the settings to the CPU and the LCD. When the settings of a
// scripted run are unusable, config.error says why and the serial files are left unopened.
// load_config brings up the host window between the two and builds the palette after them.
int read_configuration(int argc, const char* const* argv, const std::string& file_path);
void configure_machine();

// Program file (first argument not beginning with "-") and start address (later ones, hex).
void read_program_arguments(int argc, const char* const* argv);
// Fills config.entries; returns their number.
int collect_entries(int argc, const char* const* argv, const std::string& file_path);

// Setting names, key names and choice values match ignoring ASCII case.
bool same_name(std::string_view a, std::string_view b);

const char* config_text(const char* name, const char* fallback);
int config_int(const char* name, int fallback);
int config_hex(const char* name, int fallback);
int config_choice(const char* name, std::span<const config_name> table, int fallback);
std::string expand_path(const std::string& text);

} // namespace vexo
