// The configuration step on any input, taken two ways at once: the bytes are the file
// vexoconfig.txt, and their lines are the command line as well (the first line the program
// file, "-name=value" lines settings). Everything up to the host window runs: entries, every
// setting, the key bindings, the model, the run settings with their key script and the serial
// files; then the settings are handed to the CPU and the LCD. Checked: the entry list keeps its
// limits, a value is held whole or refused (never cut), every setting lands in its range, the
// key map holds only key codes, a refused value stops a headless run, a mistake on the command
// line (a word without "=", a value not understood) refuses the run, the warnings stay few, and
// unusable run settings leave nothing queued and no serial file open.
//
// Settings that name files are confined to the scratch directory the run works in: an input
// whose paths are absolute or climb out with ".." is passed over. Since the run works there,
// give the fuzzer its corpus directories as absolute paths.
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "config/config_names.h"
#include "machine/machine.h"
#include "frontends/sdl/run_end.h"
#include "config/settings.h"
#include "fuzz/fuzz_support.h"
#include "frontends/sdl/input.h"
#include "hw/lcd.h"
#include "hw/sio.h"
#include "frontends/sdl/program.h"

namespace vexo::fuzz {
namespace {

constexpr const char* path_settings[] = {"sio_in",     "sio_out",  "ram_path", "rom_dir",
                                         "screenshot", "lcd_text", "keys_file"};
constexpr std::size_t argument_limit = 64;

bool stays_inside(const std::string& path) {
    if (path.empty()) return true;
    if (path[0] == '/' || path.find("..") != std::string::npos) return false;
    return path[0] != '~' || path.size() == 1 || path[1] == '/'; // "~x" would name a sibling directory
}

const std::set<int>& key_codes() {
    static const std::set<int> codes = [] {
        std::set<int> all = {0};
        for (const config_name& key : emulated_key_names) all.insert(key.value);
        for (uint16_t code : default_host_key_map()) all.insert(code);
        return all;
    }();
    return codes;
}

// A configuration of its own, read from the scratch directory.
configuration fresh_configuration() {
    configuration c;
    c.tilde_directory = scratch().path().string();
    return c;
}

template <std::size_t N> bool terminated(const std::array<char, N>& field) {
    return std::memchr(field.data(), '\0', N) != nullptr;
}

// The value of a -name=value argument, as collect_entries splits it.
std::string_view argument_value(const char* argument) {
    const std::string_view text = argument;
    return text.substr(text.find('=') + 1);
}

void check_entries(const configuration& c, const std::vector<const char*>& argv) {
    const auto from_arguments = std::count_if(c.entries.begin(), c.entries.end(),
                                              [](const config_entry& entry) { return entry.line < 0; });
    const auto from_file = static_cast<std::ptrdiff_t>(c.entries.size()) - from_arguments;
    FUZZ_CHECK(from_arguments <= config_entry_limit && from_file <= config_entry_limit,
               "%td entries from the command line, %td from the file", from_arguments, from_file);
    for (const config_entry& entry : c.entries) {
        FUZZ_CHECK(terminated(entry.key) && terminated(entry.value), "an entry field without its terminator");
        if (entry.line < 0) {
            const std::string_view given = argument_value(argv.at(static_cast<std::size_t>(-entry.line)));
            if (entry.refused == config_refusal::none)
                FUZZ_CHECK(given == entry.value.data(), "argument %d's value was not kept whole",
                           -entry.line);
            else if (entry.refused == config_refusal::not_understood)
                FUZZ_CHECK(!c.error.empty(), "argument %d's value was not understood and the run went on",
                           -entry.line);
            else
                FUZZ_CHECK(entry.refused == config_refusal::value_too_long &&
                               given.size() > config_value_limit,
                           "argument %d's value of %zu characters refused", -entry.line, given.size());
        } else {
            FUZZ_CHECK(entry.line >= 1 && entry.refused != config_refusal::value_too_long,
                       "file line %d refused for its value's length", entry.line);
        }
        if (entry.refused != config_refusal::none)
            FUZZ_CHECK(entry.value[0] == '\0', "a refused value was kept");
    }
    for (std::size_t i = 0; i < c.refused.size(); ++i)
        for (std::size_t j = i + 1; j < c.refused.size(); ++j)
            FUZZ_CHECK(!same_name(c.refused[i].name, c.refused[j].name), "%s refused twice",
                       c.refused[i].name.c_str());
    if (c.error.empty() && !c.refused.empty())
        FUZZ_CHECK(!c.run_options.headless, "a headless run went on with %s refused",
                   c.refused.front().name.c_str());
    for (std::size_t i = 1; i < argv.size(); ++i) {
        std::string_view name, value;
        if (read_argument(argv[i], &name, &value) == argument_form::no_value)
            FUZZ_CHECK(!c.error.empty(), "argument %zu has no \"=\" and the run went on", i);
    }
    FUZZ_CHECK(c.warnings.size() <= config_warning_limit + 1, "%zu warnings", c.warnings.size());
}

void check_settings(const configuration& c, const sio_state& sio) {
    const bool refused = !c.error.empty();
    const settings_state& s = c.settings;
    FUZZ_CHECK(s.machine.refresh >= 1 && s.machine.refresh <= 360, "refresh %d", s.machine.refresh);
    FUZZ_CHECK(s.zoom >= 1, "zoom %d", s.zoom);
    FUZZ_CHECK(s.machine.lcd_scales != 1, "lcd_scales 1");
    FUZZ_CHECK(s.machine.model->index >= 0 && s.machine.model->index <= 2, "model %d", s.machine.model->index);
    FUZZ_CHECK(s.machine.clock_hz > 0, "clock %d Hz", s.machine.clock_hz);
    const int frame_ms = 1000 / s.machine.refresh;
    FUZZ_CHECK(frame_ms >= 2 && frame_ms <= 1000, "frame of %d ms", frame_ms);
    FUZZ_CHECK(s.machine.rom_present == !s.rom_dir.empty(), "rom_present");
    for (uint16_t code : c.host_key_map)
        FUZZ_CHECK(key_codes().count(code) == 1, "key code %d in the map", code);
    FUZZ_CHECK(c.run_options.key_gap >= 0 && c.run_options.key_gap <= max_key_gap, "key gap %d",
               c.run_options.key_gap);
    for (const scripted_event& event : c.script) {
        if (event.kind == scripted_event::wait)
            FUZZ_CHECK(event.value > 0, "a wait of %d frames", event.value);
        else if (event.kind == scripted_event::text)
            FUZZ_CHECK(event.value == c.run_options.key_gap, "a text's keys down for %d frames", event.value);
        else
            FUZZ_CHECK(event.value > 0 && key_codes().count(event.value) == 1, "scripted key %d",
                       event.value);
    }
    FUZZ_CHECK(sio.sio_mode >= 0 && sio.sio_mode <= 2, "serial mode %d", sio.sio_mode);
    if (sio.sio_mode == 1)
        FUZZ_CHECK(sio.sio_length > 0 && sio.sio_length < sio_buffer_size, "serial input of %d bytes",
                   sio.sio_length);
    if (refused) {
        FUZZ_CHECK(c.script.empty(), "a refused run queued %zu keys", c.script.size());
        FUZZ_CHECK(sio.sio_mode == 0, "a refused run opened a serial file");
    }
}

void run(const uint8_t* data, std::size_t size) {
    const std::string file = scratch().write("vexoconfig.txt", data, size);

    // The lines as arguments, after the program's own name.
    std::vector<std::string> lines = {"vexo"};
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at <= text.size() && lines.size() <= argument_limit;) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at).c_str()); // as the C string an argument is
        at = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& line : lines) argv.push_back(line.c_str());
    const int argc = static_cast<int>(argv.size());

    configuration entries_only = fresh_configuration();
    collect_entries(entries_only, argc, argv.data(), file);
    for (const char* name : path_settings)
        if (!stays_inside(config_text(entries_only, name, ""))) return;

    // A machine of the input's own.
    const auto m = std::make_unique<machine>();
    machine_init(*m);
    configuration c = fresh_configuration();
    const int count = read_configuration(c, *m, argc, argv.data(), file);
    FUZZ_CHECK(count == static_cast<int>(c.entries.size()), "%d entries reported, %zu held", count,
               c.entries.size());
    configure_machine(*m, c.settings);
    check_entries(c, argv);
    check_settings(c, m->sio);
}

} // namespace
} // namespace vexo::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A serial input file and a key script file for the inputs that name them.
    auto& scratch = vexo::fuzz::scratch();
    scratch.enter();
    const uint8_t serial[] = "10 PRINT \"HELLO\"\r\n\x1a";
    scratch.write("serial.txt", serial, sizeof serial - 1);
    const uint8_t keys[] = "D100{return}{wait 3}{off}";
    scratch.write("keys.txt", keys, sizeof keys - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vexo::fuzz::run(data, size);
    return 0;
}
