// I/O port decoding of the three models.
//
// Only the low eight bits of a port number reach the decoder. Every model shares the block
// 0x10-0x1F: the keyboard matrix behind the strobe lines (0x11 low rows, 0x12 high rows, 0x10
// the columns read back, 0x13 the SHIFT key on strobe line 3), the timer flag (0x14), the Xin
// enable (0x15), the interrupt request and mask registers (0x16, 0x17), the 11-pin output
// latch (0x18) and input lines (0x1F, with the ON key on bit 7), the ROM bank register (0x19)
// and the power latch (0x1C). Before that block is looked at, each model claims its own
// ports: the PC-E200 reaches its one LCD controller through two mirrored port groups at
// 0x50-0x5B; the PC-G815 has two controllers at 0x54-0x57 (second, the left 60 columns) and
// 0x58-0x5B (first, the right 13 columns), with 0x50/0x52 broadcasting to both; the PC-G850
// owns all of 0x40-0x6F, its LCD controller on every even (command) and odd (data) port up
// to 0x5F, and the 11-pin mode, PIO, clock, latch and bank registers above it. Whatever no
// one claims reads 0x78 and ignores writes.
#include "hw/ports.h"

#include <algorithm>
#include <cstring>

#include "base/images.h"
#include "hw/hw_machine.h"
#include "base/model.h"
#include "hw/lcd.h"
#include "hw/sio.h"

namespace vexo {


namespace {

constexpr uint8_t unclaimed = 0x78;
constexpr int key_read_cycles = 1100;
constexpr int pin_write_cycles = 18;

// T-states since the last strobe write: the main loop adds every budget to both terms.
int64_t strobe_age(const hw_machine& m) { return int64_t{m.ports.strobe_mark} - m.cpu.cycles_left; }

void strobe_write(hw_machine& m, uint16_t lines) {
    port_state& p = m.ports;
    const int64_t age = strobe_age(m);
    p.strobe_mark = m.cpu.cycles_left;
    const uint16_t held = age > m.config.model->key_hold_cycles ? p.strobe_last : p.strobe_active;
    p.strobe_last = lines;
    p.strobe_active = static_cast<uint16_t>(lines | held);
}

uint8_t key_matrix_read(hw_machine& m) {
    port_state& p = m.ports;
    ++p.key_reads;
    if (strobe_age(m) > m.config.model->key_hold_cycles) p.strobe_active = p.strobe_last;
    uint8_t columns = 0;
    for (std::size_t row = 0; row < p.key_matrix.size(); ++row)
        if (p.strobe_active & (1u << row)) columns |= p.key_matrix[row];
    return columns;
}

uint8_t pin_port_read(hw_machine& m) {
    port_state& p = m.ports;
    if (sio_streams_in(m.sio)) p.pin_inputs = sio_input_step(m.sio, pin_out_lines(p));
    uint8_t value = p.on_key & 0x80;
    if (p.xin_enable) value |= p.pin_inputs & 0x04;
    value |= (p.pin_inputs >> 4) & 0x02; // ACK
    value |= (p.pin_inputs >> 4) & 0x01; // Din
    return value;
}

// Each model's own ports; false when the model does not claim the port.
bool e200_in(hw_machine& m, uint8_t port, uint8_t& value) {
    lcd_state& lcd = m.lcd;
    const machine_model& model = *m.config.model;
    switch (port) {
    case 0x51:
    case 0x59: value = 0; return true;
    case 0x57:
    case 0x5B: value = e200_read(lcd, model); return true;
    default: return false;
    }
}

// The moment of an LCD write, for the record of how long each dot is lit.
int32_t lcd_now(const hw_machine& m) { return lcd_clock(m.lcd, m.cpu.cycles_left); }

bool e200_out(hw_machine& m, uint8_t port, uint8_t value) {
    lcd_state& lcd = m.lcd;
    const machine_model& model = *m.config.model;
    switch (port) {
    case 0x50:
    case 0x58: e200_command(lcd, model, value, lcd_now(m)); return true;
    case 0x56:
    case 0x5A: e200_write(lcd, model, value, lcd_now(m)); return true;
    default: return false;
    }
}

bool g815_in(hw_machine& m, uint8_t port, uint8_t& value) {
    lcd_state& lcd = m.lcd;
    const machine_model& model = *m.config.model;
    switch (port) {
    case 0x50:
    case 0x52:
    case 0x54:
    case 0x56:
    case 0x58:
    case 0x5A: value = unclaimed; return true;
    case 0x51:
    case 0x55:
    case 0x59: value = 0; return true;
    case 0x57: value = g815_read_second(lcd, model); return true;
    case 0x5B: value = g815_read_first(lcd, model); return true;
    default: return false;
    }
}

bool g815_out(hw_machine& m, uint8_t port, uint8_t value) {
    lcd_state& lcd = m.lcd;
    const machine_model& model = *m.config.model;
    switch (port) {
    case 0x50:
        g815_command(lcd, model, 1, value, lcd_now(m));
        g815_command(lcd, model, 0, value, lcd_now(m));
        return true;
    case 0x52:
        g815_write_second(lcd, model, value, lcd_now(m));
        g815_write_first(lcd, model, value, lcd_now(m));
        return true;
    case 0x54: g815_command(lcd, model, 1, value, lcd_now(m)); return true;
    case 0x56: g815_write_second(lcd, model, value, lcd_now(m)); return true;
    case 0x58: g815_command(lcd, model, 0, value, lcd_now(m)); return true;
    case 0x5A: g815_write_first(lcd, model, value, lcd_now(m)); return true;
    default: return false;
    }
}

bool g850_in(hw_machine& m, uint8_t port, uint8_t& value) {
    if (port < 0x40 || port > 0x6F) return false;
    if (port < 0x60) {
        value = (port & 1) ? g850_read(m.lcd) : 0;
        return true;
    }
    const port_state& p = m.ports;
    switch (port) {
    case 0x60: value = p.pin_mode; break;
    case 0x62: value = p.pin_inputs & static_cast<uint8_t>(~p.pio_dir); break;
    case 0x64: value = p.latch_64; break;
    case 0x65: value = p.latch_65; break;
    case 0x66: value = p.latch_66; break;
    case 0x67: value = p.clock_half; break;
    case 0x69: value = m.rom.rom_bank; break;
    case 0x6B: value = p.latch_6b; break;
    case 0x6F: value = 0xFF; break;
    default: value = 0; break; // 0x61, 0x63, 0x68, 0x6A, 0x6C-0x6E
    }
    return true;
}

bool g850_out(hw_machine& m, uint8_t port, uint8_t value) {
    if (port < 0x40 || port > 0x6F) return false;
    if (port < 0x60) {
        if (port & 1)
            g850_write(m.lcd, value, lcd_now(m));
        else
            g850_command(m.lcd, value);
        return true;
    }
    port_state& p = m.ports;
    switch (port) {
    case 0x60: p.pin_mode = value & 3; break;
    case 0x61: p.pio_dir = value; break;
    case 0x62: p.pio_out = value; break;
    case 0x64: p.latch_64 = value & 1; break;
    case 0x65: p.latch_65 = value & 1; break;
    case 0x66: p.latch_66 = value & 1; break;
    case 0x67: p.clock_half = value & 1; break;
    case 0x69:
        if (value != m.rom.rom_bank) {
            m.rom.rom_bank = value;
            bank_show(m, value);
        }
        break;
    case 0x6B: p.latch_6b = value & 0x87; break;
    default: break; // 0x6C and 0x6D accept a value to no effect; the rest ignore it
    }
    return true;
}

int common_in(hw_machine& m, uint8_t port, uint8_t& value) {
    const port_state& p = m.ports;
    switch (port) {
    case 0x10: value = key_matrix_read(m); return key_read_cycles;
    case 0x13: value = (p.strobe_active & 0x08) ? p.shift_key : 0; break;
    case 0x14: value = p.timer_flag; break;
    case 0x15: value = p.xin_enable; break;
    case 0x16: value = p.irq_request; break;
    case 0x17: value = p.irq_mask; break;
    case 0x18: value = p.pin_outputs; break;
    case 0x19: value = static_cast<uint8_t>((m.rom.ex_bank & 7) * 16 + (m.rom.rom_bank & 0x0F)); break;
    case 0x1B: value = p.latch_1b; break;
    case 0x1D: value = 0x08; break;
    case 0x1F: value = pin_port_read(m); break;
    case 0x11:
    case 0x12:
    case 0x1A:
    case 0x1C:
    case 0x1E: value = 0; break;
    default: value = unclaimed; break;
    }
    return 0;
}

int common_out(hw_machine& m, uint8_t port, uint8_t value) {
    port_state& p = m.ports;
    switch (port) {
    case 0x11:
        strobe_write(m, value);
        if (value & 0x10) p.irq_request |= 0x01;
        break;
    case 0x12: strobe_write(m, static_cast<uint16_t>(value << 8)); break;
    case 0x14: p.timer_flag = 0; break;
    case 0x15: p.xin_enable = value & 0x80; break;
    case 0x16: p.irq_request = p.irq_request & static_cast<uint8_t>(~value) & 0x0F; break;
    case 0x17: p.irq_mask = value; break;
    case 0x18:
        p.pin_outputs = value & 0xC3;
        if (sio_streams_out(m.sio)) p.pin_inputs = sio_output_step(m.sio, pin_out_lines(p));
        return pin_write_cycles;
    case 0x19: bank_select(m, value); break;
    case 0x1B: p.latch_1b = value & 0x04; break;
    case 0x1C: p.power_flag = value; break;
    default: break;
    }
    return 0;
}

// The banks that are really in the store: a count larger than the store never reads past it.
int banks_present(const rom_state& rom) {
    const auto stored = static_cast<int>(rom.rom_bank_store.size() / rom_bank_size);
    return std::min(rom.rom_bank_count, stored);
}

void copy_bank(hw_machine& m, int bank, uint16_t window) {
    std::memcpy(&m.memory[window], &m.rom.rom_bank_store[static_cast<std::size_t>(bank) * rom_bank_size],
                rom_bank_size);
}

} // namespace

int port_in(hw_machine& m, uint8_t* destination, uint8_t port) {
    uint8_t value = unclaimed;
    bool claimed = false;
    switch (m.config.model->index) {
    case model_e200: claimed = e200_in(m, port, value); break;
    case model_g815: claimed = g815_in(m, port, value); break;
    case model_g850: claimed = g850_in(m, port, value); break;
    default: break;
    }
    const int extra = claimed ? 0 : common_in(m, port, value);
    *destination = value;
    return extra;
}

int port_out(hw_machine& m, uint8_t port, uint8_t value) {
    bool claimed = false;
    switch (m.config.model->index) {
    case model_e200: claimed = e200_out(m, port, value); break;
    case model_g815: claimed = g815_out(m, port, value); break;
    case model_g850: claimed = g850_out(m, port, value); break;
    default: break;
    }
    return claimed ? 0 : common_out(m, port, value);
}

uint8_t pin_out_lines(const port_state& p) {
    switch (p.pin_mode) {
    case 0: return static_cast<uint8_t>((p.pin_outputs & 0x03) | ((p.pin_outputs >> 4) & 0x08));
    case 1: return p.pio_out & static_cast<uint8_t>(~p.pio_dir);
    default: return 0;
    }
}

void bank_select(hw_machine& m, uint8_t value) {
    rom_state& rom = m.rom;
    if (rom.rom_bank_count <= 0) return;
    const auto bank = static_cast<uint8_t>((value & 0x0F) % rom.rom_bank_count);
    if (bank != rom.rom_bank) {
        rom.rom_bank = bank;
        bank_show(m, bank);
    }
    const auto ex = static_cast<uint8_t>((value >> 4) & 7);
    if (ex != rom.ex_bank) {
        rom.ex_bank = ex;
        if (ex == 0 && banks_present(rom) > 0)
            copy_bank(m, 0, 0x8000);
        else if (ex != 0)
            std::memset(&m.memory[0x8000], 0x2D, rom_bank_size);
    }
}

void bank_show(hw_machine& m, int bank) {
    if (m.rom.rom_bank_count <= 0) return;
    if (bank >= 0 && bank < banks_present(m.rom))
        copy_bank(m, bank, 0xC000);
    else
        std::memset(&m.memory[0xC000], 0xFF, rom_bank_size);
}

} // namespace vexo
