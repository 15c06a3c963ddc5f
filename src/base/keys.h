/*
 * Turns the key catalogue's text names into integer constants, so the rest of the program can
 * compare key codes and index tables with them. Each lookup is a constant expression, so the
 * compiler does it and no name search is left for run time. The order of the lines has no effect
 * on a code: the number comes from the catalogue, and the row groups only mirror the matrix, ten
 * groups of eight names for codes 1..80. Renaming a catalogue entry means changing its string here
 * too. The soft key grid of base/model.cpp is built on these constants.
 */
#pragma once
// Emulated key codes by name, each looked up in the key catalogue: 1..80 the keyboard matrix
// (row (code - 1) / 8, bit (code - 1) % 8), then the keys outside it.
#include <cstdint>

#include "base/key_catalogue.h"

namespace vexo {

// Matrix codes begin at 1, which leaves zero free for no key. Test for it before splitting a code
// into row and bit: (0 - 1) % 8 is -1 in C++, which is no bit number.
inline constexpr int key_none = 0;

// clang-format off
// row 0
inline constexpr int key_off = key_code_of("off"), key_q = key_code_of("q"), key_w = key_code_of("w"),
                     key_e = key_code_of("e"), key_r = key_code_of("r"), key_t = key_code_of("t"),
                     key_y = key_code_of("y"), key_u = key_code_of("u");
// row 1
inline constexpr int key_a = key_code_of("a"), key_s = key_code_of("s"), key_d = key_code_of("d"),
                     key_f = key_code_of("f"), key_g = key_code_of("g"), key_h = key_code_of("h"),
                     key_j = key_code_of("j"), key_k = key_code_of("k");
// row 2
inline constexpr int key_z = key_code_of("z"), key_x = key_code_of("x"), key_c = key_code_of("c"),
                     key_v = key_code_of("v"), key_b = key_code_of("b"), key_n = key_code_of("n"),
                     key_m = key_code_of("m"), key_comma = key_code_of(",");
// row 3
inline constexpr int key_basic = key_code_of("basic"), key_text = key_code_of("text"),
                     key_capslock = key_code_of("capslock"), key_kana = key_code_of("kana"),
                     key_tab = key_code_of("tab"), key_space = key_code_of("space"),
                     key_down = key_code_of("down"), key_up = key_code_of("up");
// row 4
inline constexpr int key_left = key_code_of("left"), key_right = key_code_of("right"),
                     key_ans = key_code_of("ans"), key_0 = key_code_of("0"), key_point = key_code_of("."),
                     key_equals = key_code_of("="), key_plus = key_code_of("+"),
                     key_return = key_code_of("return");
// row 5
inline constexpr int key_l = key_code_of("l"), key_semicolon = key_code_of(";"),
                     key_const = key_code_of("const"), key_1 = key_code_of("1"), key_2 = key_code_of("2"),
                     key_3 = key_code_of("3"), key_minus = key_code_of("-"), key_m_plus = key_code_of("m+");
// row 6
inline constexpr int key_i = key_code_of("i"), key_o = key_code_of("o"), key_insert = key_code_of("insert"),
                     key_4 = key_code_of("4"), key_5 = key_code_of("5"), key_6 = key_code_of("6"),
                     key_times = key_code_of("*"), key_rcm = key_code_of("rcm");
// row 7
inline constexpr int key_p = key_code_of("p"), key_backspace = key_code_of("backspace"),
                     key_pi = key_code_of("pi"), key_7 = key_code_of("7"), key_8 = key_code_of("8"),
                     key_9 = key_code_of("9"), key_divide = key_code_of("/"),
                     key_close_paren = key_code_of(")");
// row 8
inline constexpr int key_npr = key_code_of("npr"), key_deg = key_code_of("deg"), key_sqr = key_code_of("sqr"),
                     key_squ = key_code_of("squ"), key_caret = key_code_of("^"),
                     key_open_paren = key_code_of("("), key_rcp = key_code_of("rcp"),
                     key_mdf = key_code_of("mdf");
// row 9
inline constexpr int key_2ndf = key_code_of("2ndf"), key_sin = key_code_of("sin"), key_cos = key_code_of("cos"),
                     key_ln = key_code_of("ln"), key_log = key_code_of("log"), key_tan = key_code_of("tan"),
                     key_fe = key_code_of("fe"), key_cls = key_code_of("cls");
// outside the matrix
inline constexpr int key_on = key_code_of("on");
// The keys of this group must not go through the row and bit formula. The first code past the
// matrix, 81, would already give (81 - 1) / 8 = 10, one past the last row, 9.
inline constexpr int key_shift = key_code_of("shift");
inline constexpr int key_reset = key_code_of("reset");
inline constexpr int key_trace = key_code_of("trace");
inline constexpr int key_pin1 = key_code_of("11pin1"); // pin n + 1 is key_pin1 + 256 * n
// Has the value 3072, which base/model.h repeats as menu_key_code and base/model.cpp compares at
// compile time. Change one and the other must follow.
inline constexpr int key_menu = key_code_of("menu");
inline constexpr int key_screenshot = key_code_of("screenshot"); // writes vexo-YYYYMMDD-HHMMSS.png
inline constexpr int key_turbo = key_code_of("turbo");           // frames are not paced while held
// Not the state_save setting, which names a file written when the run ends.
inline constexpr int key_save_state = key_code_of("save_state"); // the machine into state slot 1
inline constexpr int key_load_state = key_code_of("load_state"); // and back
inline constexpr int key_switch_machine = key_code_of("switch_machine"); // frontends/sdl/link.h
// clang-format on

// Not a key: what key_scan reports when two or more matrix keys are down.
inline constexpr int key_several = key_on + 1;

// Ties the step of 256 to the catalogue: pin 8 must be 7 * 256 = 1792 codes above pin 1. Code that
// reaches a pin by arithmetic relies on it.
static_assert(key_code_of("11pin8") == key_pin1 + 256 * 7);

} // namespace vexo
