// The host key map a run starts with, before the configured bindings are written into it.

#include "config/run_options.h"
#include "config/key_map.h"
#include "base/keys.h"

namespace vexo {

namespace {

struct binding {
    int symbol; // SDL 1.2 key symbol
    int code;   // emulated key code
};

// Grouped as on a host keyboard.
// clang-format off
constexpr binding default_bindings[] = {
    // letters
    {'q', key_q}, {'w', key_w}, {'e', key_e}, {'r', key_r}, {'t', key_t}, {'y', key_y}, {'u', key_u},
    {'i', key_i}, {'o', key_o}, {'p', key_p},
    {'a', key_a}, {'s', key_s}, {'d', key_d}, {'f', key_f}, {'g', key_g}, {'h', key_h}, {'j', key_j},
    {'k', key_k}, {'l', key_l},
    {'z', key_z}, {'x', key_x}, {'c', key_c}, {'v', key_v}, {'b', key_b}, {'n', key_n}, {'m', key_m},
    // digits, then the keypad's
    {'0', key_0}, {'1', key_1}, {'2', key_2}, {'3', key_3}, {'4', key_4}, {'5', key_5}, {'6', key_6},
    {'7', key_7}, {'8', key_8}, {'9', key_9},
    {256, key_0}, {257, key_1}, {258, key_2}, {259, key_3}, {260, key_4}, {261, key_5}, {262, key_6},
    {263, key_7}, {264, key_8}, {265, key_9},
    // punctuation and operators, then the keypad's n. n/ n* n- n+ n=
    {'+', key_plus}, {',', key_comma}, {'-', key_minus}, {'.', key_point}, {'/', key_divide},
    {';', key_semicolon}, {'=', key_equals}, {'*', key_times},
    {266, key_point}, {267, key_divide}, {268, key_times}, {269, key_minus}, {270, key_plus}, {272, key_equals},
    {'(', key_open_paren}, {')', key_close_paren}, {'[', key_open_paren}, {']', key_close_paren},
    {'\\', key_divide},
    // editing and cursor keys
    {13, key_return}, {271, key_return}, {' ', key_space}, {9, key_tab}, {8, key_backspace}, {127, key_backspace},
    {273, key_up}, {274, key_down}, {275, key_right}, {276, key_left}, {277, key_insert},
    // escape, power | pause, break | clear, home | rshift, lshift | help, menu
    {27, key_off}, {320, key_off}, {19, key_on}, {318, key_on}, {12, key_cls}, {278, key_cls},
    {303, key_shift}, {304, key_shift}, {315, key_menu}, {319, key_menu},
    // print | F12, since not every keyboard has a Menu key nor every SDL reports it | F10
    {316, key_screenshot}, {293, key_menu}, {291, key_switch_machine},
};
// clang-format on

} // namespace

std::array<uint16_t, host_key_count> default_host_key_map() {
    std::array<uint16_t, host_key_count> map{};
    for (const binding& b : default_bindings) map[b.symbol] = static_cast<uint16_t>(b.code);
    return map;
}

} // namespace vexo
