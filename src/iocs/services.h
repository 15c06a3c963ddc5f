#pragma once
// The native key, character and prompt services. Each takes its arguments from the registers,
// leaves its results there (the registers the ROM routine leaves undefined come from the
// generator in iocs/random.h) and returns its cost in T-states.
#include <cstdint>

#include "cpu/z80.h"
#include "hw/ports.h"
#include "iocs/serial_services.h"

namespace vexo {

struct iocs_machine;

// RAM locations the services read; programs set them before calling.
inline constexpr uint16_t caps_flags_address = 0x7901; // caps_lock_bit; the tools use it too
inline constexpr uint8_t caps_lock_bit = 0x02;
inline constexpr uint16_t key_mode_flags_address = 0x78F0; // bit 3: raw key values from BE56

// What a character service costs when its arguments are out of range and it does nothing.
inline constexpr int iocs_out_of_range_cost = 100;

int iocs_wait_key(iocs_machine& m, z80_state* cpu);          // BCFD: A = next key value
int iocs_wait_char(iocs_machine& m, z80_state* cpu);         // BCC4, PC-G850: A = character of the next key
int iocs_scan_key(iocs_machine& m, z80_state* cpu);          // BE53: A = key value now, carry when there is one
int iocs_key_to_char(iocs_machine& m, z80_state* cpu);       // BE56: key value in A to its character
int iocs_put_char(iocs_machine& m, z80_state* cpu);          // BE5F: character A at column E, row D
int iocs_put_char_or_space(iocs_machine& m, z80_state* cpu); // BE62: the same, codes up to 0x20 as a space
int iocs_move_rows_down(iocs_machine& m, z80_state* cpu);    // BE65: text rows move down from row E
int iocs_put_dots(iocs_machine& m, z80_state* cpu);          // BFD0: B dot columns from (HL) at column E, row D
int iocs_get_dots(iocs_machine& m, z80_state* cpu);          // BD00, PC-G850: the reverse, B dot columns to (HL)
int iocs_scroll(iocs_machine& m, z80_state* cpu);            // BFEB: scroll up one text row
int iocs_repeat_char(iocs_machine& m, z80_state* cpu);       // BFEE: character A, B times
int iocs_put_text(iocs_machine& m, z80_state* cpu);          // BFF1: B characters from (HL)
int iocs_prompt_a(iocs_machine& m, z80_state* cpu);          // BD09: edit A in hexadecimal
int iocs_prompt_hl(iocs_machine& m, z80_state* cpu);         // BD0F: edit HL in hexadecimal
int iocs_power_off(iocs_machine& m, z80_state* cpu);         // C110
int iocs_hex_text(iocs_machine& m, z80_state* cpu);          // F9BD, PC-G850: A in two hex digits at (HL)

// A key wait of the services: a key still down when it begins must be let go first, then the
// next key pressed is the one. The keys held are kept: a service's cost can keep the CPU from
// scanning for a frame or two, and a key let go and the next pressed in that time are seen as
// the next key, not as the old one still held.
struct key_wait_state {
    bool releasing = false;
    // The keys of the matrix, and ON, seen down while it waits for the release.
    decltype(port_state::key_matrix) held{};
    uint8_t on_held = 0;
};
void key_wait_begin(const iocs_machine& m, key_wait_state& s);
// One frame: 0 while it waits, else the key value.
uint8_t key_wait_step(const iocs_machine& m, key_wait_state& s);

// The hexadecimal prompt of BD09 and BD0F: a byte (size 1) or a little-endian 16-bit value
// (size 2) at (col, row); digits replace the value shown, `cls` empties the field, `return`
// ends. A field left empty keeps the value.
struct hex_prompt_state {
    key_wait_state key;
    std::array<uint8_t, 2> value{};
    bool word = false;
    uint8_t col = 0, row = 0;
    std::array<uint8_t, 4> digits{};
    int count = 0;     // digits in the field; the value shown fills it
    bool fresh = true; // nothing typed yet: the first key replaces the value shown
};
void hex_prompt_begin(iocs_machine& m, hex_prompt_state& s, const uint8_t* value, int size, uint8_t col,
                      uint8_t row);
// One frame; true when RETURN has ended it, with the value in s.value.
bool hex_prompt_step(iocs_machine& m, hex_prompt_state& s);

// A service that waits for keys (or a serial receive for an input file) over several frames:
// the CPU's slice ends at the call (z80_service_waits) and each frame steps the wait until the
// service is done.
enum class service_kind : uint8_t { none, key, character, prompt_a, prompt_hl, registers, serial };
struct service_wait_state {
    service_kind kind = service_kind::none;
    key_wait_state key;
    hex_prompt_state prompt;
    serial_wait_state serial;
};
// One frame of the waiting service: -1 while it waits; then its cost in T-states, with its
// results in the CPU record (the machine's own, which called it).
int service_wait_step(iocs_machine& m, z80_state* cpu);

} // namespace vexo
