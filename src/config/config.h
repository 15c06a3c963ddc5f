#pragma once
// Settings from vexoconfig.txt and -name=value arguments.
#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "config/run_options.h"
#include "base/setting_catalogue.h"
#include "config/settings.h"
#include "config/key_map.h"

namespace vexo {

// Values are never cut into another meaning: one that does not fit whole is refused, and the
// setting then keeps its default.
inline constexpr std::size_t config_value_limit = program_path_limit; // characters of one value

// Why an entry's value is not used.
enum class config_refusal : uint8_t {
    none,
    value_too_long, // a command-line value longer than config_value_limit
    line_too_long,  // a file line's value longer than config_value_limit
    not_understood, // a value its setting does not take: the setting keeps its default
};

struct config_entry {
    int line = 0;               // file line from 1; minus the argument's position for the command line
    std::array<char, 32> key{}; // terminated; longer names are cut, and then match no setting
    std::array<char, config_value_limit + 1> value{}; // terminated; empty when refused
    config_refusal refused = config_refusal::none;
    bool comment_as_value = false; // the value is empty because a "#" stands where it would begin
};

struct config_name {
    const char* name;
    int value;
};

inline constexpr int config_entry_limit = 255;
// Warnings beyond this many are counted in one last line rather than said one by one: a file
// that is no configuration at all would otherwise fill the terminal.
inline constexpr std::size_t config_warning_limit = 10;

// A setting whose value was refused, as the lookup that met it found it.
struct refused_setting {
    std::string name;    // the setting's name as the program spells it ("screenshot", "off")
    std::string message; // the line for the user, without "vexo: ": "screenshot: the value is ..."
};

// Everything one reading of the configuration finds: the entries, what the settings, the run
// options and the key bindings became, and what was refused. The front-end owns it; a test
// reads a configuration of its own.
struct configuration {
    std::vector<config_entry> entries; // command line first, then the file; at most config_entry_limit each
    int argument_entries = 0, file_entries = 0;         // taken from each source so far
    bool arguments_dropped = false, file_dropped = false; // a source went past the limit (said once)
    // What "~" at the start of a path stands for: the directory the configuration file was
    // read from; the program's directory when this is empty.
    std::string tilde_directory;
    // Why the settings cannot be used (a mistake on the command line: an unknown name, an
    // argument without "=", a value not understood; or an unusable frame limit, key script or
    // output path from anywhere); empty when they can. load_config ends the program with status
    // 2 on it. It is the first of errors, which holds every mistake found, in order.
    std::string error;
    std::vector<std::string> errors;
    // What the user is told while the run goes on, each line without "vexo: ": mistakes in the
    // file (an unknown name, a value not understood), each naming the file and the line, and
    // values brought into their setting's range. At most config_warning_limit and one line
    // counting the rest.
    std::vector<std::string> warnings;
    // The file collect_entries read, for the messages about its lines.
    std::string file_path;
    // The settings that were looked up and found refused, in the order they were read, each
    // once. In a headless run the first becomes the error; else load_config prints them and
    // the start-up shows each on the LCD.
    std::vector<refused_setting> refused;

    // The settings read. Pacing defaults to what it is here before the reading.
    settings_state settings;
    run_options_state run_options;
    // Host key symbol to emulated key: the bindings are applied over what is here before the
    // reading.
    std::array<uint16_t, host_key_count> host_key_map = default_host_key_map();
    // The keys the key scripts type, in order; nothing when the run is refused.
    std::deque<scripted_event> script;
    // Asked while the file is read: true ends the reading (a stop signal came). None: read on.
    bool (*stop_requested)() = nullptr;
};

// The most of a configuration file read: far beyond any file of settings, so that a device or
// an endless line (a link to /dev/zero) ends the reading instead of holding it for ever.
inline constexpr std::size_t config_file_limit = 16u << 20;

// The directory part of a path ("." for a bare name).
std::string directory_of(const std::string& path);
// The file name without its directory, for the LCD's short lines.
std::string base_name(const std::string& path);

// vexoconfig.txt in the program's own directory when it is there; else the one in the user's
// configuration directory (below) when that is there; else the program directory's, which
// then contributes nothing.
std::string config_file_path();
// $XDG_CONFIG_HOME/vexo/vexoconfig.txt, with ~/.config for XDG_CONFIG_HOME when it is unset
// (or not an absolute path); empty when neither that nor HOME is set.
std::string user_config_file_path();
// The path as a user is shown it: the home directory (HOME) at its start written as "~".
std::string shown_path(const std::string& path);

// The commented sample configuration that an installed vexo ships, found from the program's
// directory as the install laid them out (bin/ and share/doc/vexo/ below one prefix).
std::string installed_sample_path();
// The first start of an installed vexo: when there is no configuration file beside the program
// (beside_program) and nothing at user_file, the sample (when there is one) is copied to
// user_file, creating its directories. Returns what to tell the user: that the sample was
// copied, or why it could not be; empty when nothing was to be done.
std::string place_sample_config(const std::string& beside_program, const std::string& user_file,
                                const std::string& sample);
// place_sample_config with the program's own places.
std::string place_installed_sample_config();

// The parts of load_config, for a configuration file anywhere. read_configuration takes the
// program file and start address into the machine, collects the entries, reads every setting
// and the run options, applies the key bindings and opens the serial files of the machine, all
// into c, and returns the number of entries; configure_machine then hands the settings read to
// the machine: its configuration, its CPU and its LCD. When the settings are unusable (a
// mistake on the command line, an unusable run setting), c.error says why, nothing is typed
// and the serial files are left unopened; mistakes in the file are c.warnings. load_config brings up the
// host window after the two.
int read_configuration(configuration& c, machine& m, int argc, const char* const* argv,
                       const std::string& file_path);
void configure_machine(machine& m, const settings_state& s);

// Program file (first argument not beginning with "-") and start address (later ones, hex).
void read_program_arguments(machine& m, int argc, const char* const* argv);

// What a command-line argument is: the program file or the start address (not beginning with
// "-"), a setting -name=value (--name=value is the same), or a word beginning with "-" without
// "=", which is refused. For a setting, *name and *value are its parts; for a word without
// "=", *name is the word without its dashes.
enum class argument_form : uint8_t { program, setting, no_value };
argument_form read_argument(std::string_view argument, std::string_view* name, std::string_view* value);

// The known name (of a setting or an emulated key) nearest to this one, for "did you mean";
// empty when none is near enough to be what was meant.
std::string nearest_setting_name(std::string_view name);

// The text in double quotes for the user's messages, control characters, bytes that are not
// UTF-8 (and with ascii_only every byte that is not ASCII) written as \xNN; a text longer than
// 300 bytes, more than any value a setting takes, is cut there with "...".
std::string quoted(std::string_view text, bool ascii_only = false);
// A name for a message: quoted, every byte that is not printable ASCII escaped, and cut after
// 40 characters (with "..."), longer than any name the program knows.
std::string shown_name(std::string_view name);

// A screenshot value that names a host key binds the screenshot key; any other is the path of
// the picture written at the end ("-", the standard output, among them).
bool screenshot_binds_key(std::string_view value);
// Fills c.entries (and empties c.refused); returns their number.
int collect_entries(configuration& c, int argc, const char* const* argv, const std::string& file_path);

// Setting names, key names and choice values match ignoring ASCII case.
bool same_name(std::string_view a, std::string_view b);

// The lookups take the first entry of the name. When its value was refused they return the
// fallback and add the setting to c.refused.
const char* config_text(configuration& c, const char* name, const char* fallback);
int config_int(configuration& c, const char* name, int fallback);
int config_hex(configuration& c, const char* name, int fallback);
int config_choice(configuration& c, const char* name, std::span<const config_name> table, int fallback);
std::string expand_path(const configuration& c, const std::string& text);

// A setting read through its catalogue entry, with the lookup of its kind: the number of a
// yes/no, integer (adjusted as the entry says), hex or machine setting, with the entry's
// default or the one given (for a default that depends on other settings); the text of a path
// (expanded) or text setting, empty by default.
int config_setting(configuration& c, setting id);
int config_setting(configuration& c, setting id, int fallback);
std::string config_setting_text(configuration& c, setting id);

} // namespace vexo
