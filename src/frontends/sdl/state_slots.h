#pragma once
// The program's state files: the machine together with what the window's input still has to
// give it (the rest of the key script, keys held back behind a lock key), saved at the end of a
// run (state_save), read at its start (state_load), and saved and loaded at the window through
// the quick keys and the pop-up's four slots.
#include <string>
#include <vector>

#include "machine/state.h"

namespace vexo {

struct machine;

// The host's part of a state file ("HOST"): the input's script and keys.
std::vector<state_part> host_state_parts();
// Empty on success, else the line for the user; on failure neither the machine nor the input
// has changed.
std::string program_state_save(const machine& m, const std::string& path);
std::string program_state_load(machine& m, const std::string& path);

// The fields of the input the host's part names, saved or passed over: for the test that holds
// the list to the input's struct.
int input_state_field_count();

inline constexpr int state_slot_count = 4;
// Slot n (1 to 4): NAME.staten beside the RAM image NAME.hex (its extension replaced), or
// vexo.staten in the configuration file's directory when there is no RAM image.
std::string state_slot_path(int slot);
// Saves or loads the slot at the window, with a notice on the LCD of what was done.
void state_slot_save(machine& m, int slot);
void state_slot_load(machine& m, int slot);

} // namespace vexo
