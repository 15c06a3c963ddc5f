// The host key map a run starts with, before the configured bindings are written into it.

#include "app/run_options.h"
#include "host/input.h"
#include "hw/keys.h"

namespace vexo {

namespace {

struct binding {
    int symbol; // SDL 1.2 key symbol
    int code;   // emulated key code
};

// Grouped as on a host keyboard; the emulated codes are those of the key names.
// clang-format off
constexpr binding default_bindings[] = {
    // letters
    {'q', 2}, {'w', 3}, {'e', 4}, {'r', 5}, {'t', 6}, {'y', 7}, {'u', 8}, {'i', 49}, {'o', 50}, {'p', 57},
    {'a', 9}, {'s', 10}, {'d', 11}, {'f', 12}, {'g', 13}, {'h', 14}, {'j', 15}, {'k', 16}, {'l', 41},
    {'z', 17}, {'x', 18}, {'c', 19}, {'v', 20}, {'b', 21}, {'n', 22}, {'m', 23},
    // digits, then the keypad's
    {'0', 36}, {'1', 44}, {'2', 45}, {'3', 46}, {'4', 52}, {'5', 53}, {'6', 54}, {'7', 60}, {'8', 61}, {'9', 62},
    {256, 36}, {257, 44}, {258, 45}, {259, 46}, {260, 52}, {261, 53}, {262, 54}, {263, 60}, {264, 61}, {265, 62},
    // punctuation and operators, then the keypad's n. n/ n* n- n+ n=
    {'+', 39}, {',', 24}, {'-', 47}, {'.', 37}, {'/', 63}, {';', 42}, {'=', 38}, {'*', 55},
    {266, 37}, {267, 63}, {268, 55}, {269, 47}, {270, 39}, {272, 38},
    {'(', 70}, {')', 64}, {'[', 70}, {']', 64}, {'\\', 63},
    // editing and cursor keys
    {13, key_return}, {271, key_return}, {' ', key_space}, {9, key_tab}, {8, key_backspace}, {127, key_backspace},
    {273, key_up}, {274, key_down}, {275, key_right}, {276, key_left}, {277, 51},
    // escape, power | pause, break | clear, home | rshift, lshift | help, menu
    {27, key_off}, {320, key_off}, {19, key_on}, {318, key_on}, {12, key_cls}, {278, key_cls},
    {303, key_shift}, {304, key_shift}, {315, key_menu}, {319, key_menu},
    // print
    {316, key_screenshot},
};
// clang-format on

} // namespace

std::array<uint16_t, host_key_count> default_host_key_map() {
    std::array<uint16_t, host_key_count> map{};
    for (const binding& b : default_bindings) map[b.symbol] = static_cast<uint16_t>(b.code);
    return map;
}

} // namespace vexo
