// Key input with auto-repeat, the one-line editor and the hexadecimal field of the tools.
#include "tools/tool_input.h"

#include <algorithm>
#include <cstring>

#include "app/machine.h"
#include "app/main_loop.h"
#include "app/model.h"
#include "app/settings.h"
#include "cpu/z80.h"
#include "host/input.h"
#include "host/render.h"
#include "hw/keys.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "iocs/key_chars.h"

namespace vexo {


namespace {

// The tools type what the key services would give each key, as far as their tables go: the
// lower-case codes plain, the capitals with caps lock, and the codes with SHIFT.
constexpr bool ascii_tables_follow_key_chars() {
    for (std::size_t value = 1; value < ascii_table_size; ++value) {
        const auto plain = static_cast<uint8_t>(ascii_plain[value]);
        const auto caps = static_cast<uint8_t>(ascii_caps[value]);
        const auto shifted = static_cast<uint8_t>(ascii_shift[value]);
        if (plain != 0 && (value >= key_char_lower_size || plain != key_char_lower[value])) return false;
        if (caps != (plain >= 'a' && plain <= 'z' ? plain - 0x20 : plain)) return false;
        if (shifted != 0 && shifted != key_char_table[value | 0x80]) return false;
    }
    return true;
}
static_assert(ascii_tables_follow_key_chars());

// The tools draw at the console cursor; these keep the code readable.
uint8_t& cursor_col() { return console.console_col; }
uint8_t& cursor_row() { return console.console_row; }

void draw_at_cursor(uint8_t code) { console_put_glyph(program_machine, cursor_col(), cursor_row(), code); }

void advance_cursor() {
    if (console_advance(&cursor_col(), &cursor_row())) console_scroll_up(program_machine);
}

// Draws the character at the cursor and moves on, scrolling at once when the line wraps.
void echo(char ch) {
    draw_at_cursor(static_cast<uint8_t>(ch));
    advance_cursor();
}

void erase_back() {
    console_back(&cursor_col(), &cursor_row());
    draw_at_cursor(0x20);
}

} // namespace

void tool_clear() {
    // Eight scrolls empty every row and bring the status-symbol bytes back to their places.
    console_locate(program_machine, 0, static_cast<uint8_t>(settings.text_rows - 1));
    console_printf(program_machine, "\n\n\n\n\n\n\n\n");
    console_top_page(program_machine) = 0;
    if (settings.model_index == model_g850) {
        lcd.lcd_start_line = 0;
    } else {
        lcd.lcd_start_page = 0;
    }
    console_locate(program_machine, 0, 0);
}

void wait_key_release() {
    do {
        poll_input(program_machine);
        frame_pace(frame_ms());
    } while (key_scan(program_machine) != 0);
}

uint8_t key_repeat_poll() {
    const int delay = settings.refresh * 200 / 1000;
    const int rate = settings.refresh * 100 / 1000;
    poll_input(program_machine);
    const uint8_t previous = tool_input.last_key;
    const uint8_t current = key_scan(program_machine);
    tool_input.last_key = current;
    if (current != previous || current == 0 || current == key_several) {
        tool_input.repeat_delay_count = delay;
        tool_input.repeat_rate_count = rate;
    }
    if (current != previous) return current;
    if (tool_input.repeat_delay_count > 0) {
        --tool_input.repeat_delay_count;
        return 0;
    }
    // Held past the delay; the count goes on falling so that a long hold never wraps it.
    if (tool_input.repeat_delay_count > -1000000) --tool_input.repeat_delay_count;
    if (tool_input.repeat_rate_count > 0) {
        --tool_input.repeat_rate_count;
        return 0;
    }
    tool_input.repeat_rate_count = rate;
    return current;
}

uint8_t tool_get_key() {
    uint8_t key = key_repeat_poll();
    while (key == 0 || key == key_several) {
        lcd_refresh(program_machine);
        frame_pace(frame_ms());
        key = key_repeat_poll();
    }
    lcd_refresh(program_machine);
    return key;
}

char key_to_ascii(uint8_t key, bool caps, bool shift) {
    const ascii_table& table = shift ? ascii_shift : caps ? ascii_caps : ascii_plain;
    const std::size_t index = key & 0x7F;
    return index < table.size() ? table[index] : '\0';
}

uint8_t line_edit(char* text) {
    return line_edit(text, static_cast<std::size_t>(settings.text_rows * settings.text_columns) + 1);
}

uint8_t line_edit(char* text, std::size_t capacity) {
    if (capacity == 0) return key_off;
    const std::size_t limit = std::min(
        static_cast<std::size_t>(std::max(settings.text_rows * settings.text_columns, 0)), capacity - 1);
    const char* end = static_cast<const char*>(std::memchr(text, '\0', capacity - 1));
    std::size_t length = end ? static_cast<std::size_t>(end - text) : capacity - 1;
    for (std::size_t i = 0; i < length; ++i) echo(text[i]);

    for (;;) {
        text[length] = '\0';
        const uint8_t col = cursor_col();
        const uint8_t row = cursor_row();
        console_printf(program_machine, "_");
        const uint8_t key = tool_get_key() & 0x7F;
        console_locate(program_machine, col, row);
        console_printf(program_machine, " ");
        console_locate(program_machine, col, row);

        switch (key) {
        case key_return:
            if (console_newline(&cursor_col(), &cursor_row())) console_scroll_up(program_machine);
            return key;
        case key_off:
        case key_tab:
        case key_on: return key;
        case tool_key::capslock: z80_memory[caps_flags_address] ^= caps_lock_bit; break;
        case key_left:
        case key_backspace:
            if (length == 0) return key;
            erase_back();
            --length;
            break;
        case key_cls:
            for (; length > 0; --length) erase_back();
            break;
        default: {
            if (length >= limit) break;
            const bool caps = (z80_memory[caps_flags_address] & caps_lock_bit) != 0;
            const char ch = key_to_ascii(key, caps, ports.shift_key != 0);
            if (ch == '\0') break;
            text[length++] = ch;
            echo(ch);
            break;
        }
        }
    }
}

uint8_t line_input(char* text) {
    text[0] = '\0';
    return line_edit(text);
}

int hex_field_input(uint8_t col, uint8_t row, const char* label) {
    console_locate(program_machine, col, row);
    console_printf(program_machine, "%*s", settings.text_columns - col, " ");
    console_locate(program_machine, col, row);
    console_printf(program_machine, "%s", label);
    char text[256];
    if (line_input(text) != key_return) return -1;
    const std::size_t length = std::strlen(text);
    if (length == 0 || length > 4) return -1;
    if (!std::all_of(text, text + length, is_hex_digit)) return -1;
    return parse_hex(text);
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int parse_hex(const char* text) {
    uint32_t value = 0;
    for (; is_hex_digit(*text); ++text) {
        const char c = *text;
        const uint32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = (value << 4 | digit) & 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

} // namespace vexo
