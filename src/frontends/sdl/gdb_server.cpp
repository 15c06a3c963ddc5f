// The debugger server's sockets: a listening one on the loopback address and at most one client,
// both non-blocking. What the client says goes to the session (machine/gdb_protocol.h); what it
// answers leaves in one write where the socket takes it, with TCP_NODELAY so that a small reply
// is not held back.
#include "frontends/sdl/gdb_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/frame.h"
#include "machine/gdb_protocol.h"
#include "machine/machine.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/main_loop.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/run_end.h"

namespace vexo {

namespace {

// A client that takes none of what it is sent is let go before its replies fill the memory.
constexpr std::size_t output_limit = 16u << 20;

struct server_state {
    int listener = -1;
    int client = -1;
    int port = 0;
    uint64_t last_stopped_frame_ns = 0;
    gdb_session session;
    std::string output; // replies not yet taken by the socket
};

server_state server;

bool non_blocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void drop_client() {
    if (server.client < 0) return;
    close(server.client);
    server.client = -1;
    server.output.clear();
    gdb_end(server.session);
}

// As much of the output as the socket takes now.
void flush() {
    while (server.client >= 0 && !server.output.empty()) {
        const ssize_t sent = send(server.client, server.output.data(), server.output.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            server.output.erase(0, static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (server.output.size() > output_limit) drop_client();
            return;
        }
        drop_client();
        return;
    }
    // D and k end the connection once their reply is out.
    if (server.client >= 0 && server.output.empty() && server.session.leaving) drop_client();
}

// One client at a time: another waits in the listener's queue until this one has gone.
void accept_client() {
    while (server.client < 0) {
        const int fd = accept(server.listener, nullptr, nullptr);
        if (fd < 0) return;
        if (!non_blocking(fd)) {
            close(fd);
            continue;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        server.client = fd;
        server.output.clear();
        gdb_begin(server.session); // a debugger that connects stops the machine
    }
}

void read_client(machine& m) {
    char buffer[65536];
    while (server.client >= 0 && !server.session.leaving) {
        const ssize_t got = recv(server.client, buffer, sizeof buffer, 0);
        if (got > 0) {
            gdb_receive(server.session, m, std::string_view(buffer, static_cast<std::size_t>(got)), server.output);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        drop_client(); // gone, or broken
        return;
    }
}

// Waits until the client or the listener has something, for at most ms.
void wait_for_sockets(int ms) {
    pollfd client{server.client, POLLIN, 0};
    if (!server.output.empty()) client.events |= POLLOUT;
    pollfd listener{server.listener, POLLIN, 0};
    poll(server.client >= 0 ? &client : &listener, 1, ms);
}

bool holds(const machine& m) {
    // Message boxes of the start-up go on under a hold: the CPU does not run in their frames, and
    // the machine's first instruction comes after them.
    return server.session.run == gdb_run::stopped && m.tools.messages.empty();
}

} // namespace

bool gdb_server_open(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        std::fprintf(stderr, "vexo: gdb_port %d: cannot make a socket: %s\n", port, std::strerror(errno));
        return false;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // the loopback address only
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
        !non_blocking(fd)) {
        std::fprintf(stderr, "vexo: gdb_port %d: cannot listen on 127.0.0.1:%d: %s\n", port, port,
                     std::strerror(errno));
        close(fd);
        return false;
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    server.listener = fd;
    server.port = ntohs(address.sin_port);
    server.session = gdb_session{}; // stopped: the machine waits for a debugger
    std::fprintf(stderr, "gdb: listening on 127.0.0.1:%d\n", server.port);
    std::fflush(stderr);
    return true;
}

int gdb_server_port() { return server.listener >= 0 ? server.port : 0; }

bool gdb_server_hold(machine& m) {
    if (server.listener < 0) return false;
    // The client that went is noticed before the next one is taken.
    read_client(m);
    flush();
    if (server.client < 0) {
        accept_client();
        read_client(m);
        flush();
    }
    if (!holds(m)) {
        m.cpu.debug = gdb_cpu_debug(server.session);
        return false;
    }
    m.cpu.debug = nullptr;
    // A stopped frame: the client is waited for instead of the frame's moment, and the window
    // still redraws and answers, once a frame however many packets come.
    wait_for_sockets(frame_ms());
    const uint64_t now = pace.clock.now_ns();
    if (now - server.last_stopped_frame_ns < 1'000'000ull * static_cast<uint64_t>(frame_ms())) return true;
    server.last_stopped_frame_ns = now;
    end_run_if_stopped();
    frame_input in;
    // A closed window ends the run as a power-off does, the RAM image written.
    if (poll_input(m, in) == host_request::end_run) end_run();
    // Keys that went down while stopped reach the keyboard; their interrupts come when it runs.
    m.loop.causes |= apply_input(m, in);
    lcd_refresh(m);
    // The pacing schedule starts again from now: a stop runs up no debt of frames to catch up.
    pace.pace_mark = now;
    pace.mark_fraction = 0;
    return true;
}

void gdb_server_after_frame(machine& m) {
    if (server.listener < 0) return;
    gdb_after_frame(server.session, m, server.output);
    flush();
}

} // namespace vexo
