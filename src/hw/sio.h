#pragma once
// Serial files streamed through the 11-pin lines.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_write.h"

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

// A live two-way stream (the pseudo-terminal the front-end opens) in place of the files. The
// front-end owns the descriptor; once a frame it moves bytes from the host into incoming and
// takes the bytes the machine sent out of outgoing. The machine clocks incoming through the
// same line pattern as an input file, one byte at a time as they come, and an empty queue is
// idle lines, never the end of a file.
inline constexpr std::size_t sio_link_keep = 65536; // bytes kept each way

struct sio_link_state {
    std::string name;             // what the host opens (/dev/pts/N); empty: no stream
    std::deque<uint8_t> incoming; // from the host, the first byte being clocked in
    std::deque<uint8_t> outgoing; // sent by the machine, not yet taken by the host
    int in_step = 0;              // the line pattern's step within the first incoming byte, 0 to 13
    int out_step = 0;             // samples of the byte being sent, 0 to 9
    uint8_t out_byte = 0;
    uint64_t received = 0; // bytes the machine has taken from incoming
    uint64_t sent = 0;     // bytes the machine has put into outgoing
    bool dropping = false; // outgoing overflowed: said once, until the host catches up
    bool after_cr = false; // a line read ended at a CR with nothing after it yet: a LF next is its pair
    // The stream is a cable to another machine's port, which the front-end joins each frame: the
    // monitor's R and W and the SIO screen's In go over it too.
    bool cable = false;
};

struct sio_state {
    int sio_mode = 0; // 0 stopped, 1 input file, 2 output file, 3 the live stream both ways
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
    sio_link_state link;
};

inline constexpr int sio_mode_link = 3;
// Whether port 0x1F reads step the input, and port 0x18 writes sample the output.
inline bool sio_streams_in(const sio_state& sio) {
    return sio.sio_mode == 1 || sio.sio_mode == sio_mode_link;
}
inline bool sio_streams_out(const sio_state& sio) {
    return sio.sio_mode == 2 || sio.sio_mode == sio_mode_link;
}
inline bool sio_link_on(const sio_state& sio) { return sio.sio_mode == sio_mode_link; }

// A file too long to stream is refused with its size and the limit (said on the standard error
// when it is opened): "is 200000 bytes; the serial input takes at most 131071". Empty when the
// file fits, and when it cannot be read at all (that is said on its own).
std::string sio_input_size_problem(const char* path);
int sio_open_input(sio_state& sio, const char* path);
// The stream named name becomes the serial port in both directions (sio_mode 3); whatever
// waits for the output file is written first. The files stay named, for the SIO screen.
void sio_attach_link(sio_state& sio, const std::string& name);
// The host's side of the stream: sio_link_room is how many bytes incoming takes now (the host
// reads no more, so that a flood waits in the host's own buffers); sio_link_give adds them;
// sio_link_taken drops the first count bytes of outgoing, those the host accepted.
// The stream as a cable to another machine, its other end named name ("machine B").
void sio_attach_cable(sio_state& sio, const std::string& name);
inline bool sio_cable_on(const sio_state& sio) { return sio.sio_mode == sio_mode_link && sio.link.cable; }
// Bytes sent at once onto the cable (the monitor's W, the SIO screen's In): false, nothing sent,
// when the cable does not keep them all.
bool sio_cable_send(sio_state& sio, std::string_view bytes);
// The Intel HEX text that has come over the cable, up to and including its end record, taken
// from the input; empty, with nothing taken, when no end record has come yet.
std::string sio_cable_take_hex(sio_state& sio);
std::size_t sio_link_room(const sio_state& sio);
void sio_link_give(sio_state& sio, const uint8_t* bytes, std::size_t count);
void sio_link_taken(sio_state& sio, std::size_t count);
// One byte the machine sends on the stream. Past sio_link_keep bytes unread the oldest go,
// said once a run.
void sio_link_send(sio_state& sio, uint8_t byte);
// The first waiting byte, taken whole by the native routines (incoming must not be empty): a
// byte half clocked through the lines is taken too.
uint8_t sio_link_take(sio_state& sio);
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
