#pragma once
// Key input and line editing shared by the built-in tools.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/keys.h"
#include "iocs/services.h" // caps_flags_address and caps_lock_bit, shared with the key services

namespace vexo {

struct tools_machine;

// Auto-repeat memory of key_repeat_poll; it lasts across polls and across tools.
struct tool_input_state {
    uint8_t last_key = 0;
    int repeat_delay_count = 0;
    int repeat_rate_count = 0;
};

// Key values the tools react to besides those named in hw/keys.h.
namespace tool_key {
inline constexpr uint8_t w = key_w, r = key_r, a = key_a, s = key_s, d = key_d, f = key_f, g = key_g,
                         c = key_c, b = key_b;
inline constexpr uint8_t basic = key_basic, text = key_text, capslock = key_capslock;
inline constexpr uint8_t digit_0 = key_0, digit_1 = key_1, digit_2 = key_2, digit_3 = key_3, digit_4 = key_4,
                         digit_5 = key_5, digit_6 = key_6, digit_7 = key_7, digit_8 = key_8, digit_9 = key_9;
inline constexpr uint8_t e = key_e, i = key_i, o = key_o;
} // namespace tool_key

// Characters typed by each key value (shift bit removed), 0 for none. The rows follow the key
// matrix, eight key values to a row starting at 1; '`' in a row stands for "no character".
inline constexpr int ascii_table_size = 88;
using ascii_table = std::array<char, ascii_table_size>;

namespace detail {
consteval ascii_table make_ascii_table(const std::array<std::string_view, 10>& rows) {
    ascii_table table{};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].size() != 8) throw "a key row holds eight keys";
        for (std::size_t b = 0; b < 8; ++b) {
            const char c = rows[r][b];
            table[1 + 8 * r + b] = c == '`' ? '\0' : c;
        }
    }
    return table;
}
} // namespace detail

// Key values of each row, for reading the tables below:
//  1-8   off q w e r t y u
//  9-16  a s d f g h j k
// 17-24  z x c v b n m ,
// 25-32  basic text capslock kana tab space down up
// 33-40  left right ans 0 . = + return
// 41-48  l ; const 1 2 3 - m+
// 49-56  i o insert 4 5 6 * rcm
// 57-64  p backspace pi 7 8 9 / )
// 65-72  npr deg sqr squ ^ ( rcp mdf
// 73-80  2ndf sin cos ln log tan fe cls
inline constexpr ascii_table ascii_plain = detail::make_ascii_table({
    "`qwertyu", //  1-8
    "asdfghjk", //  9-16
    "zxcvbnm,", // 17-24
    "````` ``", // 25-32
    "```0.=+`", // 33-40
    "l;`123-`", // 41-48
    "io`456*`", // 49-56
    "p``789/)", // 57-64
    "````^(``", // 65-72
    "````````", // 73-80
});

inline constexpr ascii_table ascii_caps = detail::make_ascii_table({
    "`QWERTYU", //  1-8
    "ASDFGHJK", //  9-16
    "ZXCVBNM,", // 17-24
    "````` ``", // 25-32
    "```0.=+`", // 33-40
    "L;`123-`", // 41-48
    "IO`456*`", // 49-56
    "P``789/)", // 57-64
    "````^(``", // 65-72
    "````````", // 73-80
});

inline constexpr ascii_table ascii_shift = detail::make_ascii_table({
    "`!\"#$%&'", //  1-8
    "[]{}\\|~_", //  9-16
    "```````?",  // 17-24
    "````````",  // 25-32
    "````````",  // 33-40
    "=:``````",  // 41-48
    "<>``````",  // 49-56
    "@```````",  // 57-64
    "````````",  // 65-72
    "````````",  // 73-80
});

void tool_clear(tools_machine& m);
// The tools read the keys once a frame, after the frame's input reached the keyboard matrix.
// The key value of this frame with auto-repeat: a new key at once, a held one after a delay and
// then at a rate; 0 when there is nothing new.
uint8_t key_repeat_poll(tools_machine& m);
// key_repeat_poll for the tool screens, which take no notice of several keys at once: 0 then.
// CAPS LOCK (with or without SHIFT) is taken here on every screen: it turns the caps state over
// and gives 0.
uint8_t tool_key_poll(tools_machine& m);
char key_to_ascii(uint8_t key, bool caps, bool shift);
// The character of a key in text for the host, such as a path: letters as a PC keyboard types
// them, capitals with SHIFT, whatever caps lock is (the monitor's commands want it on, and a
// file's name is then still the one on the disk); the other keys as key_to_ascii gives them
// without caps lock.
char key_to_host_char(uint8_t key, bool shift);

// The tools' caps state is the caps flag in RAM that the key services read.
bool tool_caps_on(const tools_machine& m);
void tool_caps_toggle(tools_machine& m);
// Without ROM the status symbols show the tools' state: CAPS lit while caps lock is on. With ROM
// they stay as the program drew them.
void tool_symbols_show(tools_machine& m);

// The one-line editor: edits text in place at the console cursor, one frame at a time.
inline constexpr std::size_t line_edit_capacity = 261; // bytes a line may take, its NUL included
struct line_edit_state {
    std::array<char, line_edit_capacity> text{};
    std::size_t capacity = 0; // bytes of text the caller gave room for, its NUL included
    std::size_t limit = 0;    // characters it takes: a screenful at most
    std::size_t length = 0;
    uint8_t col = 0, row = 0; // where the "_" of the cursor stands
    bool host_text = false;   // the text is for the host: letters come as key_to_host_char types them
};
// Starts editing the text (cut to what the capacity holds), echoed at the cursor. The capacity
// is that of the caller's buffer (at most line_edit_capacity); the first form gives a screenful.
void line_edit_begin(tools_machine& m, line_edit_state& s, std::string_view text);
void line_edit_begin(tools_machine& m, line_edit_state& s, std::string_view text, std::size_t capacity);
// Set host_text after beginning for text the host reads, such as paths.
// One frame of editing: 0 while it goes on, else the key that ended it (RETURN, OFF, TAB, ON, or
// LEFT and BACKSPACE on an empty line). The text is s.text.
uint8_t line_edit_step(tools_machine& m, line_edit_state& s);

// A hexadecimal field of up to four digits after a label, typed in the line editor.
struct hex_field_state {
    line_edit_state editor;
};
void hex_field_begin(tools_machine& m, hex_field_state& s, uint8_t col, uint8_t row, const char* label);
inline constexpr int hex_field_editing = -2;
// hex_field_editing while it is typed; then the value, or -1 for anything but 1 to 4 hexadecimal
// digits ended by RETURN.
int hex_field_step(tools_machine& m, hex_field_state& s);
// Reads the leading hexadecimal digits; bits above 30 fall away, so no run of digits overflows.
int parse_hex(const char* text);
bool is_hex_digit(char c);

} // namespace vexo
