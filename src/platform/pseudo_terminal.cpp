// The pseudo-terminal on POSIX: posix_openpt, grantpt, unlockpt.
#include "platform/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexo {

namespace {

std::string failed(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

} // namespace

std::string pseudo_terminal::open() {
    close();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return failed("posix_openpt");
    std::string why;
    const char* slave_name = nullptr;
    if (grantpt(master_) != 0)
        why = failed("grantpt");
    else if (unlockpt(master_) != 0)
        why = failed("unlockpt");
    else if ((slave_name = ptsname(master_)) == nullptr)
        why = failed("ptsname");
    if (why.empty()) {
        name_ = slave_name;
        // Never our controlling terminal: a client's hang-up must not reach this process.
        slave_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) why = failed(name_.c_str());
    }
    termios raw{};
    if (why.empty() && tcgetattr(slave_, &raw) != 0) why = failed("tcgetattr");
    if (why.empty()) {
        // A cooked terminal would echo the machine's own bytes back to it and turn CR into LF.
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(slave_, TCSANOW, &raw) != 0) why = failed("tcsetattr");
    }
    if (why.empty()) {
        const int flags = fcntl(master_, F_GETFL);
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0 ||
            fcntl(master_, F_SETFD, FD_CLOEXEC) != 0)
            why = failed("fcntl");
    }
    if (!why.empty()) close();
    return why;
}

std::size_t pseudo_terminal::read_some(uint8_t* buffer, std::size_t size) {
    if (master_ < 0 || size == 0) return 0;
    for (;;) {
        const ssize_t got = ::read(master_, buffer, size);
        if (got > 0) return static_cast<std::size_t>(got);
        if (got < 0 && errno == EINTR) continue;
        return 0; // nothing waiting (EAGAIN), or no client at all (EIO)
    }
}

std::size_t pseudo_terminal::write_some(const uint8_t* bytes, std::size_t size) {
    if (master_ < 0 || size == 0) return 0;
    for (;;) {
        const ssize_t put = ::write(master_, bytes, size);
        if (put > 0) return static_cast<std::size_t>(put);
        if (put < 0 && errno == EINTR) continue;
        return 0; // full (EAGAIN): the bytes wait
    }
}

bool pseudo_terminal::wait_writable(int ms) {
    if (master_ < 0) return false;
    pollfd wanted{master_, POLLOUT, 0};
    return ::poll(&wanted, 1, ms) == 1 && (wanted.revents & POLLOUT) != 0;
}

void pseudo_terminal::close() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
    name_.clear();
}

} // namespace vexo
