#pragma once
// The debugger's side of the GDB remote serial protocol, over a machine: the bytes a client
// sends go in, the bytes to send back come out, and the breakpoints and watchpoints are data the
// CPU reads (cpu/z80.h, z80_debug). No sockets here: the host's server (frontends/sdl/gdb_server.h)
// carries the bytes, so this part can be tested and fuzzed without a network.
//
// The registers, 16 bits each and low byte first: af bc de hl af' bc' de' hl' ix iy sp pc in the
// order of MAME's Z80 stub, which DeZog's "mame" remote reads by offset, then ir (I high, R low),
// the thirteenth that a Z80 gdb needs before it takes the target description.
//
// What goes back leaves as a list of socket writes, each with at most one packet (and the '+'
// of the packet it answers in front): DeZog takes one packet from each read, and a second one in
// the same read would be taken as the reply to its next request.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/z80.h"

namespace vexo {

struct machine;

// The longest packet taken, as qSupported announces it; memory reads and writes move at most
// half of it (two hexadecimal digits a byte).
inline constexpr std::size_t gdb_packet_size = 0x4000;
inline constexpr std::size_t gdb_memory_limit = gdb_packet_size / 2;
inline constexpr int gdb_register_count = 13;
// Watchpoints at most, so that a client's flood of them is refused rather than kept.
inline constexpr std::size_t gdb_watch_limit = 4096;

// The socket writes to send, in order.
using gdb_writes = std::vector<std::string>;

// What the debugger has asked of the machine.
enum class gdb_run : uint8_t { stopped, running, stepping };

// A watchpoint as the client set it: type 2 write, 3 read, 4 access.
struct gdb_watch {
    int type = 2;
    uint16_t address = 0;
    uint32_t length = 1;
    auto operator<=>(const gdb_watch&) const = default;
};

struct gdb_session {
    // The packet being received: $payload#checksum, with } escapes in the payload.
    enum class receive : uint8_t { idle, payload, escape, check_high, check_low };
    receive state = receive::idle;
    std::string payload;
    bool overlong = false; // more than gdb_packet_size bytes: refused when complete
    uint8_t sum = 0;
    int check_high = 0;
    bool acks = true;       // '+' for every good packet, '-' for a damaged one, until QStartNoAckMode
    std::string last_reply; // the last packet sent, whole, sent again on a '-'

    z80_debug debug;
    std::set<gdb_watch> watches;
    // The watchpoints on writes and on reads covering each address: an address is marked while
    // its count is not 0, so that setting or removing one costs its length alone.
    std::vector<uint32_t> write_watches = std::vector<uint32_t>(z80_memory_size);
    std::vector<uint32_t> read_watches = std::vector<uint32_t>(z80_memory_size);
    uint32_t break_addresses = 0; // addresses with a breakpoint

    gdb_run run = gdb_run::stopped;
    int signal = 5; // of the last stop: 5 a trap (breakpoint, step, watchpoint, attach), 2 a pause
    // A pause's stop reply, sent after the replies to the packets that came with the \x03.
    bool stop_due = false;
    // The client said D (detach: the machine runs on) or k (kill: the run ends); the host
    // closes the connection once the replies are out, and after k ends the run.
    bool leaving = false;
    bool kill = false;
};

// A client connected: fresh framing and acknowledgements, no breakpoints or watchpoints, and the
// machine stopped (between two frames).
void gdb_begin(gdb_session& s);
// The client went, or said D: its breakpoints go and the machine runs on.
void gdb_end(gdb_session& s);

// Takes bytes from the client and appends to out the writes that are to be sent back.
void gdb_receive(gdb_session& s, machine& m, std::string_view bytes, gdb_writes& out);

// The CPU's view of the session before a frame: null while nothing needs it to look (nothing
// set, no step, no natively performed routine waiting at its entry to be performed).
z80_debug* gdb_cpu_debug(gdb_session& s, const machine& m);
// After a frame that ran while the machine was running or stepping: when the CPU stopped for
// the debugger, the session is stopped and out gets the stop reply.
void gdb_after_frame(gdb_session& s, const machine& m, gdb_writes& out);

// A byte of memory as the debugger reads it: a routine the services perform natively where no
// ROM code is there to be seen reads as RET (C9), the one instruction it is to a debugger.
uint8_t gdb_memory_byte(const machine& m, uint16_t address);

// The parts, for tests: one framed packet, the target description, a stop reply.
std::string gdb_frame(std::string_view payload);
std::string_view gdb_target_xml();
std::string gdb_stop_reply(const gdb_session& s, const machine& m);

} // namespace vexo
