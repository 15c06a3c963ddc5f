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
#include "hw/lcd.h"
#include "hw/sio.h"
#include "platform/platform.h"

namespace vexo {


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

void note_refusal(configuration& c, const char* name, const config_entry& entry) {
    for (const refused_setting& known : c.refused)
        if (same_name(known.name, name)) return;
    std::string reason;
    if (entry.refused == config_refusal::value_too_long)
        reason = "the value is longer than " + std::to_string(config_value_limit) + " characters";
    else
        reason = "line " + std::to_string(entry.line) + " of " + c.file_path + " is longer than " +
                 std::to_string(config_line_read) + " characters";
    c.refused.push_back({name, std::string(name) + ": " + reason});
}

// The first entry of the name, or nullptr when there is none or its value was refused: a
// refused value on the command line must not let the file's line for the setting through.
const config_entry* find_entry(configuration& c, const char* name) {
    for (const config_entry& entry : c.entries) {
        if (!same_name(entry.key.data(), name)) continue;
        if (entry.refused == config_refusal::none) return &entry;
        note_refusal(c, name, entry);
        return nullptr;
    }
    return nullptr;
}

bool add_entry(configuration& c, int line, std::string_view key, std::string_view value,
               config_refusal refused) {
    if (static_cast<int>(c.entries.size()) >= config_entry_limit) return false;
    config_entry entry;
    entry.line = line;
    entry.refused = refused;
    copy_field(entry.key, key);
    if (refused == config_refusal::none) copy_field(entry.value, value);
    c.entries.push_back(entry);
    return true;
}

// One read of at most config_line_read characters, as a line of its own. Text after a NUL
// byte in it is not seen, as for any C string.
void collect_line(configuration& c, int line_number, const char* line, config_refusal refused) {
    while (is_blank(*line)) ++line;
    if (*line == '\0' || *line == '#' || *line == '\r' || *line == '\n') return;
    const char* key_end = line;
    while (*key_end != '\0' && !is_blank(*key_end) && *key_end != '\r' && *key_end != '\n') ++key_end;
    const char* value = key_end;
    while (is_blank(*value)) ++value;
    const char* value_end = value;
    while (*value_end != '\0' && *value_end != '\r' && *value_end != '\n' && *value_end != '#') ++value_end;
    while (value_end > value && is_blank(value_end[-1])) --value_end;
    add_entry(c, line_number, std::string_view(line, static_cast<std::size_t>(key_end - line)),
              std::string_view(value, static_cast<std::size_t>(value_end - value)), refused);
}

// The order matters where a default depends on a setting read before: emulate_iocs on rom_dir.
// The model is selected with the clock setting, which is kept in Hz only.
void read_settings(configuration& c) {
    settings_state& s = c.settings;
    s.debug = config_setting(c, setting::debug);
    s.refresh = config_setting(c, setting::refresh);
    s.sio_in = config_setting_text(c, setting::sio_in);
    s.sio_out = config_setting_text(c, setting::sio_out);
    s.serial_test = config_setting(c, setting::serial_test);
    s.jiskey = config_setting(c, setting::jiskey);
    s.software_key = config_setting(c, setting::software_key);
    s.ram_path = config_setting_text(c, setting::ram_path);
    s.rom_dir = config_setting_text(c, setting::rom_dir);
    s.rom_dir_set = !s.rom_dir.empty();
    const int model_index = config_setting(c, setting::machine);
    s.emulate_iocs = config_setting(c, setting::emulate_iocs, s.rom_dir_set ? 0 : 1);
    s.lcd_scales = config_setting(c, setting::lcd_scales);
    s.model_index = machine_model_get(model_index).index;
    s.clock_hz = clock_hz_for(machine_model_get(model_index), config_setting(c, setting::clock));
    s.zoom = config_setting(c, setting::zoom);
    s.lcd_back = static_cast<uint32_t>(config_setting(c, setting::lcd_back));
    s.lcd_off = static_cast<uint32_t>(config_setting(c, setting::lcd_off));
    s.lcd_on = static_cast<uint32_t>(config_setting(c, setting::lcd_on));
    s.close_as_off = config_setting(c, setting::close_as_off);
    s.file_filter = config_setting(c, setting::file_filter);
    // Defaults to what it was, so that a run whose caller switched pacing off keeps it off.
    s.pace = config_setting(c, setting::pace, s.pace ? 1 : 0) != 0;
}

// Unbound emulated keys all land in entry 0, which no host key uses.
void apply_key_bindings(configuration& c) {
    for (const config_name& key : emulated_key_names) {
        const int symbol = config_choice(c, key.name, host_key_names, 0);
        c.host_key_map[static_cast<std::size_t>(symbol)] = static_cast<uint16_t>(key.value);
    }
}

// Five host keys take over what other keys do, for a Japanese keyboard layout.
void apply_jiskey(std::array<uint16_t, host_key_count>& map) {
    const std::array<uint16_t, host_key_count> before = map;
    map['\\'] = before[']'];
    map[']'] = before['['];
    map['='] = before['^'];
    map['\''] = before[':'];
    map['['] = before['@'];
}

void open_serial_files(machine& m, settings_state& s) {
    // Both share one mode: when both open, the input file is the one in force.
    if (!s.sio_out.empty() && sio_open_output(m.sio, s.sio_out.c_str()) == 0) s.sio_out.clear();
    if (!s.sio_in.empty() && sio_open_input(m.sio, s.sio_in.c_str()) == 0) s.sio_in.clear();
}

} // namespace

bool same_name(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

const char* config_text(configuration& c, const char* name, const char* fallback) {
    const config_entry* entry = find_entry(c, name);
    return entry ? entry->value.data() : fallback;
}

int config_int(configuration& c, const char* name, int fallback) {
    const config_entry* entry = find_entry(c, name);
    if (!entry || entry->value[0] == '\0') return fallback;
    return read_decimal(entry->value.data());
}

int config_hex(configuration& c, const char* name, int fallback) {
    const config_entry* entry = find_entry(c, name);
    uint32_t value = 0;
    if (!entry || !read_hex(entry->value.data(), &value)) return fallback;
    return static_cast<int>(value);
}

int config_choice(configuration& c, const char* name, std::span<const config_name> table, int fallback) {
    const config_entry* entry = find_entry(c, name);
    if (!entry) return fallback;
    for (const config_name& choice : table)
        if (same_name(entry->value.data(), choice.name)) return choice.value;
    return fallback;
}

std::string expand_path(const configuration& c, const std::string& text) {
    if (text.empty() || text[0] != '~') return text;
    return (c.tilde_directory.empty() ? program_directory() : c.tilde_directory) + text.substr(1);
}

int config_setting(configuration& c, setting id) { return config_setting(c, id, setting_of(id).fallback); }

int config_setting(configuration& c, setting id, int fallback) {
    const setting_entry& entry = setting_of(id);
    switch (entry.kind) {
    case setting_kind::yes_no: return config_choice(c, entry.name, yes_no_names, fallback);
    case setting_kind::machine: return config_choice(c, entry.name, machine_names, fallback);
    case setting_kind::hex: return config_hex(c, entry.name, fallback);
    case setting_kind::integer: {
        const int value = config_int(c, entry.name, fallback);
        return entry.adjust ? entry.adjust(value) : value;
    }
    case setting_kind::path:
    case setting_kind::text: break;
    }
    return fallback; // a text setting has no number
}

std::string config_setting_text(configuration& c, setting id) {
    const setting_entry& entry = setting_of(id);
    const std::string text = config_text(c, entry.name, "");
    return entry.kind == setting_kind::path ? expand_path(c, text) : text;
}

namespace {

bool holds_file(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

} // namespace

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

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

int collect_entries(configuration& c, int argc, const char* const* argv, const std::string& file_path) {
    c.entries.clear();
    c.entries.reserve(config_entry_limit);
    c.refused.clear();
    c.file_path = file_path;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] ? argv[i] : "";
        if (argument.empty() || argument[0] != '-') continue;
        const std::size_t equals = argument.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view value = argument.substr(equals + 1);
        const config_refusal refused =
            value.size() > config_value_limit ? config_refusal::value_too_long : config_refusal::none;
        if (!add_entry(c, -i, argument.substr(1, equals - 1), value, refused)) break;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(file_path.c_str(), "r"),
                                                               std::fclose);
    if (file) {
        std::array<char, config_line_read + 1> line{};
        int line_number = 1;
        bool line_begins = true; // the next read starts a line of the file, not the rest of one
        while (static_cast<int>(c.entries.size()) < config_entry_limit) {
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
            collect_line(c, line_number, line.data(),
                         goes_on && line_begins ? config_refusal::line_too_long : config_refusal::none);
            line_begins = !full;
            if (line_begins) ++line_number;
        }
    }
    return static_cast<int>(c.entries.size());
}

int read_configuration(configuration& c, machine& m, int argc, const char* const* argv,
                       const std::string& file_path) {
    read_program_arguments(m, argc, argv);
    const int count = collect_entries(c, argc, argv, file_path);
    c.error = read_run_options(c, argc, argv);
    read_settings(c);
    apply_key_bindings(c);
    // Every setting has been looked up now. No one is there to be told of a refused value
    // during a headless run, so it is refused as a whole, with nothing typed.
    if (c.error.empty() && c.run_options.headless && !c.refused.empty()) {
        c.error = c.refused.front().message;
        c.script.clear();
    }
    if (c.error.empty()) open_serial_files(m, c.settings); // a refused run must not truncate an output file
    if (c.settings.jiskey) apply_jiskey(c.host_key_map);
    return count;
}

void configure_machine(machine& m, const settings_state& s) {
    machine_config& mc = m.config;
    mc.model = &machine_model_get(s.model_index);
    mc.clock_hz = s.clock_hz;
    mc.refresh = s.refresh;
    mc.rom_present = s.rom_dir_set;
    mc.emulate_iocs = s.emulate_iocs;
    mc.lcd_scales = s.lcd_scales;
    mc.file_filter = s.file_filter;
    mc.serial_test = s.serial_test;
    mc.debug = s.debug;
    machine_bind(m);
    m.cpu.trace_on = mc.debug;
    m.cpu.iocs_on = mc.emulate_iocs;
    m.cpu.trace_clock_hz = mc.clock_hz; // the trace prints times from the clock in effect
    m.lcd.lcd_contrast = mc.model->index == model_g850 ? 0 : 15;
}

} // namespace vexo
