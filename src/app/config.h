#pragma once
// Settings from vexoconfig.txt and -name=value arguments.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/machine.h"
#include "app/setting_catalogue.h"

namespace vexo {

// Values are never cut into another meaning: one that does not fit whole is refused, and the
// setting then keeps its default.
inline constexpr std::size_t config_value_limit = program_path_limit; // characters of one value

// Why an entry's value is not used.
enum class config_refusal : uint8_t {
    none,
    value_too_long, // a command-line value longer than config_value_limit
    line_too_long,  // the file line went on past one read, so its value may be cut
};

struct config_entry {
    int line = 0;               // file line from 1; minus the argument's position for the command line
    std::array<char, 32> key{}; // terminated; longer names are cut, and then match no setting
    std::array<char, config_value_limit + 1> value{}; // terminated; empty when refused
    config_refusal refused = config_refusal::none;
};

struct config_name {
    const char* name;
    int value;
};

inline constexpr int config_entry_limit = 255;
// Lines of the configuration file are read in pieces of at most this many characters; the
// rest of a longer line is read as lines of their own.
inline constexpr int config_line_read = 159;

// A setting whose value was refused, as the lookup that met it found it.
struct refused_setting {
    std::string name;    // the setting's name as the program spells it ("screenshot", "off")
    std::string message; // the line for the user, without "vexo: ": "screenshot: the value is ..."
};

struct config_state {
    std::vector<config_entry> entries; // command line first, then the file; at most config_entry_limit
    // What "~" at the start of a path stands for: the directory the configuration file was
    // read from; the program's directory when this is empty.
    std::string tilde_directory;
    // Why the settings cannot be used (an unusable frame limit, key script or output path);
    // empty when they can. load_config ends the program with status 2 on it.
    std::string error;
    // The file collect_entries read, for the messages about its lines.
    std::string file_path;
    // The settings that were looked up and found refused, in the order they were read, each
    // once. In a headless run the first becomes config.error; else load_config prints them and
    // the start-up shows each on the LCD.
    std::vector<refused_setting> refused;
};

extern config_state config;

// The whole configuration step, with the file of config_file_path(); 1 when at least one
// entry was collected. Settings that cannot be used end the program with status 2, before SDL
// starts; so does a refused value in a headless run. In a window run each refused value is
// printed on stderr and left in config.refused for the start-up to show.
int load_config(machine& m, int argc, char** argv);

// vexoconfig.txt in the program's own directory when it is there; else the one in the user's
// configuration directory (below) when that is there; else the program directory's, which
// then contributes nothing.
std::string config_file_path();
// $XDG_CONFIG_HOME/vexo/vexoconfig.txt, with ~/.config for XDG_CONFIG_HOME when it is unset
// (or not an absolute path); empty when neither that nor HOME is set.
std::string user_config_file_path();

// The parts of load_config, for a configuration file anywhere. read_configuration takes the
// program file and start address, collects the entries, reads every setting, applies the key
// bindings, selects the model and clock on the machine and opens the serial files, and returns
// the number of entries; configure_machine then hands the other run settings to the machine, its
// CPU and its LCD. When the settings of a scripted run are unusable, config.error says why and
// the serial files are left unopened. load_config brings up the host window between the two and
// builds the palette after them.
int read_configuration(machine& m, int argc, const char* const* argv, const std::string& file_path);
void configure_machine(machine& m);

// Program file (first argument not beginning with "-") and start address (later ones, hex).
void read_program_arguments(machine& m, int argc, const char* const* argv);
// Fills config.entries (and empties config.refused); returns their number.
int collect_entries(int argc, const char* const* argv, const std::string& file_path);

// Setting names, key names and choice values match ignoring ASCII case.
bool same_name(std::string_view a, std::string_view b);

// The lookups take the first entry of the name. When its value was refused they return the
// fallback and add the setting to config.refused.
const char* config_text(const char* name, const char* fallback);
int config_int(const char* name, int fallback);
int config_hex(const char* name, int fallback);
int config_choice(const char* name, std::span<const config_name> table, int fallback);
std::string expand_path(const std::string& text);

// A setting read through its catalogue entry, with the lookup of its kind: the number of a
// yes/no, integer (adjusted as the entry says), hex or machine setting, with the entry's
// default or the one given (for a default that depends on other settings); the text of a path
// (expanded) or text setting, empty by default.
int config_setting(setting id);
int config_setting(setting id, int fallback);
std::string config_setting_text(setting id);

} // namespace vexo
