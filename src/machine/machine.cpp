// Putting the emulated machine into its power-on state, and starting programs.
#include "machine/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/images.h"
#include "base/model.h"
#include "base/input_file.h"
#include "cpu/z80.h"
#include "hw/ports.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "iocs/services.h"

namespace vexo {

namespace {

struct port_write {
    uint8_t port;
    uint8_t value;
};

// Keyboard strobes, interrupt requests cleared and mask 0x0F, 11-pin lines low, power on.
constexpr port_write every_model_writes[] = {
    {0x11, 0x00}, {0x12, 0x00}, {0x14, 0x00}, {0x15, 0x01}, {0x16, 0xFF},
    {0x17, 0x0F}, {0x18, 0x00}, {0x19, 0x00}, {0x1B, 0x00}, {0x1C, 0x01},
};

// The PC-G850's LCD controller set-up after its start page and contrast; 0x25 unblanks it.
constexpr port_write g850_lcd_writes[] = {
    {0x40, 0xA0}, {0x40, 0xA4}, {0x40, 0xA6}, {0x40, 0xA9}, {0x40, 0xAF}, {0x40, 0xC0}, {0x40, 0x25},
};

// The PC-G850's 11-pin mode and PIO, latches, clock and the rest of its own ports.
constexpr port_write g850_port_writes[] = {
    {0x60, 0x00}, {0x61, 0xFF}, {0x62, 0x00}, {0x64, 0x00}, {0x65, 0x01}, {0x66, 0x01},
    {0x67, 0x00}, {0x6B, 0x04}, {0x6C, 0x00}, {0x6D, 0x00}, {0x6E, 0x04},
};

// The contrast the PC-G850 keeps in its RAM; anything outside 7..31 is taken for lost.
constexpr uint16_t g850_contrast_address = 0x779C;

} // namespace

void machine_init(machine& m) {
    m.cpu.mem = m.memory.data();
    m.cpu.bus.context = static_cast<hw_machine*>(&m);
    m.cpu.bus.port_in = bus_port_in;
    m.cpu.bus.port_out = bus_port_out;
    m.cpu.bus.iocs_dispatch = bus_iocs_dispatch;
}

void machine_init(machine& m, const machine_config& desc) {
    m.config = desc;
    machine_init(m);
    m.cpu.trace_on = desc.debug;
    m.cpu.iocs_on = desc.emulate_iocs;
    m.cpu.trace_clock_hz = desc.clock_hz; // the trace prints times from the clock in effect
    m.lcd.lcd_contrast = static_cast<uint8_t>(desc.model->lcd_contrast_start);
    // Only the fading shading reads how long each dot was lit.
    m.lcd.lit.recording = desc.lcd_scales != 2;
}

void machine_reset(machine& m) {
    m.cpu.r_register_seed = run_seed_for_reset(m);
    z80_reset(&m.cpu);
    m.service_wait = {}; // a service the CPU was waiting in is gone with its call
    std::copy(m.boot.base_image.begin(), m.boot.base_image.end(), m.memory.begin());
    m.ports.key_matrix = {};
    m.boot.reset_request = false;
    m.ports.shift_key = 0;
    m.ports.on_key = 0;
}

void power_on_ports_through(machine& m, int (*out)(hw_machine&, uint8_t, uint8_t)) {
    auto write = [&m, out](uint8_t port, uint8_t value) { out(m, port, value); };
    for (const port_write& w : every_model_writes) write(w.port, w.value);
    m.cpu.im = 1;
    uint8_t& top_page = console_top_page(m);
    top_page = 0;
    switch (m.config.model->index) {
    case model_e200:
    case model_g815: write(m.config.model->lcd_page_port, 0xC0); break;
    default: {
        uint8_t& contrast = m.memory[g850_contrast_address];
        if (contrast < 7 || contrast > 31) contrast = 15;
        write(0x40, 0x24);
        write(0x40, static_cast<uint8_t>(0x40 + top_page));
        write(0x40, static_cast<uint8_t>(0x80 + contrast));
        for (const port_write& w : g850_lcd_writes) write(w.port, w.value);
        for (const port_write& w : g850_port_writes) write(w.port, w.value);
        break;
    }
    }
}

void power_on_ports(machine& m) { power_on_ports_through(m, port_out); }

void cold_start_caps(machine& m) {
    if (!m.config.rom_present) m.memory[caps_flags_address] |= caps_lock_bit;
}

} // namespace vexo
