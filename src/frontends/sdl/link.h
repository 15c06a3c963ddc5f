#pragma once
// A second machine beside the program's, its 11-pin port on a cable to the first one's: read from
// the configuration file the link setting names, started with the first, stepped once a frame
// after it, the cable joined after both frames, and its own outputs written when the run ends.
#include <string>
#include <vector>

#include "machine/state.h"

namespace vexo {

struct machine;
struct frame_input; // machine/frame.h

// After the configuration step: the second machine made, its ROM, RAM image, program and start
// taken as its file says, and both ports put on the cable. Anything that keeps it from running
// (a file with errors, one that names a link of its own, a file both machines would write) is
// said on stderr and the program ends with status 2, before anything runs. Nothing happens
// without a link setting.
void link_open(machine& first);
bool link_on();
// The second machine, when there is one.
machine* link_machine();
bool link_first_ended();
// The window shows one machine at a time and the keyboard drives it: switch_machine moves both
// to the other machine. shown is the machine on the LCD now, first or the second.
void link_switch();
machine& link_shown(machine& first);
// " [A]" or " [B]" for the caption while there are two machines; empty with one.
const char* link_caption_mark();
// One frame of the second machine with its own key script, then the cable: what each port sent
// reaches the other's input. first_ended: the first machine's run has ended (in this frame or
// before); it runs no more frames then. keys: the host's key changes, while the second
// machine has the keyboard.
void link_frame(machine& first, bool first_ended, const frame_input* keys);

// The second machine runs on: a run ends when both have ended.
bool link_running();
// What the second machine's run leaves behind: its serial output, state, RAM image, screenshot
// and LCD text. false when one of them could not be written.
bool link_finish();
// A run refused at the first machine's start-up: the second machine's RAM image is let go
// unwritten, as the first one's is.
void link_abandon();
// The end of a process that finish_run did not see: what needs no window.
void link_save_unless_finished();

// The second machine in the first one's state file ("LINK"), and back from it: empty on success,
// else why; the second machine is untouched then.
std::vector<state_part> link_state_parts();
inline constexpr state_tag link_state_tag = {'L', 'I', 'N', 'K'};
std::string link_state_load(const std::string& bytes);

} // namespace vexo
