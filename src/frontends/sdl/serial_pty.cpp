// The pseudo-terminal of the serial port and its link.
#include "frontends/sdl/serial_pty.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/machine.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/run_end.h"
#include "hw/sio.h"
#include "platform/pseudo_terminal.h"
#include "tools/menu.h"

namespace vexo {

namespace {

pseudo_terminal serial_pty;
std::string link_made; // the link this run made, removed at exit

// Bytes sent by the machine at its end (the last frame's) still get a moment to be read.
constexpr int drain_ms = 200;

void write_out(sio_state& sio) {
    const std::deque<uint8_t>& out = sio.link.outgoing;
    std::array<uint8_t, 4096> buffer{};
    while (!out.empty()) {
        const std::size_t count = std::min(out.size(), buffer.size());
        std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count), buffer.begin());
        const std::size_t put = serial_pty.write_some(buffer.data(), count);
        sio_link_taken(sio, put);
        if (put < count) return;
    }
}

void read_in(sio_state& sio) {
    std::array<uint8_t, 4096> buffer{};
    for (std::size_t room; (room = sio_link_room(sio)) > 0;) {
        const std::size_t got = serial_pty.read_some(buffer.data(), std::min(room, buffer.size()));
        if (got == 0) return;
        sio_link_give(sio, buffer.data(), got);
    }
}

// At exit: what the machine sent last, for a moment, then the link goes; the terminal closes
// with the process.
void serial_pty_stop() {
    if (serial_pty.is_open()) {
        sio_state& sio = program_machine.sio;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(drain_ms);
        write_out(sio);
        while (!sio.link.outgoing.empty() && std::chrono::steady_clock::now() < until) {
            serial_pty.wait_writable(drain_ms / 10);
            write_out(sio);
        }
    }
    if (!link_made.empty()) {
        // Only the link made here: something put in its place meanwhile is left alone.
        std::array<char, 4096> target{};
        const ssize_t length = ::readlink(link_made.c_str(), target.data(), target.size() - 1);
        if (length > 0 && serial_pty.name() == std::string(target.data(), static_cast<std::size_t>(length)))
            ::unlink(link_made.c_str());
        link_made.clear();
    }
    serial_pty.close();
}

// Said on stderr; with a window on the LCD as well, and the run goes on.
bool refuse(machine& m, const std::string& line, const char* lcd) {
    std::fprintf(stderr, "vexo: %s\n", line.c_str());
    if (run_options.headless) return false;
    show_message(m, "!", "%s", lcd);
    return true;
}

} // namespace

bool serial_pty_start(machine& m) {
    if (settings.sio_pty == 0) {
        if (!settings.sio_link.empty())
            std::fprintf(stderr, "vexo: sio_link %s: sio_pty is not on, so no pseudo-terminal is opened\n",
                         settings.sio_link.c_str());
        return true;
    }
    if (const std::string why = serial_pty.open(); !why.empty())
        return refuse(m, "sio_pty: cannot open a pseudo-terminal: " + why, "CANNOT OPEN A PTY");
    std::atexit(serial_pty_stop);
    std::fprintf(stderr, "sio: %s\n", serial_pty.name().c_str());
    if (!settings.sio_link.empty()) {
        if (::symlink(serial_pty.name().c_str(), settings.sio_link.c_str()) == 0) {
            link_made = settings.sio_link;
        } else {
            const std::string why = errno == EEXIST ? "it exists already" : std::strerror(errno);
            if (!refuse(m, "sio_link " + settings.sio_link + ": cannot make the link: " + why,
                        "CANNOT MAKE SIO LINK"))
                return false;
        }
    }
    if (m.sio.sio_mode != 0)
        std::fprintf(stderr, "vexo: sio_pty: the pseudo-terminal is the serial port; sio_in and sio_out "
                             "wait on the SIO screen\n");
    sio_attach_link(m.sio, serial_pty.name());
    return true;
}

void serial_pty_poll(machine& m) {
    if (!serial_pty.is_open()) return;
    write_out(m.sio);
    read_in(m.sio);
}

} // namespace vexo
