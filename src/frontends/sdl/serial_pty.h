#pragma once
// The machine's serial port as a pseudo-terminal (the sio_pty and sio_link settings): the
// front-end opens it at start-up, moves the bytes each way once a frame, and closes it (and
// removes the link) when the program ends.
namespace vexo {

struct machine;

// Opens the pseudo-terminal when sio_pty is on, names it on stderr ("sio: /dev/pts/N"), makes
// the sio_link link to it, and makes it the machine's serial port. What cannot be done is said
// on stderr, and on the LCD when there is a window; false when the run must stop there (a run
// without a window: the program then ends with status 2).
bool serial_pty_start(machine& m);
// Once a frame, never waiting: the bytes the machine sent go to the terminal as far as it takes
// them, and the bytes a client wrote come in as far as the machine keeps them.
void serial_pty_poll(machine& m);

} // namespace vexo
