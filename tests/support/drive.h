#pragma once
// Tests drive the machine's tool screens and waiting services the way its frame does: one
// host poll a frame (the scripted keys first), the keys into the machine, then one step of
// what is open, a message box and the system menu over the rest. Each driver runs frames until
// its screen closes and answers as a call that waited for it would; a driver that runs out of
// frames fails the test instead of hanging it.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "cpu/z80.h"

namespace vexo {

struct machine;

namespace drive {

// Frames before a driver gives up.
inline constexpr long frame_limit = 2'000'000;

// One host poll applied to the machine; the interrupt causes of the keys it pressed.
int poll_input(machine& m);
// Runs frames until step returns true; false when the frame limit was reached first.
bool frames_until(machine& m, const std::function<bool()>& step);
// Runs frames while a message box or the system menu is open.
void open_tools(machine& m);

uint8_t tool_get_key(machine& m);
void wait_key_release(machine& m);
uint8_t line_edit(machine& m, char* text, std::size_t capacity);
uint8_t line_edit(machine& m, char* text);
uint8_t line_input(machine& m, char* text);
int hex_field_input(machine& m, uint8_t col, uint8_t row, const char* label);
bool choose_file(machine& m, char* path);
uint8_t browse_dir(machine& m, char* text);
uint8_t pick_name(machine& m, const char** chosen, const char* list);
int system_menu(machine& m);
int file_menu(machine& m);
int sio_menu(machine& m);
// The monitor until OFF at its prompt, programs started by G run by the machine's frame.
void monitor(machine& m);
uint8_t key_wait(machine& m);
void hex_prompt(machine& m, uint8_t* value, int size, uint8_t col, uint8_t row);
// The frames of the service that waits on the machine, until it is done: its cost.
int finish_wait(machine& m, z80_state* cpu);
// iocs_dispatch, with the frames of a service that waits run until it is done: its cost.
int dispatch(machine& m, z80_state* cpu, uint16_t target);
// z80_run on the machine's CPU, through the waits of the services it calls, until the slice
// ends otherwise: z80_run's result.
z80_result run_slice(machine& m);
// The queued message boxes until the last has closed.
void messages(machine& m);

} // namespace drive
} // namespace vexo
