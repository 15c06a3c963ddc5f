// Serial files on the 11-pin lines.
//
// The machine's own transfer routines work the lines by polling, so the stream is clocked by
// the program itself: every read of port 0x1F with BUSY raised moves an input file on by one
// step of the line pattern its receiver expects, and every write of port 0x18 with Dout
// raised is one sample of what its sender drives onto Xout. One mode serves both directions.
#include "hw/sio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "base/images.h"
#include "base/input_file.h"

namespace vexo {


namespace {

constexpr uint8_t busy_line = 0x01;
constexpr uint8_t dout_line = 0x02;
constexpr uint8_t xout_line = 0x08;

constexpr uint8_t xin_ack = 0x24;
constexpr uint8_t xin_only = 0x04;
constexpr uint8_t ack_only = 0x20;
constexpr uint8_t end_of_file = 0x1A;

constexpr int input_steps = 14;
constexpr int output_steps = 10;
// Samples beyond the buffer are not stored; the counter stops there as well.
constexpr int output_counter_limit = sio_buffer_size * output_steps;

// 0 for a file that is missing, empty, or too long to stream whole.
int read_input_file(sio_state& sio, const std::string& path) {
    const unsigned read = read_binary(path.c_str(), sio.sio_buffer.data(), sio_buffer_size);
    return read < static_cast<unsigned>(sio_buffer_size) ? static_cast<int>(read) : 0;
}

// One byte as the receiver sees it, 14 polls long: three start steps with Xin and ACK high,
// the eight data bits inverted on Xin (least significant first), the inverted odd-parity bit,
// and two steps with only ACK high. The lines of poll step (0 to 13) of byte.
uint8_t input_lines(uint8_t byte, int step) {
    if (step < 3) return xin_ack;
    if (step < 11) return (byte >> (step - 3)) & 1 ? 0 : xin_only;
    if (step == 11) return (std::popcount(byte) & 1) ? xin_only : 0;
    return ack_only;
}

uint8_t next_input_step(sio_state& sio) {
    const int index = sio.sio_counter / input_steps;
    const int step = sio.sio_counter % input_steps;
    if (index >= sio.sio_length) return 0;
    const uint8_t lines = input_lines(sio.sio_buffer[static_cast<std::size_t>(index)], step);
    ++sio.sio_counter;
    return lines;
}

// Replaces the output file with these bytes (or, where it is written in place, adds them); the
// reason it could not, or nothing.
std::string write_output(const sio_state& sio, const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    return write_file(sio.sio_out_path.c_str(), bytes, *sio.file_ops);
}

void report_write_failure(const sio_state& sio, const std::string& reason) {
    std::fprintf(stderr, "vexo: cannot write the serial output %s: %s\n", sio.sio_out_path.c_str(),
                 reason.c_str());
}

// A device or a FIFO (also through /dev/stdout and the like, which name one of our descriptors)
// is written where it stands and keeps what it had: it must only be given what is new.
bool written_in_place(const std::string& path) {
    if (path.starts_with("/dev/") || path.starts_with("/proc/")) return true;
    struct stat there {};
    return ::stat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode);
}

bool flush_reception(sio_state& sio) {
    if (!sio.sio_pending_due) return true;
    sio.sio_pending_due = false;
    const std::string reason = write_output(sio, sio.sio_pending.data(), sio.sio_pending.size());
    if (reason.empty()) {
        sio.sio_pending.clear();
        return true;
    }
    report_write_failure(sio, reason);
    return false;
}

// The whole session replaces a file each time, so that the file always holds everything sent,
// whether or not the program ever closes. A failure is said once until a write succeeds again,
// since a program that goes on sending would otherwise repeat it every frame.
bool flush_native_output(sio_state& sio) {
    sio_native_state& n = sio.native;
    if (!n.output_due) return true;
    n.output_due = false;
    const std::size_t from = written_in_place(sio.sio_out_path) ? n.output_written : 0;
    const std::string reason = write_output(sio, n.output.data() + from, n.output.size() - from);
    if (reason.empty()) {
        n.output_written = n.output.size();
        n.output_failing = false;
        return true;
    }
    if (!n.output_failing) report_write_failure(sio, reason);
    n.output_failing = true;
    return false;
}

// Whatever waits for the output file is written before another file takes its place.
void settle_output(sio_state& sio) {
    sio_flush(sio);
    sio.sio_pending.clear();
    sio.sio_pending_due = false;
}

// The stream's input: the first waiting byte goes through the same fourteen polls as a byte of
// a file, and leaves the queue with its last. With nothing waiting the lines stay idle (ACK
// low), and the receiver goes on polling; with a byte half sent, BUSY and Dout low start it
// again from its first step, as they rewind a file. ACK answers a sender meanwhile.
uint8_t link_input_step(sio_state& sio, uint8_t lines) {
    sio_link_state& link = sio.link;
    const uint8_t answer = sio.sio_receiving ? ack_only : 0;
    if (!(lines & busy_line)) {
        if (!(lines & dout_line)) link.in_step = 0;
        return answer;
    }
    if (link.incoming.empty()) return answer;
    const uint8_t value = input_lines(link.incoming.front(), link.in_step);
    if (++link.in_step == input_steps) {
        link.in_step = 0;
        link.incoming.pop_front();
        ++link.received;
    }
    return value;
}

// The stream's output: the samples of a reception as for a file, each byte going to the host
// as its stop sample is taken, however long the reception goes on.
uint8_t link_output_step(sio_state& sio, uint8_t lines) {
    sio_link_state& link = sio.link;
    if (!sio.sio_receiving) {
        if (!(lines & dout_line)) return 0;
        sio.sio_receiving = true;
        link.out_step = 0;
        link.out_byte = 0;
        return ack_only;
    }
    if (!(lines & dout_line)) {
        sio.sio_receiving = false; // a byte not sampled whole is dropped, as for a file
        return 0;
    }
    if (link.out_step >= 1 && link.out_step <= 8 && !(lines & xout_line))
        link.out_byte |= static_cast<uint8_t>(1u << (link.out_step - 1));
    if (++link.out_step == output_steps) {
        sio_link_send(sio, link.out_byte);
        link.out_step = 0;
        link.out_byte = 0;
    }
    return ack_only;
}

} // namespace

void sio_attach_link(sio_state& sio, const std::string& name) {
    settle_output(sio);
    sio.link = sio_link_state{};
    sio.link.name = name;
    sio.sio_mode = sio_mode_link;
    sio.sio_receiving = false;
    sio.sio_counter = 0;
}

void sio_attach_cable(sio_state& sio, const std::string& name) {
    sio_attach_link(sio, name);
    sio.link.cable = true;
}

bool sio_cable_send(sio_state& sio, std::string_view bytes) {
    if (sio.link.outgoing.size() + bytes.size() > sio_link_keep) return false;
    sio.link.outgoing.insert(sio.link.outgoing.end(), bytes.begin(), bytes.end());
    sio.link.sent += bytes.size();
    return true;
}

std::string sio_cable_take_hex(sio_state& sio) {
    std::deque<uint8_t>& in = sio.link.incoming;
    const std::string text(in.begin(), in.end());
    // The end record, as every Intel HEX writer puts it, and the line end after it.
    std::size_t end = text.find(":00000001FF");
    if (end == std::string::npos) end = text.find(":00000001ff");
    if (end == std::string::npos) return {};
    end += 11;
    while (end < text.size() && (text[end] == '\r' || text[end] == '\n')) ++end;
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(end));
    sio.link.in_step = 0;
    sio.link.received += end;
    return text.substr(0, end);
}

std::size_t sio_link_room(const sio_state& sio) {
    return sio.link.incoming.size() < sio_link_keep ? sio_link_keep - sio.link.incoming.size() : 0;
}

void sio_link_give(sio_state& sio, const uint8_t* bytes, std::size_t count) {
    sio.link.incoming.insert(sio.link.incoming.end(), bytes, bytes + count);
}

void sio_link_taken(sio_state& sio, std::size_t count) {
    sio_link_state& link = sio.link;
    link.outgoing.erase(link.outgoing.begin(), link.outgoing.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                           count, link.outgoing.size())));
}

uint8_t sio_link_take(sio_state& sio) {
    sio_link_state& link = sio.link;
    const uint8_t byte = link.incoming.front();
    link.incoming.pop_front();
    link.in_step = 0;
    ++link.received;
    return byte;
}

void sio_link_send(sio_state& sio, uint8_t byte) {
    sio_link_state& link = sio.link;
    if (link.outgoing.size() >= sio_link_keep) {
        if (!link.dropping)
            std::fprintf(stderr,
                         "vexo: nothing reads the serial port %s: the %zu bytes it keeps are full, "
                         "the oldest are dropped\n",
                         link.name.c_str(), sio_link_keep);
        link.dropping = true;
        link.outgoing.pop_front();
    }
    link.outgoing.push_back(byte);
    ++link.sent;
}

bool sio_flush(sio_state& sio) {
    // The line stream's reception first: of two written in one frame, the native session, the
    // later writer, is what the file holds.
    const bool reception = flush_reception(sio);
    const bool native = flush_native_output(sio);
    return reception && native;
}

void sio_native_open_input(sio_state& sio) {
    sio_native_state& n = sio.native;
    n.input.assign(static_cast<std::size_t>(sio_buffer_size), 0);
    const unsigned read = read_binary(sio.sio_in_path.c_str(), n.input.data(), sio_buffer_size);
    n.input.resize(read < static_cast<unsigned>(sio_buffer_size) ? read : 0);
    if (n.input.empty() || n.input.back() != end_of_file) n.input.push_back(end_of_file);
    n.input.shrink_to_fit();
    n.read_at = 0;
    n.input_open = true;
}

void sio_native_open_output(sio_state& sio) {
    sio_native_state& n = sio.native;
    n.output.clear();
    n.output_open = true;
    n.output_due = false;
    n.output_written = 0;
    n.output_failing = false;
    n.output_full = false;
}

// Bytes sent while no output file is set go nowhere, as on a line with nobody at its end: a
// file chosen later gets the bytes sent from then on.
void sio_native_send(sio_state& sio, uint8_t byte) {
    if (sio_link_on(sio)) {
        sio_link_send(sio, byte);
        return;
    }
    if (sio.sio_out_path.empty()) return;
    sio_native_state& n = sio.native;
    if (!n.output_open) sio_native_open_output(sio);
    if (n.output.size() >= sio_native_output_limit) {
        if (!n.output_full)
            std::fprintf(stderr, "vexo: the serial output %s holds %zu bytes; later bytes are dropped\n",
                         sio.sio_out_path.c_str(), sio_native_output_limit);
        n.output_full = true;
        return;
    }
    n.output.push_back(byte);
    n.output_due = true;
}

std::string sio_input_size_problem(const char* path) {
    const input_file in = open_input(path);
    if (!in) return {};
    const std::string limit =
        "; the serial input takes at most " + std::to_string(sio_buffer_size - 1) + " bytes";
    if (S_ISREG(in.status().st_mode)) {
        if (in.status().st_size < sio_buffer_size) return {};
        return "is " + std::to_string(in.status().st_size) + " bytes" + limit;
    }
    // A device is measured by reading, as far as the limit.
    std::array<char, 16384> scratch{};
    long total = 0;
    while (total < sio_buffer_size) {
        const ssize_t got = ::read(in.fd(), scratch.data(), scratch.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};
        total += got;
    }
    return "gives " + std::to_string(sio_buffer_size) + " bytes or more" + limit;
}

int sio_open_input(sio_state& sio, const char* path) {
    settle_output(sio);
    sio.native.input_open = false; // the native routines receive the new file from its start
    const std::string name = path ? path : "";
    sio.sio_length = read_input_file(sio, name);
    sio.sio_file_length = sio.sio_length;
    if (sio.sio_length == 0) {
        if (const std::string why = sio_input_size_problem(name.c_str()); !why.empty())
            std::fprintf(stderr, "vexo: the serial input %s %s; it is not streamed\n", name.c_str(),
                         why.c_str());
        // A file that is missing, empty or too long stops streaming quietly; one that is there
        // but is not a file to read (a FIFO, a directory) is named, or nothing would say why.
        if (const std::string why = input_problem(name.c_str()); !why.empty())
            std::fprintf(stderr, "vexo: cannot read the serial input %s: %s\n", name.c_str(), why.c_str());
        sio.sio_in_path.clear();
        sio.sio_mode = 0;
        return 0;
    }
    sio.sio_in_path = name;
    sio.sio_mode = 1;
    sio.sio_counter = 0;
    return sio.sio_length;
}

int sio_open_output(sio_state& sio, const char* path) {
    settle_output(sio);
    const std::string name = path ? path : "";
    // Nothing is opened here: the file is only ever opened for writing, when a reception ends,
    // so an existing file stays as it is until then and a FIFO waits for no reader. What is
    // there already (a file, a device, a FIFO) is taken as it is; a new file must be one the
    // writer can make, and a directory can never take the bytes.
    struct stat there {};
    const bool exists = !name.empty() && ::stat(name.c_str(), &there) == 0;
    const bool usable =
        exists ? !S_ISDIR(there.st_mode) : !name.empty() && file_write_problem(name.c_str()).empty();
    // The native output session sent so far went to the file before; sends to come start a new one.
    sio.native.output.clear();
    sio.native.output_open = false;
    sio.native.output_due = false;
    if (!usable) {
        sio.sio_out_path.clear();
        sio.sio_mode = 0;
        return 0;
    }
    sio.sio_out_path = name;
    sio.sio_mode = 2;
    sio.sio_receiving = false;
    sio.sio_counter = 0;
    return 1;
}

uint8_t sio_input_step(sio_state& sio, uint8_t lines) {
    if (sio_link_on(sio)) return link_input_step(sio, lines);
    if (sio.sio_mode != 1) return 0;
    if (lines & busy_line) {
        if (sio.sio_counter == 0) {
            // A transfer begins: the file is read afresh, so it may change between transfers.
            const int length = read_input_file(sio, sio.sio_in_path);
            if (length == 0) {
                sio.sio_length = 0;
                sio.sio_mode = 0;
                return 0;
            }
            sio.sio_length = sio.sio_file_length = length;
            if (sio.sio_buffer[static_cast<std::size_t>(length - 1)] != end_of_file)
                sio.sio_buffer[static_cast<std::size_t>(sio.sio_length++)] = end_of_file;
        }
        return next_input_step(sio);
    }
    if (!(lines & dout_line)) sio.sio_counter = 0; // BUSY and Dout both low rewind the stream
    return 0;
}

// Each write with Dout high is one sample; ten make a byte: the start bit, eight data bits
// (least significant first, a low Xout being a 1) and the stop bit. ACK stays high throughout.
uint8_t sio_output_step(sio_state& sio, uint8_t lines) {
    if (sio_link_on(sio)) return link_output_step(sio, lines);
    if (sio.sio_mode != 2) return 0;
    if (!sio.sio_receiving) {
        if (!(lines & dout_line)) return 0;
        sio.sio_receiving = true;
        sio.sio_counter = 0;
        sio.sio_buffer.fill(0);
        return ack_only;
    }
    if (lines & dout_line) {
        if (sio.sio_counter < output_counter_limit) {
            const int step = sio.sio_counter % output_steps;
            if (step >= 1 && step <= 8 && !(lines & xout_line))
                sio.sio_buffer[static_cast<std::size_t>(sio.sio_counter / output_steps)] |=
                    static_cast<uint8_t>(1u << (step - 1));
            ++sio.sio_counter;
        }
        return ack_only;
    }
    // Dout fell: the reception is over and its whole bytes are to replace the output file at
    // the next flush. The buffer is copied, since the next reception clears it. A reception
    // without a whole byte leaves the file as it is, but sets a failed write going again.
    sio.sio_receiving = false;
    const int whole = sio.sio_counter / output_steps;
    if (whole > 0) sio.sio_pending.assign(sio.sio_buffer.begin(), sio.sio_buffer.begin() + whole);
    if (!sio.sio_pending.empty()) sio.sio_pending_due = true;
    return 0;
}

} // namespace vexo
