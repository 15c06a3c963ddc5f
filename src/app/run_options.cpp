// Settings of scripted and headless runs, the frame limit, and what a run leaves behind.
#include "app/run_options.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "app/config.h"
#include "app/config_names.h"
#include "app/file_write.h"
#include "app/images.h"
#include "app/input_file.h"
#include "app/key_script.h"
#include "app/typing.h"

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
        // A null entry is read as an empty argument instead of being passed on as a null pointer.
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
    // The path is examined a second time: when input_problem finds nothing wrong with it, the
    // general wording is returned instead of the text from open_input_stream.
    if (!in) return input_problem(path.c_str()).empty() ? unreadable : problem;
    std::string text;
    bool over = false;
    // An oversized script is refused whole even though its first part was read, and out is filled
    // only after both checks.
    if (!read_stream(in.get(), max_key_script_bytes, &text, &over) || over) return unreadable;
    *out = std::move(text);
    return {};
}

bool parse_key_gap(std::string_view text, int* out) {
    int value = 0;
    // from_chars stops at the first character that is no digit, so "12x" gives 12 with end at the
    // x, and the comparison with the end of the text refuses it. Overflow and empty text show up
    // in ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    const setting_entry& gap = setting_of(setting::key_gap);
    if (ec != std::errc() || end != text.data() + text.size() || value < gap.low || value > gap.high)
        return false;
    *out = value;
    return true;
}

} // namespace

bool parse_frame_limit(std::string_view text, uint64_t* out) {
    // from_chars accepts no plus sign, so one is removed here: "+60" gives 60, while "++60" and a
    // lone "+" still fail. "-5" fails too, since the value is unsigned, and 0 is refused below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return false;
    *out = value;
    return true;
}

// Unlike a frame limit, a seed may be 0 but may not carry a plus sign. A number beyond 64 bits is
// refused through ec, not wrapped.
bool parse_seed(std::string_view text, uint64_t* out) {
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    *out = value;
    return true;
}

bool path_is_writable(const std::string& path) {
    if (path == "-") return true; // the standard output
    // A trailing slash can only name a directory, so "shots/" is refused without asking the file
    // system.
    if (path.empty() || path.back() == '/') return false;
    // This looks at links, file types and permissions but creates nothing, so a path that passes
    // can still fail when the file is written.
    return file_write_problem(path.c_str()).empty();
}

std::string read_run_options(configuration& c, int argc, const char* const* argv) {
    run_options_state options;
    options.headless = config_setting(c, setting::headless) != 0;

    // Empty text counts as not given, and options keeps its default.
    const std::string frames = config_setting_text(c, setting::frames);
    if (!frames.empty() && !parse_frame_limit(frames, &options.frame_limit))
        return "frames " + quoted(frames) + ": give the number of frames to run, 1 or more";

    // The gap has to be settled before the scripts and the typed text further down, because all of
    // them are built with options.key_gap.
    const std::string gap = config_setting_text(c, setting::key_gap);
    if (!gap.empty() && !parse_key_gap(gap, &options.key_gap))
        return "key_gap " + quoted(gap) + ": give the frames a typed key stays down, 0 to " +
               std::to_string(max_key_gap);

    // A host key's name there binds the screenshot key instead.
    if (!screenshot_binds_key(config_text(c, setting_of(setting::screenshot).name, "")))
        options.screenshot_path = config_setting_text(c, setting::screenshot);
    if (!options.screenshot_path.empty() && !path_is_writable(options.screenshot_path))
        return "screenshot " + quoted(options.screenshot_path) + ": cannot write a file there";
    options.lcd_text_path = config_setting_text(c, setting::lcd_text);
    if (!options.lcd_text_path.empty() && !path_is_writable(options.lcd_text_path))
        return "lcd_text " + quoted(options.lcd_text_path) + ": cannot write a file there";

    const std::string gdb_port = config_setting_text(c, setting::gdb_port);
    if (!gdb_port.empty()) {
        // The number goes straight into options before it is checked: "80x" stores 80 and is then
        // refused. That does no harm, as options is a local that the early return drops.
        const auto [end, ec] = std::from_chars(gdb_port.data(), gdb_port.data() + gdb_port.size(), options.gdb_port);
        if (ec != std::errc() || end != gdb_port.data() + gdb_port.size() || options.gdb_port < 0 ||
            options.gdb_port > 65535)
            return "gdb_port " + quoted(gdb_port) + ": give a TCP port, 1 to 65535, or 0 for any free one";
    }
    if (const std::string seed = config_setting_text(c, setting::seed); !seed.empty()) {
        if (!parse_seed(seed, &options.seed))
            return "seed " + quoted(seed) + ": give a whole number, 0 to 18446744073709551615";
        // A flag of its own, because 0 is a valid seed and the number alone could not show whether
        // one was given.
        options.seeded = true;
    }
    if (const std::string at = config_setting_text(c, setting::binary_at); !at.empty()) {
        unsigned address = 0;
        const auto [end, ec] = std::from_chars(at.data(), at.data() + at.size(), address, 16);
        // Base 16 takes no "0x" prefix, so "0x100" stops at the x and is refused. The length test
        // also refuses padded forms such as "00100"; "7FFF" is the highest address taken, 32767.
        if (ec != std::errc() || end != at.data() + at.size() || at.size() > 4 || address > 0x7FFF)
            return "binary_at " + quoted(at) + ": give a hexadecimal address in RAM, 0 to 7FFF";
        options.binary_at = static_cast<int>(address);
    }
    options.state_save_path = config_setting_text(c, setting::state_save);
    if (!options.state_save_path.empty() && !path_is_writable(options.state_save_path))
        return "state_save " + quoted(options.state_save_path) + ": cannot write a file there";
    options.state_load_path = config_setting_text(c, setting::state_load);
    if (!options.state_load_path.empty()) {
        // The state is the whole machine: a program to load or start over it has no place.
        for (int i = 1; i < argc; ++i) {
            std::string_view name, value;
            if (argv[i] && read_argument(argv[i], &name, &value) == argument_form::program)
                return "state_load " + quoted(options.state_load_path) + ": a run from a state takes no program file or start address (" +
                       quoted(argv[i]) + ")";
        }
    }

    // Events are appended in a fixed order whatever the order of the arguments: keys, then
    // keys_file, then type_file.
    std::vector<scripted_event> events;
    std::string keys;
    // The command line is searched first and replaces the configured script, never adds to it. An
    // empty value found there still counts, so the configured keys are then not used.
    if (!keys_argument(argc, argv, &keys)) keys = config_setting_text(c, setting::keys);
    if (!keys.empty()) {
        const key_script_result script = parse_key_script(keys, options.key_gap, emulated_key_named);
        if (!script.error.empty()) return "keys: " + script.error;
        events = script.events;
    }
    const std::string keys_file = config_setting_text(c, setting::keys_file);
    if (!keys_file.empty()) {
        std::string text;
        if (const std::string why = read_script_file(keys_file, &text); !why.empty())
            return "keys_file " + quoted(keys_file) + ": " + why;
        // Parsed apart from the keys setting, so an error names the file it came from and neither
        // script can run into the other.
        const key_script_result script = parse_key_script(text, options.key_gap, emulated_key_named);
        if (!script.error.empty()) return "keys_file " + quoted(keys_file) + ": " + script.error;
        events.insert(events.end(), script.events.begin(), script.events.end());
    }
    // The text file, typed after the scripts; what it holds that no key types is said and left
    // out, and the run goes on.
    const std::string type_file = config_setting_text(c, setting::type_file);
    std::vector<std::string> notes;
    if (!type_file.empty()) {
        const std::string source = "type_file " + quoted(type_file);
        std::string bytes;
        bool cut = false;
        if (const std::string why = typing_read_file(type_file, &bytes, &cut); !why.empty())
            return source + ": " + why;
        // Here an oversized file is cut and noted, whereas an oversized keys_file is refused.
        if (cut) notes.push_back(source + ": larger than 1 MB; only its first 1 MB is typed");
        typing_text prepared = typing_prepare(bytes, source);
        notes.insert(notes.end(), prepared.notes.begin(), prepared.notes.end());
        // The whole text becomes one event, carrying the key gap along with it.
        events.push_back({scripted_event::text, options.key_gap, std::move(prepared.text)});
    }

    // The options are replaced as a whole, while warnings and events are added behind those
    // already in c.
    c.run_options = options;
    c.warnings.insert(c.warnings.end(), notes.begin(), notes.end());
    c.script.insert(c.script.end(), events.begin(), events.end());
    return {};
}

} // namespace vexo
