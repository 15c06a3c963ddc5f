#pragma once
// The sections of the program's machine under short names, for tests that drive the whole
// program (its start-up, its main loop, its host input) and look at what it did.
#include <array>
#include <cstdint>

#include "app/machine.h"

namespace vexo {

inline std::array<uint8_t, z80_memory_size>& z80_memory = program_machine.memory;
inline z80_state& cpu_state = program_machine.cpu;
inline port_state& ports = program_machine.ports;
inline lcd_state& lcd = program_machine.lcd;
inline sio_state& sio = program_machine.sio;
inline rom_state& rom = program_machine.rom;
inline console_state& console = program_machine.console;
inline uint32_t& iocs_seed = program_machine.iocs_seed;
inline tool_input_state& tool_input = program_machine.tool_input;
inline menu_saved_state& menu_saved = program_machine.menu_saved;
inline boot_state& boot = program_machine.boot;

} // namespace vexo
