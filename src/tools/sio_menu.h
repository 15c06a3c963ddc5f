#pragma once
// The SIO screen: the serial input and output files, the live stream when the front-end opened
// one, and which of them is in force.

namespace vexo {

struct sio_state;

// The next mode of the Switch key: STOP, IN, OUT, PTY, STOP, skipping a direction without a
// file and the stream when there is none.
int sio_next_mode(const sio_state& sio, int mode);

} // namespace vexo
