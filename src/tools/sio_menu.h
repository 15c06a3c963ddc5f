#pragma once
// The SIO screen: the serial input and output files and the direction of the stream.

namespace vexo {

struct sio_state;

// The next mode of the Switch key: STOP, IN, OUT, STOP, skipping a direction without a file.
int sio_next_mode(const sio_state& sio, int mode);

} // namespace vexo
