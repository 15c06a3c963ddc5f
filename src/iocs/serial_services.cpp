// The PC-G850's serial routines over the serial files or the live stream. A file's input is all
// there when a session opens, so a receive never waits for a byte once a file is named: it waits
// only while there is no input file, for the SIO screen to name one. On the stream it waits
// for the bytes to come. Either wait is a frame-by-frame service wait like the key waits, so the
// system menu can be opened over it.
#include "iocs/serial_services.h"

#include <algorithm>

#include "iocs/iocs_machine.h"
#include "hw/sio.h"
#include "iocs/random.h"
#include "iocs/services.h"

namespace vexo {

namespace {

constexpr uint8_t carry = 0x01;
constexpr uint8_t end_of_file = 0x1A;
constexpr uint8_t cr = 0x0D;
constexpr uint8_t lf = 0x0A;

// A byte of the machine's own line protocol is some fourteen polls of the lines with the code
// around them; the native routines cost about as much a byte, and a call about half that.
constexpr int byte_cost = 1000;
constexpr int call_cost = 500;
constexpr int session_cost = 1000;

// The whole address space once: a text without its 0 stops there.
constexpr int text_limit = 0x10000;

// The input session, opened now if it is not yet; false while there is no input file.
bool input_ready(iocs_machine& m) {
    if (!m.sio.native.input_open) {
        if (m.sio.sio_in_path.empty()) return false;
        sio_native_open_input(m.sio);
    }
    return true;
}

// The next byte of an open session without taking it; the end-of-file byte past its end.
uint8_t peek_byte(const sio_native_state& n) {
    return n.read_at < n.input.size() ? n.input[n.read_at] : end_of_file;
}

// The next byte, taken; past the end the position stays and the end-of-file byte comes again.
uint8_t take_byte(sio_native_state& n) {
    const uint8_t byte = peek_byte(n);
    if (n.read_at < n.input.size()) ++n.read_at;
    return byte;
}

bool past_end(const sio_native_state& n) { return n.read_at >= n.input.size(); }

void end_sessions(iocs_machine& m) {
    m.sio.native.input_open = false;
    m.sio.native.output_open = false;
}

int session_done(iocs_machine& m, z80_state* cpu) {
    cpu->set_af(static_cast<uint16_t>(iocs_random16(m) & ~carry));
    cpu->set_bc(iocs_random16(m));
    cpu->set_hl(iocs_random16(m));
    return session_cost;
}

// The byte routines' results: A, and carry when nothing came.
int byte_done(iocs_machine& m, z80_state* cpu, int byte) {
    const uint8_t flags = static_cast<uint8_t>(iocs_random8(m) & ~carry);
    cpu->A = byte < 0 ? 0 : static_cast<uint8_t>(byte);
    cpu->F = byte < 0 ? static_cast<uint8_t>(flags | carry) : flags;
    return byte_cost;
}

// Where the receives read from: the input file's session, whose bytes are all there (past its
// end the end-of-file byte comes again), or the live stream, where only the bytes that have
// come are there and nothing ends it. peek gives -1 when no byte is there yet.
struct receive_source {
    sio_state& sio;
    bool link() const { return sio_link_on(sio); }
    int peek() const {
        if (!link()) return peek_byte(sio.native);
        return sio.link.incoming.empty() ? -1 : sio.link.incoming.front();
    }
    uint8_t take() {
        if (!link()) return take_byte(sio.native);
        sio.link.after_cr = false;
        return sio_link_take(sio);
    }
};

// Whether a line read on the stream can end now: a line end or the end-of-file byte has come
// within what a line holds (a LF completing a CR that ended the last line aside), or more
// bytes than a line holds.
bool link_line_ready(const sio_link_state& link) {
    std::size_t from = link.after_cr && !link.incoming.empty() && link.incoming.front() == lf ? 1 : 0;
    for (std::size_t i = from; i < link.incoming.size() && i <= from + serial_line_limit; ++i) {
        const uint8_t byte = link.incoming[i];
        if (byte == cr || byte == lf || byte == end_of_file) return true;
    }
    return link.incoming.size() > from + serial_line_limit;
}

// The line into (HL) from an open session, or from the stream once link_line_ready.
int line_done(iocs_machine& m, z80_state* cpu) {
    receive_source in{m.sio};
    const uint16_t start = cpu->hl();
    int stored = 0;
    int taken = 0;
    uint8_t ended = 0;
    // The LF of a CR LF pair that came after the CR was taken as a line end.
    if (in.link() && m.sio.link.after_cr && in.peek() == lf) {
        in.take();
        ++taken;
    }
    for (;;) {
        const int byte = in.peek();
        if (byte == end_of_file) {
            // A file's end stays in place: every later line ends there too. The stream goes on
            // after it, so there it is taken by the call that meets it first.
            if (in.link() && stored == 0) {
                in.take();
                ++taken;
            }
            ended = end_of_file;
            break;
        }
        // The line end is looked for before the limit, so that a line of exactly the limit's
        // length is one line and not one followed by an empty one.
        if (byte == cr || byte == lf) {
            in.take();
            ++taken;
            if (byte == cr && in.peek() == lf) {
                in.take();
                ++taken;
            } else if (byte == cr && in.link() && in.peek() < 0) {
                m.sio.link.after_cr = true; // its LF may be on its way
            }
            ended = static_cast<uint8_t>(byte);
            break;
        }
        if (stored == serial_line_limit || byte < 0) break; // ended = 0: the rest is the next call's
        z80_write8(m.memory.data(), static_cast<uint16_t>(start + stored), in.take());
        ++stored;
        ++taken;
    }
    z80_write8(m.memory.data(), static_cast<uint16_t>(start + stored), 0);
    cpu->A = ended;
    cpu->B = static_cast<uint8_t>(stored);
    const uint8_t flags = static_cast<uint8_t>(iocs_random8(m) & ~carry);
    cpu->F = ended == end_of_file && stored == 0 ? static_cast<uint8_t>(flags | carry) : flags;
    cpu->C = iocs_random8(m);
    return call_cost + byte_cost * taken;
}

// Whether the routine can be performed now: on the stream, once what it needs has come; on the
// files, once an input file is named (its session opened now if need be).
bool can_receive(iocs_machine& m, serial_wait_kind routine) {
    if (!sio_link_on(m.sio)) return input_ready(m);
    if (routine == serial_wait_kind::line) return link_line_ready(m.sio.link);
    return !m.sio.link.incoming.empty();
}

// The receive, performed once can_receive.
int receive_now(iocs_machine& m, z80_state* cpu, serial_wait_kind routine) {
    receive_source in{m.sio};
    switch (routine) {
    case serial_wait_kind::byte: return byte_done(m, cpu, in.take());
    case serial_wait_kind::byte_timed:
        return byte_done(m, cpu, !in.link() && past_end(m.sio.native) ? -1 : in.take());
    case serial_wait_kind::line: break;
    }
    return line_done(m, cpu);
}

// ON ended a wait for an input file before one was named.
int line_broken(iocs_machine& m, z80_state* cpu) {
    cpu->A = 0;
    cpu->B = 0;
    cpu->F = static_cast<uint8_t>(iocs_random8(m) | carry);
    cpu->C = iocs_random8(m);
    return call_cost;
}

// The call's slice ends here; serial_wait_step finishes it in the frames that follow.
int begin_wait(iocs_machine& m, serial_wait_kind routine) {
    m.service_wait.kind = service_kind::serial;
    m.service_wait.serial.routine = routine;
    // A tenth of a second of frames, at least one.
    m.service_wait.serial.frames_left = std::max(m.config.refresh / 10, 1);
    return z80_service_waits;
}

} // namespace

int serial_initialise(iocs_machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    end_sessions(m);
    return session_done(m, cpu);
}

int serial_open(iocs_machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    m.sio.native.input_open = false; // read afresh by the first receive, when the file is there
    sio_native_open_output(m.sio);
    return session_done(m, cpu);
}

int serial_close(iocs_machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    end_sessions(m);
    return session_done(m, cpu);
}

int serial_send_byte(iocs_machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    sio_native_send(m.sio, cpu->A);
    cpu->F = static_cast<uint8_t>(iocs_random8(m) & ~carry);
    return byte_cost;
}

int serial_send_text(iocs_machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    uint16_t at = cpu->hl();
    int sent = 0;
    while (sent < text_limit && m.memory[at] != 0) {
        sio_native_send(m.sio, m.memory[at]);
        ++at;
        ++sent;
    }
    cpu->set_hl(at);
    cpu->A = iocs_random8(m);
    cpu->F = static_cast<uint8_t>(iocs_random8(m) & ~carry);
    cpu->set_bc(iocs_random16(m));
    return call_cost + byte_cost * sent;
}

namespace {

int receive(iocs_machine& m, z80_state* cpu, serial_wait_kind routine) {
    if (m.config.rom_present) return -1;
    if (!can_receive(m, routine)) return begin_wait(m, routine);
    return receive_now(m, cpu, routine);
}

} // namespace

int serial_receive(iocs_machine& m, z80_state* cpu) { return receive(m, cpu, serial_wait_kind::byte); }

int serial_receive_timed(iocs_machine& m, z80_state* cpu) { return receive(m, cpu, serial_wait_kind::byte_timed); }

int serial_receive_line(iocs_machine& m, z80_state* cpu) { return receive(m, cpu, serial_wait_kind::line); }

int serial_wait_step(iocs_machine& m, z80_state* cpu) {
    serial_wait_state& s = m.service_wait.serial;
    // A file named during the wait, or the bytes come on the stream: the receive is performed now.
    if (can_receive(m, s.routine)) return receive_now(m, cpu, s.routine);
    const bool broken = m.ports.on_key != 0; // BREAK
    if (s.routine == serial_wait_kind::line && broken) return line_broken(m, cpu);
    if (broken || (s.routine == serial_wait_kind::byte_timed && --s.frames_left <= 0))
        return byte_done(m, cpu, -1);
    return -1;
}

} // namespace vexo
