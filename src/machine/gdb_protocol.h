#pragma once
// The debugger's side of the GDB remote serial protocol, over a machine: the bytes a client
// sends go in, the bytes to send back come out, and the breakpoints and watchpoints are data the
// CPU reads (cpu/z80.h, z80_debug). No sockets here: the host's server (frontends/sdl/gdb_server.h)
// carries the bytes, so this part can be tested and fuzzed without a network.
//
// The registers are those of the Z80 stub that DeZog's "mame" remote and a Z80 gdb expect: af bc
// de hl af' bc' de' hl' ix iy sp pc, 16 bits each, low byte first, in that order.
#include <cstddef>
#include <cstdint>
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
inline constexpr int gdb_register_count = 12;

// What the debugger has asked of the machine.
enum class gdb_run : uint8_t { stopped, running, stepping };

// A watchpoint as the client set it: type 2 write, 3 read, 4 access.
struct gdb_watch {
    int type = 2;
    uint16_t address = 0;
    uint32_t length = 1;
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
    std::vector<gdb_watch> watches;
    bool points_set = false; // any breakpoint or watchpoint

    gdb_run run = gdb_run::stopped;
    int signal = 5; // of the last stop: 5 a trap (breakpoint, step, watchpoint, attach), 2 a pause
    // The client said D (detach: the machine runs on) or k (kill: it stays stopped); the host
    // closes the connection once the reply is out.
    bool leaving = false;
};

// A client connected: fresh framing and acknowledgements, no breakpoints or watchpoints, and the
// machine stopped (between two frames).
void gdb_begin(gdb_session& s);
// The client went without D or k: its breakpoints go and the machine runs on. After k it stays
// stopped until the next client.
void gdb_end(gdb_session& s);

// Takes bytes from the client and appends to out whatever is to be sent back.
void gdb_receive(gdb_session& s, machine& m, std::string_view bytes, std::string& out);

// The CPU's view of the session before a frame: null while nothing needs it to look.
z80_debug* gdb_cpu_debug(gdb_session& s);
// After a frame that ran while the machine was running or stepping: when the CPU stopped for
// the debugger, the session is stopped and out gets the stop reply.
void gdb_after_frame(gdb_session& s, const machine& m, std::string& out);

// The parts, for tests: one framed packet, the target description, a stop reply.
std::string gdb_frame(std::string_view payload);
std::string_view gdb_target_xml();
std::string gdb_stop_reply(const gdb_session& s, const machine& m);

} // namespace vexo
