#pragma once
// The machine language monitor that runs when no ROM is configured.
#include <cstdint>

namespace vexo {

struct machine;

// One past the last byte of the reserved machine-language area (which starts at 0100), kept
// as a word in emulated RAM; 0 when nothing is reserved.
inline constexpr uint16_t user_area_top_address = 0x7FFE;

// Returns when OFF ends the command line.
void monitor(machine& m);
// Runs one command line as typed at the prompt.
void monitor_command(machine& m, const char* line);

void dump_view(machine& m, uint16_t addr);
void edit_view(machine& m, uint16_t addr);
void unassemble_view(machine& m, uint16_t addr);
void dump_page(machine& m, uint16_t addr);

// The leading hexadecimal digits of text: their value (bits above 30 fall away), or -1 when
// there are none and the text ends or a "," follows; nullptr for anything else.
const char* parse_hex_token(const char* text, int* value);
bool parse_hex_arg(const char* line, int skip, int* value);
bool parse_hex_pair(const char* line, int skip, int* first, int* second);

} // namespace vexo
