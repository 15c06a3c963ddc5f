// Putting the emulated machine into its power-on state, and starting programs.
#include "app/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/images.h"
#include "app/input_file.h"
#include "app/model.h"
#include "cpu/z80.h"
#include "hw/ports.h"
#include "iocs/console.h"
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

void power_on_ports_through(machine& m, int (*out)(machine&, uint8_t, uint8_t)) {
    auto write = [&m, out](uint8_t port, uint8_t value) { out(m, port, value); };
    for (const port_write& w : every_model_writes) write(w.port, w.value);
    m.cpu.im = 1;
    uint8_t& top_page = console_top_page(m);
    top_page = 0;
    switch (m.config.model->index) {
    case model_e200: write(0x58, 0xC0); break;
    case model_g815: write(0x50, 0xC0); break;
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

void prepare_program_start(machine& m, uint16_t address) {
    m.cpu.set_af(0x0044);
    m.cpu.set_bc(0x0000);
    m.cpu.set_de(0x0000);
    m.cpu.set_hl(0x0100);
    m.cpu.IX = 0x7C05;
    m.cpu.IY = 0x7C03;
    m.cpu.SP = 0x7FF6;
    m.cpu.PC = address;
}

int load_program(machine& m, uint16_t* out_start, const char* path, std::string* why) {
    if (path == nullptr || *path == '\0') return 0;
    auto refuse = [&](const std::string& fault) {
        if (why) *why = std::string(path) + ": " + fault;
        return -1;
    };
    // Program paths hold at most 259 characters: a longer one is refused rather than cut.
    if (std::strlen(path) > program_path_limit)
        return refuse("the path is longer than " + std::to_string(program_path_limit) + " characters");
    uint16_t lowest = 0;
    hex_error error;
    const int span = hex_read(path, m.memory.data(), &lowest, 0x8000, &error);
    // Not a damaged Intel HEX file but none at all: most likely an assembler's binary output.
    if (error.line == 1 && error.fault == "does not start with ':'")
        return refuse("not Intel HEX: assemble with pasmo --hex, or give binary_at=ADDRESS");
    if (!error.fault.empty()) return refuse(error.text());
    if (span <= 0) {
        // Measured again to tell a file of only the end record from one whose data all lies
        // in the ROM windows.
        const bool above_ram = hex_read(path, nullptr, nullptr, 0x10000) > 0;
        return refuse(above_ram ? "holds no data below address 8000" : "holds no data");
    }
    if (out_start) *out_start = lowest;
    return span;
}

int load_binary_program(machine& m, uint16_t address, const char* path, std::string* why, bool* cut) {
    if (path == nullptr || *path == '\0') return 0;
    auto refuse = [&](const std::string& fault) {
        if (why) *why = std::string(path) + ": " + fault;
        return -1;
    };
    if (std::strlen(path) > program_path_limit)
        return refuse("the path is longer than " + std::to_string(program_path_limit) + " characters");
    // One byte more than RAM holds from the address on tells a file that does not fit.
    const unsigned room = 0x8000u - address;
    std::vector<uint8_t> bytes(room + 1);
    std::string problem;
    const input_stream file = open_input_stream(path, &problem);
    if (!file) return refuse(problem);
    const auto got = static_cast<unsigned>(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    if (std::ferror(file.get())) return refuse("cannot read it");
    if (got == 0) return refuse("holds no data");
    const unsigned kept = std::min(got, room);
    std::copy_n(bytes.begin(), kept, m.memory.begin() + address);
    if (cut) *cut = got > room;
    return static_cast<int>(kept);
}

} // namespace vexo
