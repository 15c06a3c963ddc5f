// The debugger server's sockets: a listening one on the loopback address and at most one client,
// both non-blocking. What the client says goes to the session (machine/gdb_protocol.h); its replies
// leave one write at a time, with TCP_NODELAY so that a small reply is not held back. A write
// waits a moment after the one before, unless the client has asked something since, so that the
// client reads the two apart: DeZog takes one packet from each read (a stop reply right behind
// the '+' of its continue, or behind the reply that came with its pause, would be lost to it).
#include "frontends/sdl/gdb_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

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
// Between two writes the client has not asked for in between: time enough to read the first alone.
constexpr uint64_t write_gap_ns = 10'000'000;
// Read in pieces of this size, and for at most half a frame between two looks at the host
// (its stop signals, its window), whatever the client sends.
constexpr std::size_t read_piece = 2048;

struct server_state {
    int listener = -1;
    int client = -1;
    int port = 0;
    uint64_t last_stopped_frame_ns = 0;
    gdb_session session;
    std::deque<std::string> output; // writes not yet taken by the socket, the first perhaps in part
    std::size_t output_bytes = 0;
    std::size_t first_sent = 0; // of the first write
    uint64_t next_write_ns = 0; // when the next write may begin
};

server_state server;

bool non_blocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void clear_output() {
    server.output.clear();
    server.output_bytes = 0;
    server.first_sent = 0;
    server.next_write_ns = 0;
}

// The connection ends; after k, so does the run, as a power-off ends it.
void drop_client() {
    if (server.client < 0) return;
    const bool kill = server.session.kill;
    close(server.client);
    server.client = -1;
    clear_output();
    gdb_end(server.session);
    if (kill) end_run();
}

void queue(gdb_writes& writes) {
    for (std::string& w : writes) {
        server.output_bytes += w.size();
        server.output.push_back(std::move(w));
    }
    writes.clear();
}

// As much of the output as the socket takes now, one write at a time.
void flush() {
    while (server.client >= 0 && !server.output.empty()) {
        const uint64_t now = pace.clock.now_ns();
        if (server.first_sent == 0 && now < server.next_write_ns) return;
        const std::string& first = server.output.front();
        const ssize_t sent = send(server.client, first.data() + server.first_sent,
                                  first.size() - server.first_sent, MSG_NOSIGNAL);
        if (sent > 0) {
            server.first_sent += static_cast<std::size_t>(sent);
            if (server.first_sent < first.size()) continue;
            server.output_bytes -= first.size();
            server.output.pop_front();
            server.first_sent = 0;
            // The next write waits, unless the client asks something first.
            server.next_write_ns = now + write_gap_ns;
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (server.output_bytes > output_limit) drop_client();
            return;
        }
        drop_client();
        return;
    }
    // D and k end the connection once their replies are out.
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
        clear_output();
        gdb_begin(server.session); // a debugger that connects stops the machine
    }
}

void read_client(machine& m) {
    char buffer[read_piece];
    const uint64_t begin = pace.clock.now_ns();
    gdb_writes replies;
    while (server.client >= 0 && !server.session.leaving) {
        if (pace.clock.now_ns() - begin > 500'000ull * static_cast<uint64_t>(frame_ms())) return;
        const ssize_t got = recv(server.client, buffer, sizeof buffer, 0);
        if (got > 0) {
            // The client has read what came before it asked again: its reply need not wait.
            if (server.first_sent == 0) server.next_write_ns = 0;
            gdb_receive(server.session, m, std::string_view(buffer, static_cast<std::size_t>(got)), replies);
            queue(replies);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        drop_client(); // gone, or broken
        return;
    }
}

// Waits until the client or the listener has something, or the next write is due, for at most ms.
void wait_for_sockets(int ms) {
    pollfd client{server.client, POLLIN, 0};
    if (!server.output.empty()) {
        const uint64_t now = pace.clock.now_ns();
        if (server.first_sent != 0 || now >= server.next_write_ns)
            client.events |= POLLOUT;
        else
            ms = std::min<int>(ms, static_cast<int>((server.next_write_ns - now + 999'999) / 1'000'000));
    }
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
        m.cpu.debug = gdb_cpu_debug(server.session, m);
        return false;
    }
    m.cpu.debug = nullptr;
    // A stopped frame: the client is waited for instead of the frame's moment, and the window
    // still redraws and answers, once a frame however many packets come.
    wait_for_sockets(frame_ms());
    // A stop signal is acted on at once, however many packets come.
    end_run_if_stopped();
    const uint64_t now = pace.clock.now_ns();
    if (now - server.last_stopped_frame_ns < 1'000'000ull * static_cast<uint64_t>(frame_ms())) return true;
    server.last_stopped_frame_ns = now;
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
    gdb_writes replies;
    gdb_after_frame(server.session, m, replies);
    queue(replies);
    flush();
}

} // namespace vexo
