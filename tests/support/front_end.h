#pragma once
// The program's front-end between tests: what it keeps from one call to the next (settings, run
// options, configuration, host input, pacing, window, renderers, caption, the RAM image session)
// back at start-up, and the program's own machine afresh for the tests that drive the whole
// program.
namespace vexo {

// Everything the front-end keeps back at its start-up values (frames paced on the host's clock),
// with no window message waiting, no RAM image held and SDL's event queue empty.
void reset_front_end();

// The program's machine replaced by a fresh one, bound to itself; its bus is the idle one.
void reset_program_machine();

} // namespace vexo
