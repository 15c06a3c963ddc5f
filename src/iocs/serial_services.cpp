// The PC-G850's serial routines over the serial files. The input is all there when a session
// opens, so a receive never waits for a byte once a file is named: it waits only while there is
// no input file, for the SIO screen to name one, and that wait is a frame-by-frame service wait
// like the key waits, so the system menu can be opened over it.
#include "iocs/serial_services.h"

#include <algorithm>

#include "app/machine.h"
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
bool input_ready(machine& m) {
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

void end_sessions(machine& m) {
    m.sio.native.input_open = false;
    m.sio.native.output_open = false;
}

int session_done(machine& m, z80_state* cpu) {
    cpu->set_af(static_cast<uint16_t>(iocs_random16(m) & ~carry));
    cpu->set_bc(iocs_random16(m));
    cpu->set_hl(iocs_random16(m));
    return session_cost;
}

// The byte routines' results: A, and carry when nothing came.
int byte_done(machine& m, z80_state* cpu, int byte) {
    const uint8_t flags = static_cast<uint8_t>(iocs_random8(m) & ~carry);
    cpu->A = byte < 0 ? 0 : static_cast<uint8_t>(byte);
    cpu->F = byte < 0 ? static_cast<uint8_t>(flags | carry) : flags;
    return byte_cost;
}

// The line into (HL) from an open session.
int line_done(machine& m, z80_state* cpu) {
    sio_native_state& n = m.sio.native;
    const uint16_t start = cpu->hl();
    int stored = 0;
    int taken = 0;
    uint8_t ended = 0;
    for (;;) {
        const uint8_t byte = peek_byte(n);
        if (byte == end_of_file) {
            ended = end_of_file; // left in place: every later line ends there too
            break;
        }
        // The line end is looked for before the limit, so that a line of exactly the limit's
        // length is one line and not one followed by an empty one.
        if (byte == cr || byte == lf) {
            take_byte(n);
            ++taken;
            if (byte == cr && peek_byte(n) == lf) {
                take_byte(n);
                ++taken;
            }
            ended = byte;
            break;
        }
        if (stored == serial_line_limit) break; // ended = 0: the rest is the next call's
        z80_write8(m.memory.data(), static_cast<uint16_t>(start + stored), take_byte(n));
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

// ON ended a wait for an input file before one was named.
int line_broken(machine& m, z80_state* cpu) {
    cpu->A = 0;
    cpu->B = 0;
    cpu->F = static_cast<uint8_t>(iocs_random8(m) | carry);
    cpu->C = iocs_random8(m);
    return call_cost;
}

// The call's slice ends here; serial_wait_step finishes it in the frames that follow.
int begin_wait(machine& m, serial_wait_kind routine) {
    m.service_wait.kind = service_kind::serial;
    m.service_wait.serial.routine = routine;
    // A tenth of a second of frames, at least one.
    m.service_wait.serial.frames_left = std::max(m.config.refresh / 10, 1);
    return z80_service_waits;
}

} // namespace

int serial_initialise(machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    end_sessions(m);
    return session_done(m, cpu);
}

int serial_open(machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    m.sio.native.input_open = false; // read afresh by the first receive, when the file is there
    sio_native_open_output(m.sio);
    return session_done(m, cpu);
}

int serial_close(machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    end_sessions(m);
    return session_done(m, cpu);
}

int serial_send_byte(machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    sio_native_send(m.sio, cpu->A);
    cpu->F = static_cast<uint8_t>(iocs_random8(m) & ~carry);
    return byte_cost;
}

int serial_send_text(machine& m, z80_state* cpu) {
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

int serial_receive(machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    if (!input_ready(m)) return begin_wait(m, serial_wait_kind::byte);
    return byte_done(m, cpu, take_byte(m.sio.native));
}

int serial_receive_timed(machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    if (!input_ready(m)) return begin_wait(m, serial_wait_kind::byte_timed);
    sio_native_state& n = m.sio.native;
    return byte_done(m, cpu, past_end(n) ? -1 : take_byte(n));
}

int serial_receive_line(machine& m, z80_state* cpu) {
    if (m.config.rom_present) return -1;
    if (!input_ready(m)) return begin_wait(m, serial_wait_kind::line);
    return line_done(m, cpu);
}

int serial_wait_step(machine& m, z80_state* cpu) {
    serial_wait_state& s = m.service_wait.serial;
    if (input_ready(m)) {
        // A file named during the wait: the receive is performed on it now.
        sio_native_state& n = m.sio.native;
        switch (s.routine) {
        case serial_wait_kind::byte: return byte_done(m, cpu, take_byte(n));
        case serial_wait_kind::byte_timed: return byte_done(m, cpu, past_end(n) ? -1 : take_byte(n));
        case serial_wait_kind::line: return line_done(m, cpu);
        }
    }
    const bool broken = m.ports.on_key != 0; // BREAK
    if (s.routine == serial_wait_kind::line && broken) return line_broken(m, cpu);
    if (broken || (s.routine == serial_wait_kind::byte_timed && --s.frames_left <= 0))
        return byte_done(m, cpu, -1);
    return -1;
}

} // namespace vexo
