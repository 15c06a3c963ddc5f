#pragma once
// Emulated key codes: 1..80 the keyboard matrix (row (code - 1) / 8, bit (code - 1) % 8),
// then the keys outside it.
#include <cstdint>

namespace vexo {

inline constexpr int key_none = 0;
inline constexpr int key_off = 1;
inline constexpr int key_tab = 29;
inline constexpr int key_space = 30;
inline constexpr int key_down = 31;
inline constexpr int key_up = 32;
inline constexpr int key_left = 33;
inline constexpr int key_right = 34;
inline constexpr int key_return = 40;
inline constexpr int key_backspace = 58;
inline constexpr int key_cls = 80;
inline constexpr int key_on = 81;
inline constexpr int key_several = 82; // key_scan: two or more matrix keys
inline constexpr int key_shift = 256;
inline constexpr int key_reset = 512;
inline constexpr int key_trace = 768;
inline constexpr int key_pin1 = 1024; // pin n + 1 is key_pin1 + 256 * n
inline constexpr int key_menu = 3072;

} // namespace vexo
