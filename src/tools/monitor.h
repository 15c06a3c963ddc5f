#pragma once
// The machine language monitor that runs when no ROM is configured.
#include <cstdint>

#include "tools/tool_input.h"

namespace vexo {

struct tools_machine;

// One past the last byte of the reserved machine-language area (which starts at 0100), kept
// as a word in emulated RAM; 0 when nothing is reserved.
inline constexpr uint16_t user_area_top_address = 0x7FFE;

// What the monitor is doing between frames.
struct monitor_state {
    enum class screen : uint8_t {
        closed,
        command_line, // the "*" prompt and its line editor
        dump,         // D: a page of bytes, DOWN and UP move through memory
        edit,         // E: the same with a blinking cursor on the nibble being typed
        unassemble,   // U: a screenful of instructions
        program,      // G: the program runs until its final RET
    } screen = screen::closed;
    line_edit_state editor;
    uint16_t addr = 0;       // the views' address
    uint16_t second = 0;     // unassemble: the address of the second instruction shown
    int nibble = 0;          // edit: the nibble of the cursor on the two lines shown, 0..31
    int blink = 0;           // edit: frames into the cursor's blink period
    uint8_t pending_key = 0; // edit: the key taken in the last frame, acted on in this one
};

// Opens the monitor: its title and the prompt.
void monitor_open(tools_machine& m);
// One frame of the monitor; false once OFF at the prompt has closed it. While a program started
// by G runs, the monitor waits: the frame runs the CPU instead, and monitor_program_ended brings
// the prompt back when the program has ended.
bool monitor_step(tools_machine& m);
bool monitor_running_program(const tools_machine& m);
void monitor_program_ended(tools_machine& m);
// Runs one command line as typed at the prompt; a view it opens takes the next frames.
void monitor_command(tools_machine& m, const char* line);
// The registers a program started by G, or from the command line, begins with.
void prepare_program_start(tools_machine& m, uint16_t address);

void dump_page(tools_machine& m, uint16_t addr);

// The leading hexadecimal digits of text: their value (bits above 30 fall away), or -1 when
// there are none and the text ends or a "," follows; nullptr for anything else.
const char* parse_hex_token(const char* text, int* value);
bool parse_hex_arg(const char* line, int skip, int* value);
bool parse_hex_pair(const char* line, int skip, int* first, int* second);

} // namespace vexo
