// The configuration step: entries from the command line and vexoconfig.txt, every setting
// read with its kind and default, and the settings handed to the parts that use them.
#include "app/config.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "app/config_names.h"
#include "app/machine.h"
#include "app/model.h"
#include "app/run_options.h"
#include "app/settings.h"
#include "cpu/trace.h"
#include "cpu/z80.h"
#include "host/input.h"
#include "host/video.h"
#include "hw/lcd.h"
#include "hw/sio.h"
#include "platform/platform.h"

namespace vexo {

config_state config{};

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decimal as atoi reads it (leading white space, a sign, the digits up to the first other
// character, 0 without digits), but stopping at the int range instead of overflowing.
int read_decimal(const char* text) {
    while (is_space(*text)) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

// Hexadecimal as scanf's "%x" reads it: white space, a sign, an optional "0x", the digits.
// false when there is no digit; longer numbers keep their low 32 bits.
bool read_hex(const char* text, uint32_t* out) {
    while (is_space(*text)) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && hex_digit_value(text[2]) >= 0) text += 2;
    if (hex_digit_value(*text) < 0) return false;
    uint32_t value = 0;
    for (int digit; (digit = hex_digit_value(*text)) >= 0; ++text)
        value = value << 4 | static_cast<uint32_t>(digit);
    *out = negative ? 0u - value : value;
    return true;
}

template <std::size_t N> void copy_field(std::array<char, N>& field, std::string_view text) {
    const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field.data(), text.data(), length);
    field[length] = '\0';
}

void note_refusal(const char* name, const config_entry& entry) {
    for (const refused_setting& known : config.refused)
        if (same_name(known.name, name)) return;
    std::string reason;
    if (entry.refused == config_refusal::value_too_long)
        reason = "the value is longer than " + std::to_string(config_value_limit) + " characters";
    else
        reason = "line " + std::to_string(entry.line) + " of " + config.file_path + " is longer than " +
                 std::to_string(config_line_read) + " characters";
    config.refused.push_back({name, std::string(name) + ": " + reason});
}

// The first entry of the name, or nullptr when there is none or its value was refused: a
// refused value on the command line must not let the file's line for the setting through.
const config_entry* find_entry(const char* name) {
    for (const config_entry& entry : config.entries) {
        if (!same_name(entry.key.data(), name)) continue;
        if (entry.refused == config_refusal::none) return &entry;
        note_refusal(name, entry);
        return nullptr;
    }
    return nullptr;
}

bool add_entry(int line, std::string_view key, std::string_view value, config_refusal refused) {
    if (static_cast<int>(config.entries.size()) >= config_entry_limit) return false;
    config_entry entry;
    entry.line = line;
    entry.refused = refused;
    copy_field(entry.key, key);
    if (refused == config_refusal::none) copy_field(entry.value, value);
    config.entries.push_back(entry);
    return true;
}

// One read of at most config_line_read characters, as a line of its own. Text after a NUL
// byte in it is not seen, as for any C string.
void collect_line(int line_number, const char* line, config_refusal refused) {
    while (is_blank(*line)) ++line;
    if (*line == '\0' || *line == '#' || *line == '\r' || *line == '\n') return;
    const char* key_end = line;
    while (*key_end != '\0' && !is_blank(*key_end) && *key_end != '\r' && *key_end != '\n') ++key_end;
    const char* value = key_end;
    while (is_blank(*value)) ++value;
    const char* value_end = value;
    while (*value_end != '\0' && *value_end != '\r' && *value_end != '\n' && *value_end != '#') ++value_end;
    while (value_end > value && is_blank(value_end[-1])) --value_end;
    add_entry(line_number, std::string_view(line, static_cast<std::size_t>(key_end - line)),
              std::string_view(value, static_cast<std::size_t>(value_end - value)), refused);
}

// Returns the clock setting in kHz, which the model selection needs. The order matters where a
// default depends on a setting read before: emulate_iocs on rom_dir.
int read_settings() {
    settings.debug = config_setting(setting::debug);
    settings.refresh = config_setting(setting::refresh);
    settings.sio_in = config_setting_text(setting::sio_in);
    settings.sio_out = config_setting_text(setting::sio_out);
    settings.serial_test = config_setting(setting::serial_test);
    settings.jiskey = config_setting(setting::jiskey);
    settings.software_key = config_setting(setting::software_key);
    settings.ram_path = config_setting_text(setting::ram_path);
    settings.rom_dir = config_setting_text(setting::rom_dir);
    settings.rom_dir_set = !settings.rom_dir.empty();
    settings.model_index = config_setting(setting::machine);
    settings.emulate_iocs = config_setting(setting::emulate_iocs, settings.rom_dir_set ? 0 : 1);
    settings.lcd_scales = config_setting(setting::lcd_scales);
    const int clock_khz = config_setting(setting::clock);
    settings.zoom = config_setting(setting::zoom);
    settings.lcd_back = static_cast<uint32_t>(config_setting(setting::lcd_back));
    settings.lcd_off = static_cast<uint32_t>(config_setting(setting::lcd_off));
    settings.lcd_on = static_cast<uint32_t>(config_setting(setting::lcd_on));
    settings.close_as_off = config_setting(setting::close_as_off);
    settings.file_filter = config_setting(setting::file_filter);
    // Defaults to what it was, so that a test that switched pacing off keeps it off.
    settings.pace = config_setting(setting::pace, settings.pace ? 1 : 0) != 0;
    return clock_khz;
}

// Unbound emulated keys all land in entry 0, which no host key uses.
void apply_key_bindings() {
    for (const config_name& key : emulated_key_names) {
        const int symbol = config_choice(key.name, host_key_names, 0);
        input.host_key_map[static_cast<std::size_t>(symbol)] = static_cast<uint16_t>(key.value);
    }
}

// Five host keys take over what other keys do, for a Japanese keyboard layout.
void apply_jiskey() {
    const std::array<uint16_t, host_key_count> before = input.host_key_map;
    auto& map = input.host_key_map;
    map['\\'] = before[']'];
    map[']'] = before['['];
    map['='] = before['^'];
    map['\''] = before[':'];
    map['['] = before['@'];
}

void open_serial_files(machine& m) {
    // Both share one mode: when both open, the input file is the one in force.
    if (!settings.sio_out.empty() && sio_open_output(m.sio, settings.sio_out.c_str()) == 0)
        settings.sio_out.clear();
    if (!settings.sio_in.empty() && sio_open_input(m.sio, settings.sio_in.c_str()) == 0)
        settings.sio_in.clear();
}

} // namespace

bool same_name(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

const char* config_text(const char* name, const char* fallback) {
    const config_entry* entry = find_entry(name);
    return entry ? entry->value.data() : fallback;
}

int config_int(const char* name, int fallback) {
    const config_entry* entry = find_entry(name);
    if (!entry || entry->value[0] == '\0') return fallback;
    return read_decimal(entry->value.data());
}

int config_hex(const char* name, int fallback) {
    const config_entry* entry = find_entry(name);
    uint32_t value = 0;
    if (!entry || !read_hex(entry->value.data(), &value)) return fallback;
    return static_cast<int>(value);
}

int config_choice(const char* name, std::span<const config_name> table, int fallback) {
    const config_entry* entry = find_entry(name);
    if (!entry) return fallback;
    for (const config_name& choice : table)
        if (same_name(entry->value.data(), choice.name)) return choice.value;
    return fallback;
}

std::string expand_path(const std::string& text) {
    if (text.empty() || text[0] != '~') return text;
    return (config.tilde_directory.empty() ? program_directory() : config.tilde_directory) + text.substr(1);
}

int config_setting(setting id) { return config_setting(id, setting_of(id).fallback); }

int config_setting(setting id, int fallback) {
    const setting_entry& entry = setting_of(id);
    switch (entry.kind) {
    case setting_kind::yes_no: return config_choice(entry.name, yes_no_names, fallback);
    case setting_kind::machine: return config_choice(entry.name, machine_names, fallback);
    case setting_kind::hex: return config_hex(entry.name, fallback);
    case setting_kind::integer: {
        const int value = config_int(entry.name, fallback);
        return entry.adjust ? entry.adjust(value) : value;
    }
    case setting_kind::path:
    case setting_kind::text: break;
    }
    return fallback; // a text setting has no number
}

std::string config_setting_text(setting id) {
    const setting_entry& entry = setting_of(id);
    const std::string text = config_text(entry.name, "");
    return entry.kind == setting_kind::path ? expand_path(text) : text;
}

namespace {

bool holds_file(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

std::string user_config_file_path() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') return {};
        base = std::string(home) + "/.config";
    }
    return base + "/vexo/vexoconfig.txt";
}

std::string config_file_path() {
    const std::string beside_program = program_directory() + "/vexoconfig.txt";
    if (holds_file(beside_program)) return beside_program;
    const std::string user = user_config_file_path();
    return holds_file(user) ? user : beside_program;
}

void read_program_arguments(machine& m, int argc, const char* const* argv) {
    m.boot.program_path.clear();
    m.boot.start_address = 0;
    bool have_program = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr || argument[0] == '-') continue;
        if (!have_program) {
            m.boot.program_path = argument; // a path too long to open is refused when loading
            have_program = true;
            continue;
        }
        uint32_t address = 0;
        if (read_hex(argument, &address)) m.boot.start_address = static_cast<uint16_t>(address);
    }
}

int collect_entries(int argc, const char* const* argv, const std::string& file_path) {
    config.entries.clear();
    config.entries.reserve(config_entry_limit);
    config.refused.clear();
    config.file_path = file_path;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] ? argv[i] : "";
        if (argument.empty() || argument[0] != '-') continue;
        const std::size_t equals = argument.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view value = argument.substr(equals + 1);
        const config_refusal refused =
            value.size() > config_value_limit ? config_refusal::value_too_long : config_refusal::none;
        if (!add_entry(-i, argument.substr(1, equals - 1), value, refused)) break;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(file_path.c_str(), "r"),
                                                               std::fclose);
    if (file) {
        std::array<char, config_line_read + 1> line{};
        int line_number = 1;
        bool line_begins = true; // the next read starts a line of the file, not the rest of one
        while (static_cast<int>(config.entries.size()) < config_entry_limit) {
            // The terminator lands in the last byte only when a read fills the buffer; the text
            // may hold NUL bytes, so its length cannot tell.
            line.back() = 1;
            if (!std::fgets(line.data(), static_cast<int>(line.size()), file.get())) break;
            const bool full = line.back() == '\0' && line[config_line_read - 1] != '\n';
            // A full read goes on unless the file ends or its line ends right after it (a line
            // end there cuts nothing).
            bool goes_on = false;
            if (full) {
                const int next = std::getc(file.get());
                goes_on = next != EOF && next != '\n' && next != '\r';
                if (next != EOF) std::ungetc(next, file.get());
            }
            collect_line(line_number, line.data(),
                         goes_on && line_begins ? config_refusal::line_too_long : config_refusal::none);
            line_begins = !full;
            if (line_begins) ++line_number;
        }
    }
    return static_cast<int>(config.entries.size());
}

int read_configuration(machine& m, int argc, const char* const* argv, const std::string& file_path) {
    read_program_arguments(m, argc, argv);
    const int count = collect_entries(argc, argv, file_path);
    const std::size_t queued = input.script.size();
    config.error = read_run_options(argc, argv);
    const int clock_khz = read_settings();
    apply_key_bindings();
    // Every setting has been looked up now. No one is there to be told of a refused value
    // during a headless run, so it is refused as a whole, with nothing typed.
    if (config.error.empty() && run_options.headless && !config.refused.empty()) {
        config.error = config.refused.front().message;
        input.script.erase(input.script.begin() + static_cast<std::ptrdiff_t>(queued), input.script.end());
    }
    select_model(m.config, settings.model_index, clock_khz);
    select_machine_model(settings.model_index, clock_khz);
    if (config.error.empty()) open_serial_files(m); // a refused run must not truncate an output file
    if (settings.jiskey) apply_jiskey();
    return count;
}

void configure_machine(machine& m) {
    machine_config& c = m.config;
    c.refresh = settings.refresh;
    c.rom_present = settings.rom_dir_set;
    c.emulate_iocs = settings.emulate_iocs;
    c.lcd_scales = settings.lcd_scales;
    c.file_filter = settings.file_filter;
    c.serial_test = settings.serial_test;
    c.debug = settings.debug;
    machine_bind(m);
    m.cpu.trace_on = c.debug;
    m.cpu.iocs_on = c.emulate_iocs;
    m.cpu.trace_clock_hz = c.clock_hz; // the trace prints times from the clock in effect
    m.lcd.lcd_contrast = c.model->index == model_g850 ? 0 : 15;
}

int load_config(machine& m, int argc, char** argv) {
    const std::string file = config_file_path();
    config.tilde_directory = directory_of(file);
    const int count = read_configuration(m, argc, argv, file);
    if (!config.error.empty()) {
        std::fprintf(stderr, "vexo: %s\n", config.error.c_str());
        std::exit(2);
    }
    for (const refused_setting& refused : config.refused)
        std::fprintf(stderr, "vexo: %s\n", refused.message.c_str());
    // The dummy driver must be chosen before SDL starts; it draws into an off-screen surface.
    if (run_options.headless) setenv("SDL_VIDEODRIVER", "dummy", 1);
    video_setup(m);
    configure_machine(m); // the first frame shows the colours of the contrast set here
    return count > 0 ? 1 : 0;
}

} // namespace vexo
