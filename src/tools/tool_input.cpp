// Key input with auto-repeat, the one-line editor and the hexadecimal field of the tools.
#include "tools/tool_input.h"

#include <algorithm>
#include <cstring>

#include "tools/tools_machine.h"
#include "base/model.h"
#include "base/keys.h"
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
uint8_t& cursor_col(tools_machine& m) { return m.console.console_col; }
uint8_t& cursor_row(tools_machine& m) { return m.console.console_row; }

void draw_at_cursor(tools_machine& m, uint8_t code) { console_put_glyph(m, cursor_col(m), cursor_row(m), code); }

void advance_cursor(tools_machine& m) {
    if (console_advance(m, &cursor_col(m), &cursor_row(m))) console_scroll_up(m);
}

// Draws the character at the cursor and moves on, scrolling at once when the line wraps.
void echo(tools_machine& m, char ch) {
    draw_at_cursor(m, static_cast<uint8_t>(ch));
    advance_cursor(m);
}

void erase_back(tools_machine& m) {
    console_back(m, &cursor_col(m), &cursor_row(m));
    draw_at_cursor(m, 0x20);
}

} // namespace

void tool_clear(tools_machine& m) {
    // Eight scrolls empty every row and bring the status-symbol bytes back to their places.
    console_locate(m, 0, static_cast<uint8_t>(m.config.model->text_rows - 1));
    console_printf(m, "\n\n\n\n\n\n\n\n");
    console_top_page(m) = 0;
    if (lcd_scrolls_by_line(*m.config.model)) {
        m.lcd.lcd_start_line = 0;
    } else {
        m.lcd.lcd_start_page = 0;
    }
    console_locate(m, 0, 0);
}

bool tool_caps_on(const tools_machine& m) { return (m.memory[caps_flags_address] & caps_lock_bit) != 0; }

void tool_caps_toggle(tools_machine& m) {
    m.memory[caps_flags_address] ^= caps_lock_bit;
    tool_symbols_show(m);
}

void tool_symbols_show(tools_machine& m) {
    if (m.config.rom_present) return;
    lcd_light_symbol(m.lcd, *m.config.model, symbol_caps, tool_caps_on(m));
}

uint8_t key_repeat_poll(tools_machine& m) {
    // Every tool polls once a frame: the symbols are kept right over whatever the screen drew.
    tool_symbols_show(m);
    const int delay = m.config.refresh * 200 / 1000;
    const int rate = m.config.refresh * 100 / 1000;
    const uint8_t previous = m.tool_input.last_key;
    ++m.ports.key_reads; // a text being typed into a tool goes at the pace of these polls
    const uint8_t current = key_scan(m);
    m.tool_input.last_key = current;
    if (current != previous || current == 0 || current == key_several) {
        m.tool_input.repeat_delay_count = delay;
        m.tool_input.repeat_rate_count = rate;
    }
    if (current != previous) return current;
    if (m.tool_input.repeat_delay_count > 0) {
        --m.tool_input.repeat_delay_count;
        return 0;
    }
    // Held past the delay; the count goes on falling so that a long hold never wraps it.
    if (m.tool_input.repeat_delay_count > -1000000) --m.tool_input.repeat_delay_count;
    if (m.tool_input.repeat_rate_count > 0) {
        --m.tool_input.repeat_rate_count;
        return 0;
    }
    m.tool_input.repeat_rate_count = rate;
    return current;
}

uint8_t tool_key_poll(tools_machine& m) {
    const uint8_t key = key_repeat_poll(m);
    if (key == key_several) return 0;
    if ((key & 0x7F) == tool_key::capslock) {
        tool_caps_toggle(m);
        return 0;
    }
    return key;
}

char key_to_ascii(uint8_t key, bool caps, bool shift) {
    const ascii_table& table = shift ? ascii_shift : caps ? ascii_caps : ascii_plain;
    const std::size_t index = key & 0x7F;
    return index < table.size() ? table[index] : '\0';
}

char key_to_host_char(uint8_t key, bool shift) {
    const char plain = key_to_ascii(key, false, false);
    if (plain >= 'a' && plain <= 'z') return shift ? static_cast<char>(plain - 'a' + 'A') : plain;
    return key_to_ascii(key, false, shift);
}

namespace {

// The cursor mark after the text, where the next character goes.
void draw_edit_cursor(tools_machine& m, line_edit_state& s) {
    s.text[s.length] = '\0';
    s.col = cursor_col(m);
    s.row = cursor_row(m);
    console_printf(m, "_");
}

} // namespace

void line_edit_begin(tools_machine& m, line_edit_state& s, std::string_view text) {
    line_edit_begin(m, s, text,
                    static_cast<std::size_t>(m.config.model->text_rows * m.config.model->text_columns) + 1);
}

void line_edit_begin(tools_machine& m, line_edit_state& s, std::string_view text, std::size_t capacity) {
    s = {};
    s.capacity = std::clamp<std::size_t>(capacity, 1, line_edit_capacity);
    s.limit = std::min(
        static_cast<std::size_t>(std::max(m.config.model->text_rows * m.config.model->text_columns, 0)),
        s.capacity - 1);
    const std::size_t until_nul = text.find('\0');
    if (until_nul != std::string_view::npos) text = text.substr(0, until_nul);
    s.length = std::min(text.size(), s.capacity - 1);
    std::copy_n(text.data(), s.length, s.text.data());
    for (std::size_t i = 0; i < s.length; ++i) echo(m, s.text[i]);
    draw_edit_cursor(m, s);
}

uint8_t line_edit_step(tools_machine& m, line_edit_state& s) {
    const uint8_t key = tool_key_poll(m) & 0x7F;
    if (key == 0) return 0;
    console_locate(m, s.col, s.row);
    console_printf(m, " ");
    console_locate(m, s.col, s.row);

    switch (key) {
    case key_return:
        if (console_newline(m, &cursor_col(m), &cursor_row(m))) console_scroll_up(m);
        return key;
    case key_off:
    case key_tab:
    case key_on: return key;
    case key_left:
    case key_backspace:
        if (s.length == 0) return key;
        erase_back(m);
        --s.length;
        break;
    case key_cls:
        for (; s.length > 0; --s.length) erase_back(m);
        break;
    default: {
        if (s.length >= s.limit) break;
        const bool caps = tool_caps_on(m);
        const bool shift = m.ports.shift_key != 0;
        const char ch = s.host_text ? key_to_host_char(key, shift) : key_to_ascii(key, caps, shift);
        if (ch == '\0') break;
        s.text[s.length++] = ch;
        echo(m, ch);
        break;
    }
    }
    draw_edit_cursor(m, s);
    return 0;
}

void hex_field_begin(tools_machine& m, hex_field_state& s, uint8_t col, uint8_t row, const char* label) {
    console_locate(m, col, row);
    console_printf(m, "%*s", m.config.model->text_columns - col, " ");
    console_locate(m, col, row);
    console_printf(m, "%s", label);
    line_edit_begin(m, s.editor, "");
}

int hex_field_step(tools_machine& m, hex_field_state& s) {
    const uint8_t key = line_edit_step(m, s.editor);
    if (key == 0) return hex_field_editing;
    if (key != key_return) return -1;
    const char* text = s.editor.text.data();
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
