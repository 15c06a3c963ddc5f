#pragma once
// The machine as its hardware sees it: the memory, the CPU, the I/O ports, the LCD controllers,
// the 11-pin interface, the ROM store and what the machine is configured to be. The native
// services, the tools and the whole machine are built on it, each adding its own sections
// (iocs/iocs_machine.h, tools/tools_machine.h, machine/machine.h), so that every folder works on
// the part of the machine it knows and a function of one folder takes the whole machine as well.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/images.h"
#include "base/machine_config.h"
#include "cpu/z80.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "hw/sio.h"

namespace vexo {

struct hw_machine {
    std::array<uint8_t, z80_memory_size> memory{};
    z80_state cpu{};
    port_state ports{};
    lcd_state lcd{};
    sio_state sio{};
    rom_state rom{};
    machine_config config;
};

// The machine whose CPU calls out through its bus: the bus's context is always the machine's
// hardware section (machine_init), and the folders above reach their own sections from it.
inline hw_machine& bus_machine(void* context) { return *static_cast<hw_machine*>(context); }


inline constexpr std::size_t program_path_limit = 259; // characters; longer program paths are refused
// 0 for no path, -1 for a file that cannot be opened, is empty, malformed or cut short (no end
// record), else the span. When it returns -1, why (when given) holds the path and the fault:
// "prog.hex: line 3: ...". Bytes at 8000h and above are not loaded; warning (when given) then
// names their range, else it is emptied.
int load_program(hw_machine& m, uint16_t* out_start, const char* path, std::string* why = nullptr,
                 std::string* warning = nullptr);
// An Intel HEX program held as text (one that came over the serial cable) into RAM, as
// load_program reads a file; name stands for the path in why.
int load_program_text(hw_machine& m, uint16_t* out_start, std::string_view text, const std::string& name,
                      std::string* why = nullptr);
// A program file of raw bytes into RAM from address on, as far as 0x7FFF: the bytes loaded, or
// -1 (why as load_program's) for a file that cannot be read or is empty; cut (when given) tells
// that bytes past 0x7FFF were left out.
int load_binary_program(hw_machine& m, uint16_t address, const char* path, std::string* why = nullptr,
                        bool* cut = nullptr);

} // namespace vexo
