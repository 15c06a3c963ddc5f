#pragma once
// Settings from vexoconfig.txt and -name=value arguments.
#include <array>
#include <cstdint>
#include <span>
#include <string>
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
};

extern config_state config;

// The whole configuration step, with vexoconfig.txt from the program's own directory;
// 1 when at least one entry was collected.
int load_config(int argc, char** argv);

// The parts of load_config, for a configuration file anywhere. read_configuration takes the
// program file and start address, collects the entries, reads every setting, applies the key
// bindings, selects the model and opens the serial files, and returns the number of entries;
// configure_machine then hands the settings to the CPU and the LCD. load_config brings up the
// host window between the two and builds the palette after them.
int read_configuration(int argc, const char* const* argv, const std::string& file_path);
void configure_machine();

// Program file (first argument not beginning with "-") and start address (later ones, hex).
void read_program_arguments(int argc, const char* const* argv);
// Fills config.entries; returns their number.
int collect_entries(int argc, const char* const* argv, const std::string& file_path);

const char* config_text(const char* name, const char* fallback);
int config_int(const char* name, int fallback);
int config_hex(const char* name, int fallback);
int config_choice(const char* name, std::span<const config_name> table, int fallback);
std::string expand_path(const std::string& text);

} // namespace vexo
