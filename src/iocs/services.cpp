// The native key, character and prompt services. The registers a ROM routine leaves undefined are
// drawn from the generator in a fixed order per service, so that a run repeats exactly.
#include "iocs/services.h"

#include <array>

#include "base/hex_digit.h"
#include "iocs/iocs_machine.h"
#include "base/model.h"
#include "base/keys.h"
#include "hw/ports.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "iocs/key_chars.h"
#include "iocs/random.h"
#include "iocs/vram.h"

namespace vexo {

namespace {

// What each dot column of BFD0 and BD00 costs, and each character of BFEE and BFF1.
constexpr int dot_byte_cost = 170;
constexpr int character_cost = 1800;

// E is the column, D the row. Rows below the visible ones that scrolling brings up are allowed.
bool outside_text(const iocs_machine& m, const z80_state* cpu) {
    return cpu->E >= m.config.model->iocs_columns || cpu->D >= m.config.model->vram_rows;
}

// BFD0 and BD00 move B bytes between (HL) onwards and the LCD memory from column E of row D on:
// a long copy runs on into the row's status byte and the next row, as in the machine.
int dot_copy_start(const iocs_machine& m, const z80_state* cpu) {
    return console_vram_row(m, cpu->D) * m.config.model->vram_stride + cpu->E * m.config.model->cell_width;
}

// Both leave the same registers: A the first byte moved, E advanced by the count (8-bit), HL at
// the last byte in memory.
int dot_copy_done(iocs_machine& m, z80_state* cpu, uint8_t first) {
    const int count = cpu->B;
    cpu->A = first;
    cpu->E = static_cast<uint8_t>(cpu->E + count);
    cpu->set_hl(static_cast<uint16_t>(cpu->hl() + count - 1));
    cpu->B = 0;
    cpu->F = iocs_random8(m);
    return dot_byte_cost * count + 100;
}

void fill_alternate_pairs(iocs_machine& m, z80_state* cpu) {
    cpu->BC_alt = iocs_random16(m);
    cpu->DE_alt = iocs_random16(m);
    cpu->HL_alt = iocs_random16(m);
}

// Carry reports the key; the other flag bits are undefined.
void set_key_flags(iocs_machine& m, z80_state* cpu) {
    cpu->F |= 0x01;
    cpu->F |= static_cast<uint8_t>(iocs_random8(m) & 0xFE);
}

int put_char(iocs_machine& m, z80_state* cpu, uint8_t code) {
    if (outside_text(m, cpu)) return iocs_out_of_range_cost;
    console_put_glyph(m, cpu->E, cpu->D, code);
    cpu->set_af(iocs_random16(m));
    cpu->B = 0;
    cpu->C = iocs_random8(m);
    cpu->set_hl(iocs_random16(m));
    return 1800;
}

// Prompt cells may lie past the row's end when a caller places the field there; they are skipped.
void put_field_glyph(iocs_machine& m, int col, uint8_t row, uint8_t code) {
    if (col < m.config.model->text_columns) console_put_glyph(m, static_cast<uint8_t>(col), row, code);
}

} // namespace

namespace {

// The service's call ends the CPU's slice; the frames that follow step the wait.
int begin_wait(iocs_machine& m, service_kind kind) {
    m.service_wait.kind = kind;
    ++m.ports.key_reads;
    key_wait_begin(m, m.service_wait.key);
    return z80_service_waits;
}

int key_done(iocs_machine& m, z80_state* cpu, uint8_t key) {
    cpu->A = key;
    set_key_flags(m, cpu);
    fill_alternate_pairs(m, cpu);
    return 100000;
}

int char_done(iocs_machine& m, z80_state* cpu, uint8_t key) {
    cpu->A = key_char_table[key];
    set_key_flags(m, cpu);
    cpu->B = 0;
    cpu->C = iocs_random8(m);
    cpu->set_hl(iocs_random16(m));
    fill_alternate_pairs(m, cpu);
    return 100000;
}

int prompt_a_done(iocs_machine& m, z80_state* cpu) {
    cpu->A = m.service_wait.prompt.value[0];
    console_clear(m);
    fill_alternate_pairs(m, cpu);
    return 100000;
}

int prompt_hl_done(iocs_machine& m, z80_state* cpu) {
    console_clear(m);
    cpu->L = m.service_wait.prompt.value[0];
    cpu->H = m.service_wait.prompt.value[1];
    cpu->set_af(0);
    fill_alternate_pairs(m, cpu);
    return 100000;
}

} // namespace

int iocs_wait_key(iocs_machine& m, z80_state*) { return begin_wait(m, service_kind::key); }

int iocs_wait_char(iocs_machine& m, z80_state*) { return begin_wait(m, service_kind::character); }

int service_wait_step(iocs_machine& m, z80_state* cpu) {
    service_wait_state& s = m.service_wait;
    using kind = service_kind;
    int cost = -1;
    if (s.kind != kind::none) ++m.ports.key_reads; // each frame of a wait scans the keyboard once
    switch (s.kind) {
    case kind::none: return -1;
    case kind::key:
    case kind::character:
    case kind::registers: {
        const uint8_t key = key_wait_step(m, s.key);
        if (key == 0) return -1;
        cost = s.kind == kind::key         ? key_done(m, cpu, key)
               : s.kind == kind::character ? char_done(m, cpu, key)
                                           : 1000;
        break;
    }
    case kind::prompt_a:
    case kind::prompt_hl:
        if (!hex_prompt_step(m, s.prompt)) return -1;
        cost = s.kind == kind::prompt_a ? prompt_a_done(m, cpu) : prompt_hl_done(m, cpu);
        break;
    case kind::serial:
        cost = serial_wait_step(m, cpu);
        if (cost < 0) return -1;
        break;
    }
    s.kind = kind::none;
    return cost;
}

int iocs_scan_key(iocs_machine& m, z80_state* cpu) {
    ++m.ports.key_reads;
    cpu->A = key_scan(m);
    if (cpu->A != 0) {
        cpu->F |= 0x01;
        cpu->B = iocs_random8(m);
    } else {
        cpu->F &= 0xFE;
    }
    cpu->F |= static_cast<uint8_t>(iocs_random8(m) & 0xFE);
    fill_alternate_pairs(m, cpu);
    return m.config.model->key_scan_cost;
}

int iocs_key_to_char(iocs_machine& m, z80_state* cpu) {
    if (m.memory[key_mode_flags_address] & 0x08) {
        cpu->B = cpu->A;
        cpu->F = 0x10;
        return 500;
    }
    const bool caps = (m.memory[caps_flags_address] & caps_lock_bit) != 0;
    if (caps && cpu->A < 0x49)
        cpu->A = key_char_table[cpu->A];
    else
        cpu->A = cpu->A < key_char_lower_size ? key_char_lower[cpu->A] : 0; // no character past the table
    cpu->F = 0x44;
    return 500;
}

int iocs_put_char(iocs_machine& m, z80_state* cpu) { return put_char(m, cpu, cpu->A); }

int iocs_put_char_or_space(iocs_machine& m, z80_state* cpu) {
    return put_char(m, cpu, cpu->A <= 0x20 ? 0x20 : cpu->A);
}

int iocs_move_rows_down(iocs_machine& m, z80_state* cpu) {
    if (outside_text(m, cpu)) return iocs_out_of_range_cost;
    // E, bounded as a column, names the row the text moves down from and shortens the moved part;
    // D, bounded as a row, is the column where the moved part starts. Rows count in 8 bits, so an E
    // past the last row runs the count round through 0 and 255 back to it.
    const uint8_t from_row = cpu->E;
    const int start = cpu->D * m.config.model->cell_width;
    const int length = lcd_width_of(*m.config.model) - from_row * m.config.model->cell_width;
    for (auto i = static_cast<uint8_t>(m.config.model->vram_rows - 1); i != from_row; --i) {
        const int to = console_vram_row(m, i) * m.config.model->vram_stride + start;
        const int from =
            console_vram_row(m, static_cast<uint8_t>(i - 1)) * m.config.model->vram_stride + start;
        vram_move(m, to, from, length);
    }
    console_clear_row(m, from_row);
    cpu->set_af(iocs_random16(m));
    cpu->set_bc(0);
    cpu->set_de(iocs_random16(m));
    cpu->set_hl(iocs_random16(m));
    return 5000;
}

int iocs_put_dots(iocs_machine& m, z80_state* cpu) {
    if (outside_text(m, cpu) || cpu->B == 0) return iocs_out_of_range_cost;
    const uint16_t source = cpu->hl();
    const int at = dot_copy_start(m, cpu);
    // Each byte is drawn when the routine comes to it, 170 T-states after the one before.
    for (int k = 0; k < cpu->B; ++k) {
        vram_routine_at(m, dot_byte_cost * k);
        vram_store(m, at + k, m.memory[static_cast<uint16_t>(source + k)]);
    }
    return dot_copy_done(m, cpu, m.memory[source]);
}

int iocs_get_dots(iocs_machine& m, z80_state* cpu) {
    if (outside_text(m, cpu) || cpu->B == 0) return iocs_out_of_range_cost;
    const uint16_t target = cpu->hl();
    const int at = dot_copy_start(m, cpu);
    // The routine stores as the CPU does: bytes aimed at the ROM windows are lost.
    for (int k = 0; k < cpu->B; ++k)
        z80_write8(m.memory.data(), static_cast<uint16_t>(target + k), vram_load(m.lcd, at + k));
    return dot_copy_done(m, cpu, vram_load(m.lcd, at));
}

int iocs_scroll(iocs_machine& m, z80_state* cpu) {
    console_scroll_up(m);
    cpu->set_af(iocs_random16(m));
    cpu->B = 0;
    cpu->set_hl(iocs_random16(m));
    return 5000; // IX is kept: programs keep a pointer there across the scroll
}

int iocs_repeat_char(iocs_machine& m, z80_state* cpu) {
    if (outside_text(m, cpu) || cpu->B == 0) return iocs_out_of_range_cost;
    const int count = cpu->B;
    const uint8_t code = cpu->A;
    uint8_t scrolls = 0;
    console_put_glyph(m, cpu->E, cpu->D, code);
    // Each character is drawn when the routine comes to it, as are the scrolls before them.
    for (int k = 1; k < count; ++k) {
        vram_routine_at(m, int64_t{character_cost} * k);
        if (console_put_next(m, &cpu->E, &cpu->D, code)) ++scrolls;
    }
    cpu->B = 0;
    cpu->C = scrolls; // as BFF1 counts them
    cpu->A = 0;
    cpu->F = iocs_random8(m);
    cpu->set_hl(iocs_random16(m));
    return character_cost * count + 100;
}

int iocs_put_text(iocs_machine& m, z80_state* cpu) {
    if (outside_text(m, cpu) || cpu->B == 0) return iocs_out_of_range_cost;
    const int count = cpu->B;
    uint16_t at = cpu->hl();
    uint8_t scrolls = 0;
    console_put_glyph(m, cpu->E, cpu->D, m.memory[at]);
    for (int k = 1; k < count; ++k) {
        ++at;
        vram_routine_at(m, int64_t{character_cost} * k);
        if (console_put_next(m, &cpu->E, &cpu->D, m.memory[at])) ++scrolls;
    }
    cpu->set_hl(at);
    cpu->B = 0;
    cpu->C = scrolls;
    cpu->set_af(iocs_random16(m));
    return character_cost * count + 100;
}

int iocs_prompt_a(iocs_machine& m, z80_state* cpu) {
    console_clear(m);
    console_print_at(m, 0, 0, "A=");
    hex_prompt_begin(m, m.service_wait.prompt, &cpu->A, 1, 2, 0);
    m.service_wait.kind = service_kind::prompt_a;
    return z80_service_waits;
}

int iocs_prompt_hl(iocs_machine& m, z80_state* cpu) {
    console_clear(m);
    console_print_at(m, 0, 0, "HL=");
    const std::array<uint8_t, 2> value{cpu->L, cpu->H};
    hex_prompt_begin(m, m.service_wait.prompt, value.data(), 2, 3, 0);
    m.service_wait.kind = service_kind::prompt_hl;
    return z80_service_waits;
}

int iocs_power_off(iocs_machine& m, z80_state* cpu) {
    m.ports.power_flag = 0;
    cpu->iff = 0;
    cpu->halted = 1;
    return 0;
}

int iocs_hex_text(iocs_machine& m, z80_state* cpu) {
    constexpr char digits[] = "0123456789ABCDEF";
    const uint16_t at = cpu->hl();
    z80_write8(m.memory.data(), at, static_cast<uint8_t>(digits[cpu->A >> 4]));
    z80_write8(m.memory.data(), static_cast<uint16_t>(at + 1), static_cast<uint8_t>(digits[cpu->A & 0x0F]));
    // Every register but F is kept: programs step HL over the two digits themselves and go on
    // using A.
    cpu->F = iocs_random8(m);
    return 500;
}

void key_wait_begin(const iocs_machine& m, key_wait_state& s) {
    s.releasing = key_scan(m) != 0;
    s.held = m.ports.key_matrix;
    s.on_held = m.ports.on_key;
}

uint8_t key_wait_step(const iocs_machine& m, key_wait_state& s) {
    const uint8_t value = key_scan(m);
    if (s.releasing) {
        // The frame that sees the key let go does not take a new one yet.
        if (value == 0) {
            s.releasing = false;
            return 0;
        }
        // A key seen down beside a held one is held too; a key down while none of the held
        // ones is came after they were let go, between two scans: that one is new.
        bool still_held = (m.ports.on_key & s.on_held) != 0;
        for (std::size_t i = 0; i < s.held.size(); ++i)
            still_held |= (m.ports.key_matrix[i] & s.held[i]) != 0;
        if (still_held) {
            for (std::size_t i = 0; i < s.held.size(); ++i) s.held[i] |= m.ports.key_matrix[i];
            s.on_held |= m.ports.on_key;
            return 0;
        }
        s.releasing = false;
    }
    return value;
}

void hex_prompt_begin(iocs_machine& m, hex_prompt_state& s, const uint8_t* value, int size, uint8_t col,
                      uint8_t row) {
    s = {};
    s.word = size == 2;
    s.value[0] = value[0];
    if (s.word) s.value[1] = value[1];
    s.col = col;
    s.row = row;
    if (s.word)
        console_print_at(m, col, row, "%04X", static_cast<unsigned>(s.value[0] | s.value[1] << 8));
    else
        console_print_at(m, col, row, "%02X", static_cast<unsigned>(s.value[0]));
    s.count = s.word ? 4 : 2;
    key_wait_begin(m, s.key);
}

bool hex_prompt_step(iocs_machine& m, hex_prompt_state& s) {
    const uint8_t k = key_wait_step(m, s.key);
    if (k == 0) return false;
    const int field = s.word ? 4 : 2;
    if (k == key_return) {
        if (s.fresh || s.count == 0) return true;
        unsigned entered = 0;
        for (int i = 0; i < s.count; ++i)
            entered = entered * 16 + static_cast<unsigned>(hex_digit_value(s.digits[i]));
        s.value[0] = static_cast<uint8_t>(entered);
        if (s.word) s.value[1] = static_cast<uint8_t>(entered >> 8);
        return true;
    }
    // The next key is waited for at once: the one just taken must be let go first.
    key_wait_begin(m, s.key);
    // The first key replaces the value shown; cls empties the field again.
    if (k == key_cls || s.fresh) {
        s.fresh = false;
        while (s.count > 0) {
            --s.count;
            put_field_glyph(m, s.col + s.count, s.row, 0x20);
        }
    }
    const uint8_t ch = key_char_table[k];
    if (hex_digit_value(ch) < 0) return false;
    const int pos = s.count == field ? s.count - 1 : s.count; // a full field has its last digit replaced
    s.digits[static_cast<std::size_t>(pos)] = ch;
    put_field_glyph(m, s.col + pos, s.row, ch);
    s.count = pos + 1;
    return false;
}

} // namespace vexo
