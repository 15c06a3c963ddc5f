// The machine language monitor: a command line on the LCD with dump, edit, unassemble, run,
// Intel HEX load and save, and the reservation of the machine-language area.
#include "tools/monitor.h"

#include <algorithm>
#include <cstring>

#include "base/images.h"
#include "tools/tools_machine.h"
#include "cpu/disasm.h"
#include "cpu/z80.h"
#include "base/keys.h"
#include "hw/sio.h"
#include "iocs/console.h"
#include "tools/tool_input.h"

namespace vexo {

namespace {

constexpr uint16_t default_address = 0x0100;

uint16_t user_area_top(const tools_machine& m) {
    const int low = m.memory[user_area_top_address];
    const int high = m.memory[user_area_top_address + 1];
    return static_cast<uint16_t>(low | high << 8);
}

void set_user_area_top(tools_machine& m, uint16_t value) {
    m.memory[user_area_top_address] = static_cast<uint8_t>(value);
    m.memory[user_area_top_address + 1] = static_cast<uint8_t>(value >> 8);
}

uint8_t byte_at(const tools_machine& m, uint16_t base, int offset) {
    return m.memory[static_cast<uint16_t>(base + offset)];
}

// Bytes outside the font's printable range show as a dot.
int shown_char(uint8_t byte) { return byte >= 0x10 && byte <= 0xF8 ? byte : '.'; }

uint8_t line_sum(const tools_machine& m, uint16_t base) {
    uint8_t sum = 0;
    for (int i = 0; i < 16; ++i) sum = static_cast<uint8_t>(sum + byte_at(m, base, i));
    return sum;
}

// The value of a hexadecimal key of the editor, or -1. Shifted keys never match.
int hex_key_value(uint8_t key) {
    static constexpr uint8_t keys[16] = {
        tool_key::digit_0, tool_key::digit_1, tool_key::digit_2, tool_key::digit_3,
        tool_key::digit_4, tool_key::digit_5, tool_key::digit_6, tool_key::digit_7,
        tool_key::digit_8, tool_key::digit_9, tool_key::a,       tool_key::b,
        tool_key::c,       tool_key::d,       tool_key::e,       tool_key::f};
    for (int value = 0; value < 16; ++value)
        if (keys[value] == key) return value;
    return -1;
}

bool begins_with(const char* line, const char* word) {
    return std::strncmp(line, word, std::strlen(word)) == 0;
}

// The line after its first skip characters; a skip past the end gives the empty rest.
const char* after(const char* line, int skip) {
    const std::size_t length = std::strlen(line);
    return line + (skip < 0 ? 0 : std::min(static_cast<std::size_t>(skip), length));
}

// A command address: the value, or the default when it is 0 or absent.
uint16_t address_or(int value, uint16_t fallback) {
    return value > 0 ? static_cast<uint16_t>(value) : fallback;
}

void read_command(tools_machine& m) {
    uint16_t lowest = 0;
    // On a cable, what the other machine has sent: its HEX text up to the end record.
    const int count = sio_cable_on(m.sio) ? load_program_text(m, &lowest, sio_cable_take_hex(m.sio), "cable")
                                          : load_program(m, &lowest, m.sio.sio_in_path.c_str());
    if (count <= 0) {
        console_printf(m, "READ ERROR\n");
    } else {
        console_printf(m, "INFO:%04X-%04X\n", lowest, lowest + count - 1);
    }
}

void user_command(tools_machine& m, int value) {
    if (value >= 0x0100 && value <= 0x7FFF) set_user_area_top(m, static_cast<uint16_t>(value + 1));
    const uint16_t top = user_area_top(m);
    if (top == 0) {
        console_printf(m, "FREE:NOT RESERVED\n");
    } else {
        console_printf(m, "FREE:%04X-%04X\n", 0x0100, top - 1);
    }
}

} // namespace

const char* parse_hex_token(const char* text, int* value) {
    if (!is_hex_digit(*text)) {
        *value = -1;
        return *text == '\0' || *text == ',' ? text : nullptr;
    }
    *value = parse_hex(text);
    while (is_hex_digit(*text)) ++text;
    return text;
}

bool parse_hex_arg(const char* line, int skip, int* value) {
    return parse_hex_token(after(line, skip), value) != nullptr;
}

bool parse_hex_pair(const char* line, int skip, int* first, int* second) {
    const char* rest = parse_hex_token(after(line, skip), first);
    if (rest == nullptr || *rest != ',') return false;
    return parse_hex_token(rest + 1, second) != nullptr;
}

void dump_page(tools_machine& m, uint16_t addr) {
    const uint16_t a = addr & 0xFFF0;
    console_locate(m, 0, 0);
    const auto b = [&m, a](int i) { return byte_at(m, a, i); };
    const auto ch = [&m, a](int i) { return shown_char(byte_at(m, a, i)); };
    console_printf(m,
                   "%04X : %02X %02X %02X %02X  %c%c%c%c(%02X)   %02X %02X %02X %02X  %c%c%c%c       "
                   "%02X %02X %02X %02X  %c%c%c%c       %02X %02X %02X %02X  %c%c%c%c",
                   a, b(0), b(1), b(2), b(3), ch(0), ch(1), ch(2), ch(3), line_sum(m, a), b(4), b(5), b(6),
                   b(7), ch(4), ch(5), ch(6), ch(7), b(8), b(9), b(10), b(11), ch(8), ch(9), ch(10), ch(11),
                   b(12), b(13), b(14), b(15), ch(12), ch(13), ch(14), ch(15));
    if (m.config.model->text_rows < 6) return;
    if (a >= 0xFFF0) {
        console_printf(m, "------------------------%24s", "");
        return;
    }
    // The checksum covers the whole next line although only half of it is shown.
    const uint16_t next = static_cast<uint16_t>(a + 16);
    console_printf(m, "%04X : %02X %02X %02X %02X  %c%c%c%c(%02X)   %02X %02X %02X %02X  %c%c%c%c", next,
                   b(16), b(17), b(18), b(19), ch(16), ch(17), ch(18), ch(19), line_sum(m, next), b(20),
                   b(21), b(22), b(23), ch(20), ch(21), ch(22), ch(23));
}

namespace {

void prompt(tools_machine& m) {
    m.tools.monitor.screen = monitor_state::screen::command_line;
    console_printf(m, "*");
    line_edit_begin(m, m.tools.monitor.editor, "");
}

// Leaves a view for the prompt, on a cleared screen.
void close_view(tools_machine& m) {
    tool_clear(m);
    prompt(m);
}

bool leaves_view(uint8_t key) { return key == key_off || key == key_cls || key == key_on; }

void open_dump(tools_machine& m, uint16_t addr) {
    m.tools.monitor.screen = monitor_state::screen::dump;
    m.tools.monitor.addr = addr;
    dump_page(m, addr);
}

void dump_step(tools_machine& m) {
    monitor_state& s = m.tools.monitor;
    const uint8_t key = tool_key_poll(m);
    if (key == 0) return;
    if (leaves_view(key)) return close_view(m);
    if (key == key_down) s.addr = static_cast<uint16_t>(s.addr + 16);
    if (key == key_up) s.addr = static_cast<uint16_t>(s.addr - 16);
    dump_page(m, s.addr);
}

// The cursor's nibble moved off the two lines shown: the lines follow it. The editor stays in
// RAM, wrapping from 0000 to 7FF0 and back.
void follow_cursor(monitor_state& s) {
    if (s.nibble < 0) {
        s.nibble += 32;
        s.addr = static_cast<uint16_t>(s.addr - 16);
    } else if (s.nibble >= 32) {
        s.nibble -= 32;
        s.addr = static_cast<uint16_t>(s.addr + 16);
    }
    s.addr &= 0x7FF0;
    s.blink = 0;
}

void edit_draw(tools_machine& m);

void open_edit(tools_machine& m, uint16_t addr) {
    monitor_state& s = m.tools.monitor;
    s.screen = monitor_state::screen::edit;
    s.addr = addr;
    s.nibble = 2 * (addr % 16);
    s.pending_key = 0;
    follow_cursor(s);
    edit_draw(m);
}

// A key the editor took; it acts in the frame after, as the blinking has its frame first.
void edit_key(tools_machine& m, uint8_t key) {
    monitor_state& s = m.tools.monitor;
    const int byte = s.nibble / 2;
    switch (key) {
    case key_down: s.nibble += 8; break;
    case key_up: s.nibble -= 8; break;
    case key_left: s.nibble -= 1; break;
    case key_right: s.nibble += 1; break;
    default: {
        const int digit = hex_key_value(key);
        if (digit < 0) break;
        uint8_t& cell = m.memory[s.addr + byte];
        cell = s.nibble % 2 == 0 ? static_cast<uint8_t>((cell & 0x0F) | digit << 4)
                                 : static_cast<uint8_t>((cell & 0xF0) | digit);
        s.nibble += 1;
        break;
    }
    }
    follow_cursor(s);
}

// The editor's picture at the blink's frame: the cursor shows for the first half of each second.
void edit_draw(tools_machine& m) {
    monitor_state& s = m.tools.monitor;
    const int refresh = m.config.refresh > 0 ? m.config.refresh : 1;
    const int byte = s.nibble / 2;
    if (s.blink == 0) {
        dump_page(m, s.addr);
        console_locate(m, static_cast<uint8_t>(7 + 3 * (byte % 4) + s.nibble % 2),
                       static_cast<uint8_t>(byte / 4));
        console_printf(m, "\x10");
    } else if (s.blink == refresh / 2) {
        dump_page(m, s.addr);
    }
}

// Each frame looks at the keys and then draws the next frame's picture; a key taken acts in the
// frame after.
void edit_step(tools_machine& m) {
    monitor_state& s = m.tools.monitor;
    if (const uint8_t key = s.pending_key; key != 0) {
        s.pending_key = 0;
        if (leaves_view(key)) return close_view(m);
        edit_key(m, key);
        edit_draw(m);
    }
    s.pending_key = tool_key_poll(m);
    if (s.pending_key != 0) return;
    const int refresh = m.config.refresh > 0 ? m.config.refresh : 1;
    s.blink = (s.blink + 1) % refresh;
    edit_draw(m);
}

void unassemble_page(tools_machine& m) {
    monitor_state& s = m.tools.monitor;
    tool_clear(m);
    uint16_t p = s.addr;
    s.second = s.addr;
    for (int row = 0; row < m.config.model->text_rows; ++row) {
        // The instruction's bytes wrap after FFFF; a copy keeps them in one piece.
        uint8_t code[4];
        for (int i = 0; i < 4; ++i) code[i] = byte_at(m, p, i);
        char text[32];
        const int length = static_cast<int>(z80_disassemble(text, code) - code);
        console_locate(m, 0, static_cast<uint8_t>(row));
        console_printf(m, "%04X:%s", p, text);
        p = static_cast<uint16_t>(p + length);
        if (row == 0) s.second = p;
    }
}

void open_unassemble(tools_machine& m, uint16_t addr) {
    m.tools.monitor.screen = monitor_state::screen::unassemble;
    m.tools.monitor.addr = addr;
    unassemble_page(m);
}

void unassemble_step(tools_machine& m) {
    monitor_state& s = m.tools.monitor;
    const uint8_t key = tool_key_poll(m);
    if (key == 0) return;
    if (key == key_cls) return close_view(m);
    if (key == key_down) s.addr = s.second;
    unassemble_page(m);
}

void command_line_step(tools_machine& m) {
    monitor_state& s = m.tools.monitor;
    const uint8_t key = line_edit_step(m, s.editor);
    if (key == 0) return;
    if (key == key_off) {
        s.screen = monitor_state::screen::closed;
        return;
    }
    if (key == key_return) {
        if (s.editor.text[0] != '\0') {
            const line_edit_state typed = s.editor;
            monitor_command(m, typed.text.data());
        }
    } else {
        console_printf(m, "\n");
    }
    // A command that opened a view or started a program comes back to the prompt later.
    if (s.screen == monitor_state::screen::command_line) prompt(m);
}

} // namespace

void monitor_command(tools_machine& m, const char* line) {
    int value = 0;
    int second = 0;
    if (line[0] == 'D' && parse_hex_arg(line, 1, &value))
        return open_dump(m, address_or(value, default_address));
    if (line[0] == 'E' && parse_hex_arg(line, 1, &value))
        return open_edit(m, address_or(value, default_address));
    if (line[0] == 'U' && parse_hex_arg(line, 1, &value))
        return open_unassemble(m, address_or(value, m.cpu.PC));
    if (line[0] == 'G' && parse_hex_arg(line, 1, &value) && value >= 0) {
        // The machine's frame readies its loop for the program when it sees the screen change.
        prepare_program_start(m, static_cast<uint16_t>(value));
        m.tools.monitor.screen = monitor_state::screen::program;
        return;
    }
    if (line[0] == 'R') return read_command(m);
    // The range must be a non-empty part of the address space: anything else would write an
    // empty file over the old one, or read past the end of memory.
    if (line[0] == 'W' && parse_hex_pair(line, 1, &value, &second) && value >= 0 && second > value &&
        second <= 0x10000) {
        if (sio_cable_on(m.sio)) {
            if (!sio_cable_send(m.sio, hex_text(m.memory.data(), value, second - value)))
                console_printf(m, "WRITE ERROR\n");
        } else if (hex_write_file(m.sio.sio_out_path.c_str(), m.memory.data(), value, second - value,
                                  *m.sio.file_ops) == 0) {
            console_printf(m, "WRITE ERROR\n");
        }
        return;
    }
    if (begins_with(line, "USER") && parse_hex_arg(line, 4, &value)) return user_command(m, value);
    console_printf(m, " SYNTAX ERROR\n");
}

void monitor_open(tools_machine& m) {
    tool_clear(m);
    console_printf(m, "MACHINE LANGUAGE MONITOR");
    tool_symbols_show(m);
    prompt(m);
}

bool monitor_step(tools_machine& m) {
    switch (m.tools.monitor.screen) {
    case monitor_state::screen::closed: return false;
    case monitor_state::screen::command_line: command_line_step(m); break;
    case monitor_state::screen::dump: dump_step(m); break;
    case monitor_state::screen::edit: edit_step(m); break;
    case monitor_state::screen::unassemble: unassemble_step(m); break;
    case monitor_state::screen::program: break;
    }
    return m.tools.monitor.screen != monitor_state::screen::closed;
}

bool monitor_running_program(const tools_machine& m) {
    return m.tools.monitor.screen == monitor_state::screen::program;
}

void monitor_program_ended(tools_machine& m) {
    if (monitor_running_program(m)) prompt(m);
}

void prepare_program_start(tools_machine& m, uint16_t address) {
    m.cpu.set_af(0x0044);
    m.cpu.set_bc(0x0000);
    m.cpu.set_de(0x0000);
    m.cpu.set_hl(0x0100);
    m.cpu.IX = 0x7C05;
    m.cpu.IY = 0x7C03;
    m.cpu.SP = 0x7FF6;
    m.cpu.PC = address;
}

} // namespace vexo
