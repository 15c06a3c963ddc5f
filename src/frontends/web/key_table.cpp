// The page's table of the PC keys.
#include "frontends/web/key_table.h"

#include <string_view>

#include "config/config.h"
#include "config/config_names.h"
#include "frontends/sdl/key_symbols.h"

namespace vexo {

namespace {

struct key_note {
    std::string_view name;
    const char* note;
};

// What a key does where its name and legend do not say it.
// clang-format off
constexpr key_note key_notes[] = {
    {"off",        "switches the machine off: the run ends, the RAM image is kept"},
    {"on",         "the ON key: BREAK while a program runs"},
    {"capslock",   "CAPS: capital letters (the monitor's commands are capitals)"},
    {"kana",       "katakana"},
    {"backspace",  "BS"},
    {"cls",        "clears the screen"},
    {"shift",      "SHIFT"},
    {"reset",      "resets the machine"},
    {"trace",      "switches the execution trace on and off (in the browser's console)"},
    {"menu",       "vexo's system menu: memory to and from Intel HEX files, the serial port"},
    {"screenshot", "a picture of the window"},
    {"turbo",      "runs the machine as fast as it can while held"},
    {"save_state", "saves the whole machine into state slot 1, kept in this browser"},
    {"load_state", "loads the machine back from state slot 1"},
};
// clang-format on

const char* note_of(std::string_view name) {
    for (const key_note& n : key_notes)
        if (n.name == name) return n.note;
    if (name.starts_with("11pin")) return "holds an input line of the 11-pin interface";
    return "";
}

// The name a binding gives the host key; a printable character that has none is itself.
std::string host_key_name(int symbol) {
    for (const config_name& host : host_key_names)
        if (host.value == symbol && symbol != 0) return host.name;
    if (symbol > ' ' && symbol < 127) return std::string(1, static_cast<char>(symbol));
    return {};
}

// The PC key of the same name, or the keypad's key of that name: "a" for a, "n5" for 5,
// "nreturn" for return.
bool same_key(std::string_view emulated, std::string_view host) {
    if (host.size() == emulated.size() + 1 && host[0] == 'n') host.remove_prefix(1);
    return host == emulated;
}

const char* legend_of(int code) {
    for (const emulated_key& key : key_catalogue)
        if (key.code == code) return key.legend.large != nullptr ? key.legend.large : "";
    return "";
}

} // namespace

std::string web_key_table(const std::array<uint16_t, host_key_count>& map) {
    std::string same = "same";
    std::string rows;
    for (const config_name& key : emulated_key_names) {
        std::string others;
        bool by_same = false;
        for (int symbol = 1; symbol < host_key_count; ++symbol) {
            if (map[symbol] != key.value || !web_host_symbol_reachable(symbol)) continue;
            const std::string host = host_key_name(symbol);
            if (host.empty()) continue;
            // A key with something to say about it keeps a line of its own.
            if (same_key(key.name, host) && note_of(key.name)[0] == '\0') {
                by_same = true;
                continue;
            }
            others += (others.empty() ? "" : " ") + host;
        }
        if (by_same) same += std::string(same.size() == 4 ? "\t" : " ") + key.name;
        if (!others.empty())
            rows += std::string("key\t") + key.name + "\t" + legend_of(key.value) + "\t" + note_of(key.name) +
                    "\t" + others + "\n";
    }
    return same + "\n" + rows;
}

} // namespace vexo
