// The configuration step: entries from the command line and vexoconfig.txt, every setting
// read with its kind and default, and the settings handed to the parts that use them.
#include "config/config.h"

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include "config/config_names.h"
#include "base/file_write.h"
#include "base/hex_digit.h"
#include "base/input_file.h"
#include "machine/machine.h"
#include "base/model.h"
#include "config/run_options.h"
#include "config/settings.h"
#include "cpu/trace.h"
#include "cpu/z80.h"
#include "config/key_map.h"
#include "hw/lcd.h"
#include "hw/sio.h"
#include "platform/platform.h"

namespace vexo {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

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
        reason = "the value on line " + std::to_string(entry.line) + " of " + c.file_path + " is longer than " +
                 std::to_string(config_value_limit) + " characters";
    c.refused.push_back({name, std::string(name) + ": " + reason});
}

// The first entry of the name, or nullptr when there is none or its value was refused: a
// refused value on the command line must not let the file's line for the setting through.
const config_entry* find_entry(configuration& c, const char* name) {
    for (const config_entry& entry : c.entries) {
        if (!same_name(entry.key.data(), name)) continue;
        if (entry.refused == config_refusal::none) return &entry;
        // A value not understood has been said already, where it was found.
        if (entry.refused != config_refusal::not_understood) note_refusal(c, name, entry);
        return nullptr;
    }
    return nullptr;
}

// Each source (the command line, the file) holds at most config_entry_limit entries; the first
// one dropped from each is said once.
config_entry* add_entry(configuration& c, int line, std::string_view key, std::string_view value,
                        config_refusal refused) {
    int& taken = line < 0 ? c.argument_entries : c.file_entries;
    if (taken >= config_entry_limit) {
        bool& said = line < 0 ? c.arguments_dropped : c.file_dropped;
        if (!said) {
            said = true;
            std::string name = shown_name(key.substr(0, 31));
            name = name.substr(1, name.size() - 2);
            c.warnings.push_back(
                line < 0 ? "more than " + std::to_string(config_entry_limit) +
                               " settings on the command line; -" + name + " and the ones after it are not read"
                         : c.file_path + ", line " + std::to_string(line) + ": more than " +
                               std::to_string(config_entry_limit) + " settings in the file; " + name +
                               " and the lines after it are not read");
        }
        return nullptr;
    }
    ++taken;
    config_entry entry;
    entry.line = line;
    entry.refused = refused;
    copy_field(entry.key, key);
    if (refused == config_refusal::none) copy_field(entry.value, value);
    c.entries.push_back(entry);
    return &c.entries.back();
}

// One line of the file, whole: a comment however long stays a comment, and a value longer than
// config_value_limit characters (as on the command line) is refused rather than cut. Text after
// a NUL byte in it is not seen, as for any C string.
void collect_line(configuration& c, int line_number, const char* line) {
    while (is_blank(*line)) ++line;
    if (*line == '\0' || *line == '#' || *line == '\r' || *line == '\n') return;
    const char* key_end = line;
    while (*key_end != '\0' && !is_blank(*key_end) && *key_end != '\r' && *key_end != '\n') ++key_end;
    const char* value = key_end;
    while (is_blank(*value)) ++value;
    const char* value_end = value;
    while (*value_end != '\0' && *value_end != '\r' && *value_end != '\n' && *value_end != '#') ++value_end;
    while (value_end > value && is_blank(value_end[-1])) --value_end;
    const config_refusal refused = static_cast<std::size_t>(value_end - value) > config_value_limit
                                       ? config_refusal::line_too_long
                                       : config_refusal::none;
    config_entry* entry =
        add_entry(c, line_number, std::string_view(line, static_cast<std::size_t>(key_end - line)),
                  std::string_view(value, static_cast<std::size_t>(value_end - value)), refused);
    if (entry == nullptr) return;
    entry->comment_as_value = *value == '#';
}

// The order matters where a default depends on a setting read before: emulate_iocs on rom_dir.
// The model is selected with the clock setting, which is kept in Hz only.
void read_settings(configuration& c) {
    settings_state& s = c.settings;
    machine_config& mc = s.machine;
    mc.debug = config_setting(c, setting::debug);
    mc.refresh = config_setting(c, setting::refresh);
    s.sio_in = config_setting_text(c, setting::sio_in);
    s.sio_out = config_setting_text(c, setting::sio_out);
    s.sio_pty = config_setting(c, setting::sio_pty);
    s.sio_link = config_setting_text(c, setting::sio_link);
    s.link = config_setting_text(c, setting::link);
    mc.serial_test = config_setting(c, setting::serial_test);
    s.jiskey = config_setting(c, setting::jiskey);
    s.software_key = config_setting(c, setting::software_key);
    s.ram_path = config_setting_text(c, setting::ram_path);
    s.rom_dir = config_setting_text(c, setting::rom_dir);
    mc.rom_present = !s.rom_dir.empty();
    mc.emulate_iocs = config_setting(c, setting::emulate_iocs, mc.rom_present ? 0 : 1);
    mc.lcd_scales = config_setting(c, setting::lcd_scales);
    select_model(mc, config_setting(c, setting::machine), config_setting(c, setting::clock));
    s.zoom = config_setting(c, setting::zoom);
    s.lcd_back = static_cast<uint32_t>(config_setting(c, setting::lcd_back));
    s.lcd_off = static_cast<uint32_t>(config_setting(c, setting::lcd_off));
    s.lcd_on = static_cast<uint32_t>(config_setting(c, setting::lcd_on));
    s.close_as_off = config_setting(c, setting::close_as_off);
    mc.file_filter = config_setting(c, setting::file_filter);
    // Defaults to what it was, so that a run whose caller switched pacing off keeps it off.
    s.pace = config_setting(c, setting::pace, s.pace ? 1 : 0) != 0;
}

// Unbound emulated keys all land in entry 0, which no host key uses. The screenshot key shares
// its name with the setting of the picture's path: "-" there is the standard output, not the
// minus key.
// Two emulated keys bound to one host key: the command line's binding acts over the file's, and
// within one source the key later in the list of emulated keys acts; either way it is said.
void apply_key_bindings(configuration& c) {
    struct binding {
        const config_name* key;
        int symbol;
        const config_entry* entry;
    };
    std::vector<binding> bindings;
    for (const config_name& key : emulated_key_names) {
        int symbol = config_choice(c, key.name, host_key_names, 0);
        if (key.value == key_screenshot && !screenshot_binds_key(config_text(c, key.name, ""))) symbol = 0;
        c.host_key_map[static_cast<std::size_t>(symbol)] = static_cast<uint16_t>(key.value);
        if (symbol == 0) continue;
        const auto entry = std::find_if(c.entries.begin(), c.entries.end(), [&key](const config_entry& e) {
            return same_name(e.key.data(), key.name) && e.refused == config_refusal::none;
        });
        if (entry != c.entries.end()) bindings.push_back({&key, symbol, &*entry});
    }
    std::stable_partition(bindings.begin(), bindings.end(), [](const binding& b) { return b.entry->line > 0; });
    const auto where = [&c](const binding& b) {
        return b.entry->line > 0 ? c.file_path + ", line " + std::to_string(b.entry->line)
                                 : "-" + std::string(b.entry->key.data()) + "=" + b.entry->value.data();
    };
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const int symbol = bindings[i].symbol;
        c.host_key_map[static_cast<std::size_t>(symbol)] = static_cast<uint16_t>(bindings[i].key->value);
        bool first = true;
        for (std::size_t k = 0; k < i && first; ++k) first = bindings[k].symbol != symbol;
        if (!first) continue;
        std::vector<const binding*> same;
        for (std::size_t k = i; k < bindings.size(); ++k)
            if (bindings[k].symbol == symbol) same.push_back(&bindings[k]);
        if (same.size() < 2) continue;
        const config_name* host = std::find_if(host_key_names.begin(), host_key_names.end(),
                                               [symbol](const config_name& n) { return n.value == symbol; });
        std::string text = "the host key " + std::string(host->name) + " is bound to ";
        for (std::size_t k = 0; k < same.size(); ++k) {
            if (k > 0) text += k + 1 == same.size() ? " and to " : ", to ";
            text += std::string(same[k]->key->name) + " (" + where(*same[k]) + ")";
        }
        c.warnings.push_back(text + "; " + same.back()->key->name + " acts");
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

void open_serial_files(configuration& c, machine& m) {
    settings_state& s = c.settings;
    // A serial input too long to stream is refused: headless, the run as a whole (nothing would
    // come through); with a window, it is said and the run goes on without it.
    if (const std::string why = s.sio_in.empty() ? "" : sio_input_size_problem(s.sio_in.c_str()); !why.empty()) {
        const std::string line = "sio_in " + vexo::quoted(s.sio_in) + " " + why;
        if (c.run_options.headless) {
            c.errors.push_back(line);
            c.error = line;
            return;
        }
        c.warnings.push_back(line + "; it is not streamed");
        s.sio_in.clear();
    }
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

// Checking the entries: every name is a setting or an emulated key, every value one its setting
// takes. A mistake on the command line stops the run before it starts; one in the file is said,
// with its line, and the setting keeps its default.

argument_form read_argument(std::string_view argument, std::string_view* name, std::string_view* value) {
    if (argument.empty() || argument[0] != '-') return argument_form::program;
    // "--=f1" binds the emulated "-" key.
    argument.remove_prefix(argument.size() > 2 && argument[1] == '-' && argument[2] != '=' ? 2 : 1);
    const std::size_t equals = argument.find('=');
    *name = argument.substr(0, equals);
    *value = equals == std::string_view::npos ? std::string_view() : argument.substr(equals + 1);
    return equals == std::string_view::npos ? argument_form::no_value : argument_form::setting;
}

namespace {

// The length of the UTF-8 sequence that starts at text[at], or 0 when none does there.
std::size_t utf8_sequence(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else
        return 0;
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

} // namespace

std::string quoted(std::string_view text, bool ascii_only) {
    // Longer than any value a setting takes: what is past it is not shown.
    constexpr std::size_t shown_limit = 300;
    const bool cut = text.size() > shown_limit;
    if (cut) text = text.substr(0, shown_limit);
    std::string out(1, '"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Text in UTF-8 is shown as it is; any other byte that is no printable character is
        // written \xNN, so that a file that is no text does not write its bytes to the terminal.
        if (byte >= 0x80 && !ascii_only) {
            if (const std::size_t length = utf8_sequence(text, i); length != 0) {
                out.append(text.substr(i, length));
                i += length - 1;
                continue;
            }
        }
        if (byte < 0x20 || byte >= 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += text[i];
        }
    }
    out += cut ? "...\"" : "\"";
    return out;
}

std::string shown_name(std::string_view name) {
    constexpr std::size_t longest = 40; // longer than every name the program knows
    return name.size() > longest ? quoted(name.substr(0, longest), true).insert(longest + 1, "...")
                                 : quoted(name, true);
}

namespace {

const setting_entry* setting_named(std::string_view name) {
    for (const setting_entry& s : setting_catalogue)
        if (same_name(name, s.name)) return &s;
    return nullptr;
}

const config_name* name_in(std::span<const config_name> table, std::string_view name) {
    for (const config_name& n : table)
        if (same_name(name, n.name)) return &n;
    return nullptr;
}

bool known_name(std::string_view name) {
    return setting_named(name) != nullptr || name_in(emulated_key_names, name) != nullptr;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edits (insertions, deletions, changes and swaps of two neighbours) from a to b, ignoring case.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The name of the table nearest to this one: one edit away for a short name, two for one of
// up to eight characters, three for a longer one, and never as far as the whole of either.
std::string nearest_in(std::span<const config_name> table, std::string_view name, std::string best = {}) {
    const std::size_t reach = name.size() <= 4 ? 1 : name.size() <= 8 ? 2 : 3;
    std::size_t best_distance = best.empty() ? reach + 1 : edit_distance(name, best);
    for (const config_name& n : table) {
        const std::string_view candidate = n.name;
        const std::size_t distance = edit_distance(name, candidate);
        if (distance < best_distance && distance < name.size() && distance < candidate.size()) {
            best = n.name;
            best_distance = distance;
        }
    }
    return best;
}

} // namespace

std::string nearest_setting_name(std::string_view name) {
    if (name.size() > 64) return {}; // nothing is that long
    std::array<config_name, setting_count> settings{};
    for (std::size_t i = 0; i < settings.size(); ++i) settings[i] = {setting_catalogue[i].name, 0};
    // A setting before an emulated key at the same distance.
    return nearest_in(emulated_key_names, name, nearest_in(settings, name));
}

bool screenshot_binds_key(std::string_view value) {
    return value != "-" && name_in(host_key_names, value) != nullptr;
}

namespace {

bool whole_number(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// RRGGBB, and 0xRRGGBB as a file of old may have it.
bool colour(std::string_view text) {
    if (text.size() == 8 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.size() != 6) return false;
    for (const char c : text)
        if (hex_digit_value(c) < 0) return false;
    return true;
}

std::string range_of(const setting_entry& s) {
    if (s.low != INT_MIN && s.high != INT_MAX)
        return " from " + std::to_string(s.low) + " to " + std::to_string(s.high);
    if (s.low != INT_MIN) return ", " + std::to_string(s.low) + " or more";
    return {};
}

// What the value of this name should have been, "" when it is taken. An empty value is the
// default. The run settings check their own values when they read them.
std::string value_problem(std::string_view name, std::string_view value) {
    if (value.empty()) return {};
    if (const setting_entry* s = setting_named(name)) {
        if (s->checked_when_read) return {};
        switch (s->kind) {
        case setting_kind::yes_no:
            return name_in(yes_no_names, value) ? "" : "give yes or no (y, yes, 1, n, no or 0)";
        case setting_kind::machine: return name_in(machine_names, value) ? "" : "give e200, g815 or g850";
        case setting_kind::integer: return whole_number(value) ? "" : "give a whole number" + range_of(*s);
        case setting_kind::hex:
            return colour(value) ? "" : "give a colour as six hexadecimal digits RRGGBB, without \"#\"";
        case setting_kind::path:
        case setting_kind::text: return {}; // a screenshot path may also name a host key
        }
        return {};
    }
    if (name_in(host_key_names, value)) return {};
    const std::string near = nearest_in(host_key_names, value);
    return near.empty() ? "no host key has that name (the sample configuration file lists them)"
                        : "no host key has that name (did you mean " + vexo::quoted(near) + "?)";
}

// The line for a value outside its setting's range, which is brought into it; "" for one inside.
std::string range_note(std::string_view name, std::string_view value) {
    const setting_entry* s = setting_named(name);
    if (s == nullptr || s->kind != setting_kind::integer || s->checked_when_read || !whole_number(value))
        return {};
    const std::string text(value);
    const int read = read_decimal(text.c_str());
    const int used = s->adjust ? s->adjust(read) : read;
    const bool over = read > s->high;
    if (!over && read >= s->low) return {};
    return std::string(s->name) + " " + text + " is " +
           (over ? "more than " + std::to_string(s->high) : "less than " + std::to_string(s->low)) +
           ": using " + std::to_string(used);
}

// Names are said as they were written, but a byte that is no printable ASCII is escaped: every
// known name is ASCII, and a file that is no text at all must not write its bytes to the terminal.
std::string unknown_name_problem(std::string_view name) {
    std::string text = "unknown setting " + shown_name(name);
    const std::string near = nearest_setting_name(name);
    return near.empty() ? text + " (vexo --help lists the settings)"
                        : text + "; did you mean " + vexo::quoted(near) + "?";
}

// The text of quoted, escaped as it is, without its quotes.
std::string unquoted(const std::string& text) { return text.substr(1, text.size() - 2); }

std::string no_value_problem(std::string_view argument, std::string_view name) {
    const std::string word(argument);
    if (known_name(name)) return vexo::quoted(word) + " has no value: write -" + std::string(name) + "=VALUE";
    const std::string near = nearest_setting_name(name);
    if (!name.empty() && !near.empty())
        return vexo::quoted(word) + " is no setting; did you mean -" + near + "=VALUE?";
    return vexo::quoted(word) +
           " is no setting: settings are written -name=value, and a program file whose name "
           "begins with \"-\" as " +
           unquoted(vexo::quoted("./" + word));
}

// The first entry of its name is the one the lookups find.
bool in_effect(const configuration& c, const config_entry& entry) {
    for (const config_entry& earlier : c.entries) {
        if (&earlier == &entry) return true;
        if (same_name(earlier.key.data(), entry.key.data())) return false;
    }
    return false;
}

void refuse_value(config_entry& entry) {
    entry.refused = config_refusal::not_understood;
    entry.value.fill('\0');
}

// The first entry of the same name from the same source (the command line or the file), when
// it is another one: the one read of the two.
const config_entry* first_of_its_source(const configuration& c, const config_entry& entry) {
    for (const config_entry& earlier : c.entries) {
        if (&earlier == &entry) return nullptr;
        if ((earlier.line < 0) == (entry.line < 0) && same_name(earlier.key.data(), entry.key.data()))
            return &earlier;
    }
    return nullptr;
}

config_entry* entry_of_argument(configuration& c, int position) {
    for (config_entry& entry : c.entries)
        if (entry.line == -position) return &entry;
    return nullptr;
}

// What is odd about a start address given after the program file, read as read_program_arguments
// reads it: one that is not hexadecimal is passed over; of one with more than its digits, or
// with more than four of them, the address taken is said.
std::string start_address_note(const std::string& argument) {
    uint32_t value = 0;
    if (!read_hex(argument.c_str(), &value))
        return "start address " + vexo::quoted(argument) + " is not hexadecimal; it is passed over";
    std::string_view digits = argument;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    const bool plain =
        std::all_of(digits.begin(), digits.end(), [](char c) { return hex_digit_value(c) >= 0; }) &&
        value <= 0xFFFF;
    if (plain) return {};
    char taken[5];
    std::snprintf(taken, sizeof taken, "%04X", static_cast<unsigned>(value & 0xFFFF));
    return "start address " + vexo::quoted(argument) + " is taken as " + taken;
}

// Every argument in order; every mistake is returned, in that order.
std::vector<std::string> check_arguments(configuration& c, int argc, const char* const* argv) {
    std::vector<std::string> mistakes;
    int program_arguments = 0; // the program file, then start addresses
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] ? argv[i] : "";
        std::string_view name, value;
        const argument_form form = read_argument(argument, &name, &value);
        std::string problem;
        if (form == argument_form::program) {
            if (++program_arguments < 2) continue;
            if (std::string note = start_address_note(std::string(argument)); !note.empty())
                c.warnings.push_back(std::move(note));
        } else if (form == argument_form::no_value) {
            problem = no_value_problem(argument, name);
        } else if (name.empty()) {
            problem = vexo::quoted(argument) + " has no setting name before \"=\"";
        } else if (!known_name(name)) {
            problem = unknown_name_problem(name);
        } else if (config_entry* entry = entry_of_argument(c, i);
                   entry != nullptr && entry->refused == config_refusal::none) {
            const std::string expected = value_problem(name, entry->value.data());
            if (!expected.empty()) {
                problem = std::string(name) + " " + vexo::quoted(entry->value.data()) + ": " + expected;
                refuse_value(*entry);
            } else if (in_effect(c, *entry)) {
                if (std::string note = range_note(name, entry->value.data()); !note.empty())
                    c.warnings.push_back(std::move(note));
            } else if (const config_entry* first = first_of_its_source(c, *entry); first != nullptr) {
                c.warnings.push_back(std::string(name) + " is given more than once; only the first, " +
                                     first->key.data() + " " + vexo::quoted(first->value.data()) + ", is read");
            }
        }
        if (!problem.empty()) mistakes.push_back(std::move(problem));
    }
    return mistakes;
}

bool is_colour_setting(std::string_view name) {
    const setting_entry* s = setting_named(name);
    return s != nullptr && s->kind == setting_kind::hex;
}

// The file's lines in order.
void check_file_entries(configuration& c) {
    for (config_entry& entry : c.entries) {
        if (entry.line < 0) continue;
        const std::string_view name = entry.key.data();
        const std::string where = c.file_path + ", line " + std::to_string(entry.line) + ": ";
        if (!known_name(name)) {
            const std::size_t equals = name.find('=');
            if (equals != std::string_view::npos && known_name(name.substr(0, equals)))
                c.warnings.push_back(where + "unknown setting " + shown_name(name) +
                                     ": in this file a name and its value are separated by blanks");
            else
                c.warnings.push_back(where + unknown_name_problem(name));
            continue;
        }
        if (entry.refused != config_refusal::none) continue;
        if (!in_effect(c, entry)) {
            if (const config_entry* first = first_of_its_source(c, entry); first != nullptr)
                c.warnings.push_back(where + std::string(name) + " is set again; only the first, on line " +
                                     std::to_string(first->line) + ", is read");
            continue;
        }
        const std::string value = entry.value.data();
        const std::string expected = value_problem(name, value);
        if (value.empty() && entry.comment_as_value && is_colour_setting(name)) {
            c.warnings.push_back(where + std::string(name) +
                                 ": \"#\" starts a comment, so the value is empty; " +
                                 "write colours as RRGGBB, without \"#\"");
        } else if (!expected.empty()) {
            c.warnings.push_back(where + std::string(name) + " " + vexo::quoted(value) + ": " + expected + "; " +
                                 std::string(name) + " keeps its default");
            refuse_value(entry);
        } else if (std::string note = range_note(name, value); !note.empty()) {
            c.warnings.push_back(where + note);
        }
    }
}

// At most config_warning_limit warnings are shown, whatever step said them, and one line says
// how many more there were.
void cap_warnings(configuration& c) {
    if (c.warnings.size() <= config_warning_limit) return;
    const std::size_t more = c.warnings.size() - config_warning_limit;
    c.warnings.resize(config_warning_limit);
    c.warnings.push_back(c.file_path + ": " + std::to_string(more) + " more warnings not shown");
}

} // namespace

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

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

std::string shown_path(const std::string& path) {
    const char* home_variable = std::getenv("HOME");
    std::string home = home_variable ? home_variable : "";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // A home of "/" would turn every absolute path into one beginning with "~".
    if (home.size() < 2 || home[0] != '/' || path.compare(0, home.size(), home) != 0) return path;
    if (path.size() == home.size()) return "~";
    if (path[home.size()] != '/') return path; // /home/ab is not below /home/a
    return "~" + path.substr(home.size());
}

#ifndef VEXO_DOC_FROM_BIN
#define VEXO_DOC_FROM_BIN "../share/doc/vexo"
#endif

std::string installed_sample_path() { return program_directory() + "/" VEXO_DOC_FROM_BIN "/vexoconfig.txt"; }

namespace {

// Creates every missing directory of the path, as private to the user as the configuration
// directory should be; empty on success, else why not.
std::string make_directories(const std::string& directory) {
    for (std::size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        const std::string part = directory.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
        if (slash == std::string::npos) break;
    }
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return "not a directory";
    return {};
}

} // namespace

std::string place_sample_config(const std::string& beside_program, const std::string& user_file,
                                const std::string& sample) {
    struct stat status {};
    if (user_file.empty() || holds_file(beside_program) || ::lstat(user_file.c_str(), &status) == 0)
        return {};
    if (!holds_file(sample)) return {};
    std::ifstream in(sample, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string shown = shown_path(user_file);
    if (!in.good() && !in.eof()) return "cannot read the sample configuration " + shown_path(sample);
    std::string why = make_directories(directory_of(user_file));
    if (why.empty()) why = write_file(user_file.c_str(), bytes);
    if (!why.empty()) return "cannot copy the sample configuration to " + shown + ": " + why;
    return "first start: the sample configuration is now " + shown + "; edit it there";
}

std::string place_installed_sample_config() {
    return place_sample_config(program_directory() + "/vexoconfig.txt", user_config_file_path(),
                               installed_sample_path());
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

namespace {

// The program file and start address of the settings, where the command line gave none.
void read_program_settings(configuration& c, machine& m) {
    const std::string program = config_setting_text(c, setting::program);
    const std::string start = config_setting_text(c, setting::start);
    const std::string& state = c.run_options.state_load_path;
    if (!state.empty() && m.boot.program_path.empty() && (!program.empty() || !start.empty())) {
        c.errors.push_back("state_load " + vexo::quoted(state) +
                           ": a run from a state takes no program file or " + "start address (" +
                           (program.empty() ? "start " + start : "program " + program) + ")");
        return;
    }
    if (m.boot.program_path.empty()) m.boot.program_path = program;
    if (m.boot.start_address != 0 || start.empty()) return;
    uint32_t address = 0;
    const bool digits =
        std::all_of(start.begin(), start.end(), [](char ch) { return hex_digit_value(ch) >= 0; });
    if (!digits || start.size() > 4 || !read_hex(start.c_str(), &address))
        c.errors.push_back("start " + vexo::quoted(start) + ": give a hexadecimal address, 0 to FFFF");
    else
        m.boot.start_address = static_cast<uint16_t>(address);
}

} // namespace

int collect_entries(configuration& c, int argc, const char* const* argv, const std::string& file_path) {
    c.entries.clear();
    c.entries.reserve(2 * config_entry_limit);
    c.argument_entries = c.file_entries = 0;
    c.arguments_dropped = c.file_dropped = false;
    c.refused.clear();
    c.file_path = file_path;
    c.warnings.clear();
    for (int i = 1; i < argc; ++i) {
        std::string_view name, value;
        if (read_argument(argv[i] ? argv[i] : "", &name, &value) != argument_form::setting) continue;
        const config_refusal refused =
            value.size() > config_value_limit ? config_refusal::value_too_long : config_refusal::none;
        add_entry(c, -i, name, value, refused);
    }
    // A FIFO or a directory where the file should be is said and read as no file: it never holds
    // the start-up up.
    const input_stream file = open_input_stream(file_path.c_str());
    if (const std::string why = file ? std::string() : input_problem(file_path.c_str()); !why.empty())
        c.warnings.push_back(file_path + ": " + why + "; no setting is read from it");
    if (file) {
        // Lines are read whole, each up to its LF (a CR before the LF belongs to the line end).
        // A line is kept up to a bound far beyond any setting, so a file of one endless line
        // cannot take the memory; the rest of such a line is passed over.
        constexpr std::size_t kept_limit = 65536;
        constexpr std::size_t stop_check_every = 65536; // bytes between two looks for a stop signal
        constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF"; // some editors begin a file with it
        std::string line;
        std::size_t total = 0;
        bool cut = false;
        for (int line_number = 1;; ++line_number) {
            line.clear();
            std::size_t length = 0;
            int ch = 0, last = 0;
            while ((ch = std::getc(file.get())) != EOF && ch != '\n') {
                ++length;
                last = ch;
                if (line.size() < kept_limit) line.push_back(static_cast<char>(ch));
                if (++total % stop_check_every == 0 && c.stop_requested && c.stop_requested()) return 0;
                if (total >= config_file_limit) {
                    cut = true;
                    break;
                }
            }
            if (ch == EOF && length == 0) break;
            if (last == '\r' && line.size() == length) line.pop_back();
            if (line_number == 1 && std::string_view(line).starts_with(byte_order_mark))
                line.erase(0, byte_order_mark.size());
            collect_line(c, line_number, line.c_str());
            if (cut) {
                c.warnings.push_back(c.file_path + ", line " + std::to_string(line_number) +
                                     ": the file is larger than " + std::to_string(config_file_limit >> 20) +
                                     " MB; what follows is not read");
                break;
            }
            if (ch == EOF || c.file_dropped) break;
            ++total; // the line feed
        }
    }
    return static_cast<int>(c.entries.size());
}

int read_configuration(configuration& c, machine& m, int argc, const char* const* argv,
                       const std::string& file_path) {
    read_program_arguments(m, argc, argv);
    const int count = collect_entries(c, argc, argv, file_path);
    c.errors = check_arguments(c, argc, argv);
    check_file_entries(c);
    // The run settings are checked too when an argument is wrong, so that every mistake is said
    // at once.
    const std::vector<std::string> run_problems = read_run_options(c, argc, argv);
    c.errors.insert(c.errors.end(), run_problems.begin(), run_problems.end());
    read_settings(c);
    read_program_settings(c, m);
    if (c.errors.empty())
        if (std::string why = outputs_problem(c, m.boot.program_path); !why.empty()) c.errors.push_back(std::move(why));
    apply_key_bindings(c);
    // Every setting has been looked up now. No one is there to be told of a refused value
    // during a headless run, so it is refused as a whole, with nothing typed.
    if (c.errors.empty() && c.run_options.headless && !c.refused.empty())
        c.errors.push_back(c.refused.front().message);
    c.error = c.errors.empty() ? std::string() : c.errors.front();
    if (c.error.empty()) open_serial_files(c, m); // a refused run must not truncate an output file
    if (!c.error.empty()) c.script.clear();
    if (c.settings.jiskey) apply_jiskey(c.host_key_map);
    cap_warnings(c);
    return count;
}

void configure_machine(machine& m, const settings_state& s) { machine_init(m, s.machine); }

} // namespace vexo
