/*
 * Opens files for reading without waiting on them, and explains in words why a path is refused.
 * open_input checks the path's kind with stat, opens it without blocking, then checks the
 * descriptor itself with fstat before handing it over in an input_file. That object owns the
 * descriptor and closes it unless release gives it away, as open_input_stream does once a stdio
 * stream has taken over. input_problem asks the same questions without opening anything, and
 * read_stream drains a stream up to a limit.
 */
#include "base/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vexo {

namespace {

std::string cannot_open(int error) { return std::string("cannot open: ") + std::strerror(error); }

} // namespace

input_file::input_file(input_file&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), missing_(other.missing_), problem_(std::move(other.problem_)),
      status_(other.status_) {}

input_file& input_file::operator=(input_file&& other) noexcept {
    // Without this test a self-move would close the descriptor and keep its number, to be closed
    // again later.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        missing_ = other.missing_;
        problem_ = std::move(other.problem_);
        status_ = other.status_;
    }
    return *this;
}

input_file::~input_file() {
    if (fd_ >= 0) ::close(fd_);
}

int input_file::release() { return std::exchange(fd_, -1); }

std::string input_kind_problem(mode_t mode, input_kinds kinds) {
    if (S_ISREG(mode)) return {};
    if (S_ISCHR(mode)) return kinds == input_kinds::files_and_devices ? "" : "is a device, not a file";
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISBLK(mode)) return "is a block device, not a file";
    return "is not a file";
}

input_file open_input(const char* path, input_kinds kinds) {
    input_file in;
    if (path == nullptr || *path == '\0') {
        in.problem_ = "no file named";
        return in;
    }
    // What the name is, links followed, before opening it: opening a FIFO for reading waits
    // for a writer, and reading one waits for its data.
    struct stat named {};
    if (::stat(path, &named) != 0) {
        // errno is used before any other call can change it; only ENOENT counts as missing, so a
        // directory without search permission does not.
        in.missing_ = errno == ENOENT;
        in.problem_ = cannot_open(errno);
        return in;
    }
    in.problem_ = input_kind_problem(named.st_mode, kinds);
    if (!in.problem_.empty()) return in;

    // O_NONBLOCK keeps the open from waiting if the name became a FIFO since the stat; O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        in.missing_ = errno == ENOENT;
        in.problem_ = cannot_open(errno);
        return in;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        // The message is built before the close, which may overwrite errno.
        in.problem_ = cannot_open(errno);
        ::close(fd);
        return in;
    }
    in.problem_ = input_kind_problem(opened.st_mode, kinds);
    if (!in.problem_.empty()) {
        ::close(fd);
        return in;
    }
    // A regular file reads as it always does. A device stays non-blocking: a terminal or a
    // serial line with nothing to give ends the read instead of waiting for it.
    if (S_ISREG(opened.st_mode)) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    // Set only after both checks passed, so a refused input_file tests false.
    in.fd_ = fd;
    in.status_ = opened;
    return in;
}

input_stream open_input_stream(const char* path, std::string* problem, input_kinds kinds) {
    input_stream none(nullptr, std::fclose);
    input_file in = open_input(path, kinds);
    if (!in) {
        if (problem) *problem = in.problem();
        return none;
    }
    std::FILE* file = ::fdopen(in.fd(), "r");
    if (file == nullptr) {
        if (problem) *problem = cannot_open(errno);
        return none;
    }
    // The stream's fclose now closes the descriptor; without the release, in would close it too on
    // return. When fdopen fails, in still owns it and closes it.
    in.release();
    if (problem) problem->clear();
    return input_stream(file, std::fclose);
}

std::string input_problem(const char* path) {
    if (path == nullptr || *path == '\0') return {};
    struct stat named {};
    if (::stat(path, &named) != 0) return errno == ENOENT ? "" : cannot_open(errno);
    std::string why = input_kind_problem(named.st_mode);
    if (why.empty() && ::access(path, R_OK) != 0) why = cannot_open(errno);
    return why;
}

bool read_stream(std::FILE* in, std::size_t limit, std::string* out, bool* over) {
    out->clear();
    *over = false;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
        out->append(buffer, got);
        // Exactly limit bytes is not over. With a limit of 100000 and a longer file, two full
        // reads make 131072 bytes, cut back to 100000.
        if (out->size() > limit) {
            out->resize(limit);
            *over = true;
            break;
        }
    }
    return !std::ferror(in);
}

} // namespace vexo
