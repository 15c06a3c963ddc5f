#pragma once
// The name tables that setting values are decoded with (matched ignoring case).
#include <array>
#include <cstddef>
#include <utility>

#include "config/config.h"
#include "base/keys.h"

namespace vexo {

// clang-format off
inline constexpr auto yes_no_names = std::to_array<config_name>({
    {"y", 1}, {"yes", 1}, {"1", 1}, {"n", 0}, {"no", 0}, {"0", 0},
});

inline constexpr auto machine_names = std::to_array<config_name>({
    {"e200", 0}, {"g815", 1}, {"g850", 2},
});
// clang-format on

// Host keys by SDL 1.2 key symbol.
// clang-format off
inline constexpr auto host_key_names = std::to_array<config_name>({
    {"none", 0}, {"backspace", 8}, {"tab", 9}, {"clear", 12}, {"return", 13}, {"enter", 13},
    {"pause", 19}, {"escape", 27}, {"space", 32}, {"!", 33}, {"\"", 34}, {"hash", 35}, {"sharp", 35},
    {"$", 36}, {"&", 38}, {"+", 43}, {",", 44}, {"-", 45}, {".", 46}, {"/", 47},
    {"0", 48}, {"1", 49}, {"2", 50}, {"3", 51}, {"4", 52}, {"5", 53}, {"6", 54}, {"7", 55}, {"8", 56}, {"9", 57},
    {":", 58}, {";", 59}, {"=", 61}, {">", 62}, {"?", 63}, {"[", 91}, {"\\", 92}, {"]", 93}, {"^", 94},
    {"_", 95}, {"`", 96}, {"@", 64},
    {"a", 97}, {"b", 98}, {"c", 99}, {"d", 100}, {"e", 101}, {"f", 102}, {"g", 103}, {"h", 104}, {"i", 105},
    {"j", 106}, {"k", 107}, {"l", 108}, {"m", 109}, {"n", 110}, {"o", 111}, {"p", 112}, {"q", 113},
    {"r", 114}, {"s", 115}, {"t", 116}, {"u", 117}, {"v", 118}, {"w", 119}, {"x", 120}, {"y", 121}, {"z", 122},
    {"delete", 127},
    {"n0", 256}, {"n1", 257}, {"n2", 258}, {"n3", 259}, {"n4", 260}, {"n5", 261}, {"n6", 262}, {"n7", 263},
    {"n8", 264}, {"n9", 265}, {"n.", 266}, {"n/", 267}, {"n*", 268}, {"n-", 269}, {"n+", 270},
    {"nreturn", 271}, {"nenter", 271}, {"n=", 272},
    {"up", 273}, {"down", 274}, {"right", 275}, {"left", 276}, {"insert", 277}, {"home", 278}, {"end", 279},
    {"pageup", 280}, {"pagedown", 281},
    {"f1", 282}, {"f2", 283}, {"f3", 284}, {"f4", 285}, {"f5", 286}, {"f6", 287}, {"f7", 288}, {"f8", 289},
    {"f9", 290}, {"f10", 291}, {"f11", 292}, {"f12", 293}, {"f13", 294}, {"f14", 295}, {"f15", 296},
    {"numlock", 300}, {"capslock", 301}, {"scrollock", 302}, {"rshift", 303}, {"lshift", 304},
    {"rctrl", 305}, {"lctrl", 306}, {"ralt", 307}, {"lalt", 308}, {"lsuper", 311}, {"rsuper", 312},
    {"mode", 313}, {"compose", 314}, {"help", 315}, {"print", 316}, {"sysreq", 317}, {"break", 318},
    {"menu", 319}, {"power", 320}, {"euro", 321},
});
// clang-format on
static_assert(host_key_names.size() == 131);

// Emulated keys by key_code, in the order the bindings are applied: a later key bound to the
// same host key wins. The order is the catalogue's, but for "(" that comes before "npr" and ")"
// after "^", unlike the matrix order.
inline constexpr auto emulated_key_names = [] {
    std::array<config_name, key_catalogue.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = {key_catalogue[i].name, key_catalogue[i].code};
    std::swap(names[key_open_paren - 1], names[key_close_paren - 1]);
    return names;
}();
static_assert(emulated_key_names.size() == 98);
static_assert(emulated_key_names[63].value == key_open_paren && emulated_key_names[64].value == key_npr);
static_assert(emulated_key_names[68].value == key_caret && emulated_key_names[69].value == key_close_paren);

} // namespace vexo
