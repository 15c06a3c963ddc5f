// Settings of scripted and headless runs, the frame limit, and what a run leaves behind.
#include "config/run_options.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "config/config.h"
#include "config/config_names.h"
#include "base/file_write.h"
#include "base/images.h"
#include "base/input_file.h"
#include "config/key_script.h"
#include "machine/typing.h"

namespace vexo {

namespace {

int emulated_key_named(std::string_view name) {
    for (const config_name& key : emulated_key_names)
        if (same_name(name, key.name)) return key.value;
    return -1;
}

// The text of the first -keys= argument, whole: a key script may be longer than any other
// value, which configuration entries refuse.
bool keys_argument(int argc, const char* const* argv, std::string* out) {
    for (int i = 1; i < argc; ++i) {
        std::string_view name, value;
        if (read_argument(argv[i] ? argv[i] : "", &name, &value) != argument_form::setting) continue;
        if (!same_name(name, setting_of(setting::keys).name)) continue;
        *out = std::string(value);
        return true;
    }
    return false;
}

// Empty when the file was read whole into out, else why not. A FIFO is refused, not waited on.
std::string read_script_file(const std::string& path, std::string* out) {
    const std::string unreadable = "cannot read it (or it is larger than 1 MB)";
    std::string problem;
    const input_stream in = open_input_stream(path.c_str(), &problem);
    if (!in) return input_problem(path.c_str()).empty() ? unreadable : problem;
    std::string text;
    bool over = false;
    if (!read_stream(in.get(), max_key_script_bytes, &text, &over) || over) return unreadable;
    *out = std::move(text);
    return {};
}

bool parse_key_gap(std::string_view text, int* out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    const setting_entry& gap = setting_of(setting::key_gap);
    if (ec != std::errc() || end != text.data() + text.size() || value < gap.low || value > gap.high)
        return false;
    *out = value;
    return true;
}

} // namespace

bool parse_frame_limit(std::string_view text, uint64_t* out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return false;
    *out = value;
    return true;
}

bool parse_seed(std::string_view text, uint64_t* out) {
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    *out = value;
    return true;
}

bool path_is_writable(const std::string& path) {
    if (path == "-") return true; // the standard output
    if (path.empty() || path.back() == '/') return false;
    return file_write_problem(path.c_str()).empty();
}

namespace {

// A file the run reads or writes, as the user named it.
struct named_file {
    std::string what; // "lcd_text", "the program file"
    std::string path;
};

// The identity of a file the run reads: only a regular file there can be lost by a write.
bool read_identity(const std::string& path, file_identity* out) {
    struct stat status {};
    if (path.empty() || path == "-" || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    *out = {};
    out->exists = true;
    out->device = status.st_dev;
    out->inode = status.st_ino;
    out->mode = status.st_mode;
    return true;
}

std::string shown_file(const named_file& f) { return f.what + " " + quoted(f.path); }

} // namespace

std::string outputs_problem(configuration& c, const std::string& program_path) {
    const settings_state& s = c.settings;
    std::vector<named_file> outputs;
    const auto output = [&outputs](const char* what, const std::string& path) {
        if (!path.empty()) outputs.push_back({what, path});
    };
    output("lcd_text", c.run_options.lcd_text_path);
    output("screenshot", c.run_options.screenshot_path);
    output("state_save", c.run_options.state_save_path);
    output("ram_path", s.ram_path);
    output("sio_out", s.sio_out);

    std::vector<named_file> inputs;
    const auto input = [&inputs](std::string what, const std::string& path) {
        if (!path.empty()) inputs.push_back({std::move(what), path});
    };
    input("the program file", program_path);
    input("the configuration file", c.file_path);
    input("ram_path", s.ram_path);
    input("state_load", c.run_options.state_load_path);
    input("keys_file", config_setting_text(c, setting::keys_file));
    input("type_file", config_setting_text(c, setting::type_file));
    input("sio_in", s.sio_in);
    if (s.machine.rom_present) {
        // The ROM files the load counts, up to the first bank missing in both forms.
        for (const char* name : {"base.bin", "base.txt"}) input("the ROM file", s.rom_dir + "/" + name);
        for (int bank = 0; bank < 256; ++bank) {
            char name[16];
            bool any = false;
            for (const char* form : {"bin", "txt"}) {
                std::snprintf(name, sizeof name, "/rom%02x.%s", bank, form);
                struct stat status {};
                if (::stat((s.rom_dir + name).c_str(), &status) != 0) continue;
                input("the ROM file", s.rom_dir + name);
                any = true;
            }
            if (!any) break;
        }
    }

    // "-" is the standard output for the LCD text and the screenshot, a file named "-" for the rest.
    std::vector<bool> standard(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i)
        standard[i] =
            outputs[i].path == "-" && (outputs[i].what == "lcd_text" || outputs[i].what == "screenshot");
    std::vector<file_identity> places(outputs.size());
    std::vector<bool> known(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string path = outputs[i].path == "-" && !standard[i] ? "./-" : outputs[i].path;
        known[i] = write_identity(path.c_str(), &places[i]);
        for (std::size_t j = 0; j < i; ++j) {
            const bool both_standard = standard[i] && standard[j];
            const bool to_standard = standard[i] || standard[j];
            // A device takes any number of writers (/dev/null twice); the standard output does not
            // take a picture and a text at once.
            const bool shared = known[i] && known[j] && places[i].same_as(places[j]) &&
                                (!places[i].exists || !S_ISCHR(places[i].mode) || to_standard);
            if (both_standard || shared)
                return shown_file(outputs[j]) + " and " + shown_file(outputs[i]) +
                       (to_standard ? " both go to the standard output: give one of them a file"
                                    : " are the same file: one would replace the other");
        }
    }
    for (const named_file& in : inputs) {
        file_identity read{};
        if (!read_identity(in.path, &read)) continue;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if (!known[i] || standard[i] || !places[i].same_as(read)) continue;
            if (outputs[i].what == in.what) continue; // the RAM image is read and written back
            // A run from a state may save where it came from: the state is read whole first.
            if (outputs[i].what == "state_save" && in.what == "state_load") continue;
            // The monitor's W and R go through the two serial files: one file for both is a way
            // to save and load memory, and what the stream writes is what it would read.
            if (outputs[i].what == "sio_out" && in.what == "sio_in") continue;
            return shown_file(outputs[i]) + " is " + shown_file(in) +
                   ": the run would write over a file it reads";
        }
    }
    return {};
}

std::vector<std::string> read_run_options(configuration& c, int argc, const char* const* argv) {
    run_options_state options;
    // Every unusable setting is said, not only the first.
    std::vector<std::string> problems;
    options.headless = config_setting(c, setting::headless) != 0;

    const std::string frames = config_setting_text(c, setting::frames);
    if (!frames.empty() && !parse_frame_limit(frames, &options.frame_limit))
        problems.push_back("frames " + quoted(frames) + ": give the number of frames to run, 1 or more");

    const std::string gap = config_setting_text(c, setting::key_gap);
    if (!gap.empty() && !parse_key_gap(gap, &options.key_gap))
        problems.push_back("key_gap " + quoted(gap) + ": give the frames a typed key stays down, 0 to " +
                           std::to_string(max_key_gap));

    // A host key's name there binds the screenshot key instead.
    if (!screenshot_binds_key(config_text(c, setting_of(setting::screenshot).name, "")))
        options.screenshot_path = config_setting_text(c, setting::screenshot);
    if (!options.screenshot_path.empty() && !path_is_writable(options.screenshot_path))
        problems.push_back("screenshot " + quoted(options.screenshot_path) + ": cannot write a file there");
    options.lcd_text_path = config_setting_text(c, setting::lcd_text);
    if (!options.lcd_text_path.empty() && !path_is_writable(options.lcd_text_path))
        problems.push_back("lcd_text " + quoted(options.lcd_text_path) + ": cannot write a file there");

    const std::string gdb_port = config_setting_text(c, setting::gdb_port);
    if (!gdb_port.empty()) {
        const auto [end, ec] = std::from_chars(gdb_port.data(), gdb_port.data() + gdb_port.size(), options.gdb_port);
        if (ec != std::errc() || end != gdb_port.data() + gdb_port.size() || options.gdb_port < 0 ||
            options.gdb_port > 65535)
            problems.push_back("gdb_port " + quoted(gdb_port) +
                               ": give a TCP port, 1 to 65535, or 0 for any free one");
    }
    if (const std::string seed = config_setting_text(c, setting::seed); !seed.empty()) {
        if (!parse_seed(seed, &options.seed))
            problems.push_back("seed " + quoted(seed) + ": give a whole number, 0 to 18446744073709551615");
        options.seeded = true;
    }
    if (const std::string at = config_setting_text(c, setting::binary_at); !at.empty()) {
        unsigned address = 0;
        const auto [end, ec] = std::from_chars(at.data(), at.data() + at.size(), address, 16);
        if (ec != std::errc() || end != at.data() + at.size() || at.size() > 4 || address > 0x7FFF)
            problems.push_back("binary_at " + quoted(at) + ": give a hexadecimal address in RAM, 0 to 7FFF");
        else
            options.binary_at = static_cast<int>(address);
    }
    options.state_save_path = config_setting_text(c, setting::state_save);
    if (!options.state_save_path.empty() && !path_is_writable(options.state_save_path))
        problems.push_back("state_save " + quoted(options.state_save_path) + ": cannot write a file there");
    options.state_load_path = config_setting_text(c, setting::state_load);
    if (!options.state_load_path.empty()) {
        // The state is the whole machine: a program to load or start over it has no place.
        for (int i = 1; i < argc; ++i) {
            std::string_view name, value;
            if (argv[i] && read_argument(argv[i], &name, &value) == argument_form::program) {
                problems.push_back("state_load " + quoted(options.state_load_path) +
                                   ": a run from a state takes no program file or start address (" +
                                   quoted(argv[i]) + ")");
                break;
            }
        }
    }

    std::deque<scripted_event> events;
    std::string keys;
    if (!keys_argument(argc, argv, &keys)) keys = config_setting_text(c, setting::keys);
    if (!keys.empty()) {
        key_script_result script = parse_key_script(keys, options.key_gap, emulated_key_named);
        if (!script.error.empty()) problems.push_back("keys: " + script.error);
        events = std::move(script.events);
    }
    const std::string keys_file = config_setting_text(c, setting::keys_file);
    if (!keys_file.empty()) {
        std::string text;
        if (const std::string why = read_script_file(keys_file, &text); !why.empty()) {
            problems.push_back("keys_file " + quoted(keys_file) + ": " + why);
        } else {
            key_script_result script = parse_key_script(text, options.key_gap, emulated_key_named);
            if (!script.error.empty())
                problems.push_back("keys_file " + quoted(keys_file) + ": " + script.error);
            // Moved whole where it can be: a long script is held once.
            if (events.empty())
                events = std::move(script.events);
            else
                events.insert(events.end(), std::make_move_iterator(script.events.begin()),
                              std::make_move_iterator(script.events.end()));
        }
    }
    // The text file, typed after the scripts; what it holds that no key types is said and left
    // out, and the run goes on.
    const std::string type_file = config_setting_text(c, setting::type_file);
    std::vector<std::string> notes;
    if (!type_file.empty()) {
        const std::string source = "type_file " + quoted(type_file);
        std::string bytes;
        bool cut = false;
        if (const std::string why = typing_read_file(type_file, &bytes, &cut); !why.empty()) {
            problems.push_back(source + ": " + why);
        } else {
            if (cut) notes.push_back(source + ": larger than 1 MB; only its first 1 MB is typed");
            typing_text prepared = typing_prepare(bytes, source);
            notes.insert(notes.end(), prepared.notes.begin(), prepared.notes.end());
            events.push_back({scripted_event::text, options.key_gap, std::move(prepared.text)});
        }
    }

    if (const std::size_t weight = script_weight(events); weight > script_weight_limit)
        problems.push_back("the key scripts hold " + std::to_string(weight) +
                           " keys, waits and characters; a run takes at most " +
                           std::to_string(script_weight_limit));
    if (!problems.empty()) return problems;
    c.run_options = options;
    c.warnings.insert(c.warnings.end(), notes.begin(), notes.end());
    if (c.script.empty())
        c.script = std::move(events);
    else
        c.script.insert(c.script.end(), std::make_move_iterator(events.begin()),
                        std::make_move_iterator(events.end()));
    return {};
}

} // namespace vexo
