#pragma once
// Serial files streamed through the 11-pin lines.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/file_write.h"

namespace vexo {

inline constexpr int sio_buffer_size = 131072;

// The serial routines that programs call, performed natively without a ROM (iocs/
// serial_services.h), stream the same files byte by byte rather than over the lines: where
// they are in the input file and what they have sent.
struct sio_native_state {
    // The input file's bytes and its end-of-file byte, read afresh when a session opens.
    std::vector<uint8_t> input;
    std::size_t read_at = 0;
    bool input_open = false; // false: the next receive opens a session
    // The output session: all of it replaces the output file at the next flush.
    std::vector<uint8_t> output;
    bool output_open = false; // false: the next send opens a new session
    bool output_due = false;  // bytes sent since the last write
    // Bytes of the session an output written in place (a device, a FIFO) has had already.
    std::size_t output_written = 0;
    bool output_failing = false; // the last write failed: its failures are reported once
    bool output_full = false;    // the session reached its limit: said once
};

struct sio_state {
    int sio_mode = 0; // 0 stopped, 1 input file, 2 output file
    std::array<uint8_t, sio_buffer_size> sio_buffer{};
    int sio_length = 0;      // the bytes streamed, an end-of-file byte added to the file's own
    int sio_file_length = 0; // the input file's own bytes, as the caption shows them
    int sio_counter = 0;
    bool sio_receiving = false;
    std::string sio_in_path;
    std::string sio_out_path;
    // The whole bytes of the last reception, waiting for the next flush to reach the output
    // file: a stream of short receptions then costs one write a frame, not one each.
    std::vector<uint8_t> sio_pending;
    bool sio_pending_due = false; // false after a failed write, until another reception ends
    // The steps the output file is written with; the tools write the machine's files with
    // them too.
    const file_write_ops* file_ops = &system_file_write;
    sio_native_state native;
};


int sio_open_input(sio_state& sio, const char* path);
int sio_open_output(sio_state& sio, const char* path);
uint8_t sio_input_step(sio_state& sio, uint8_t lines);
uint8_t sio_output_step(sio_state& sio, uint8_t lines);
// Writes the pending bytes of the last reception over the output file, if a reception has
// ended since the last write, and then the native output session, if bytes were sent to it
// since. Called once a frame and when the run ends. A failed write is reported on stderr; its
// bytes wait for the next reception to end, or the next byte sent, before they are tried
// again. Returns false when a write failed just now.
bool sio_flush(sio_state& sio);

// The native routines' sessions. A new input session holds the input file's bytes, read now,
// with an end-of-file byte appended as the line stream appends it; a file the line stream
// would not take (missing, empty, too long) gives the end-of-file byte alone.
void sio_native_open_input(sio_state& sio);
// A new output session, empty: the file is left alone until a byte is sent in it.
void sio_native_open_output(sio_state& sio);
// One byte into the output session, which opens if need be. Without an output file it is
// dropped; past the session's limit (the size of a line-stream reception) too, said once.
void sio_native_send(sio_state& sio, uint8_t byte);
// The most bytes an output session keeps.
inline constexpr std::size_t sio_native_output_limit = sio_buffer_size;

} // namespace vexo
