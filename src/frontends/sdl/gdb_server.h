#pragma once
// The debugger server: one client at a time on a TCP port of 127.0.0.1, never another address,
// speaking the GDB remote protocol (machine/gdb_protocol.h). Its sockets never block: the loop polls
// it between frames, and waits on it for at most a frame while the debugger holds the machine
// stopped, so that the window still redraws and answers.
#include <string>

namespace vexo {

struct machine;

// Listens on 127.0.0.1:port (0: any free port) and says "gdb: listening on 127.0.0.1:PORT" on
// stderr. A port that cannot be had is said there too, and the result is false. Until a client
// says otherwise, the machine is held before its first instruction.
bool gdb_server_open(int port);
// The port listened on; 0 when there is no server.
int gdb_server_port();

// Before a frame: takes a new client, reads and answers what came. True when the debugger holds
// the machine: then one stopped frame has passed (a wait of at most a frame for the client, the
// host's input, a redraw) and the machine's frame is not to run. False: the frame runs, with the
// CPU looking at the breakpoints and watchpoints when any is set.
bool gdb_server_hold(machine& m);
// After a frame that ran: a stop for the debugger is reported.
void gdb_server_after_frame(machine& m);

} // namespace vexo
