#include "base/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vexo {

// Constant-initialised, so the steps sit in read-only memory and nothing can change them.
constinit const file_write_ops system_file_write = {
    [](const char* path, unsigned mode) {
        return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    },
    [](int fd, const void* data, std::size_t size) { return static_cast<long>(::write(fd, data, size)); },
    [](int fd) { return ::fsync(fd); },
    [](int fd) { return ::close(fd); },
    [](const char* from, const char* to) { return std::rename(from, to); },
    [](const char* directory) {
        const int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return -1;
        const int synced = ::fsync(fd);
        ::close(fd);
        return synced;
    },
};

namespace {

// Symbolic links followed before giving up, as the kernel does.
constexpr int max_links = 40;

// The system's words for an error, starting in lower case to sit inside a message.
std::string reason_of(int error) {
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
        (text.size() < 2 || text[1] < 'A' || text[1] > 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// The target's directory with its "/", or nothing for a name in the current directory.
std::string directory_prefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The directory itself, for opening it.
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A descriptor of this process named through /proc or /dev/fd (the target of /dev/stdout):
// writing there means writing to the open descriptor, not replacing the file behind it.
bool own_descriptor(std::string_view path, int* fd) {
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view prefix :
         {std::string_view("/proc/self/fd/"), std::string_view("/proc/thread-self/fd/"),
          std::string_view("/dev/fd/"), std::string_view(own)}) {
        if (path.substr(0, prefix.size()) != prefix) continue;
        const std::string_view number = path.substr(prefix.size());
        if (!all_digits(number)) return false;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), *fd);
        return ec == std::errc() && end == number.data() + number.size();
    }
    return false;
}

// Where a write to a path lands once symbolic links are followed.
struct target {
    std::string path;      // the file itself, no longer a link
    bool exists = false;   // false: a new regular file is made at path
    struct stat status {}; // when it exists
    int descriptor = -1;   // an open descriptor of ours that the path names
};

// Follows links from path; empty on success, else why the target cannot be found.
std::string resolve(const char* path, target* out) {
    std::string current = path;
    for (int hop = 0; hop <= max_links; ++hop) {
        if (own_descriptor(current, &out->descriptor)) {
            if (::fcntl(out->descriptor, F_GETFD) == -1) return reason_of(errno);
            out->path = current;
            return {};
        }
        out->descriptor = -1;
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno != ENOENT) return reason_of(errno);
            out->path = current;
            out->exists = false;
            return {};
        }
        if (!S_ISLNK(status.st_mode)) {
            out->path = current;
            out->exists = true;
            out->status = status;
            return {};
        }
        std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 0) + 256, '\0');
        for (;;) {
            const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
            if (length < 0) return reason_of(errno);
            if (static_cast<std::size_t>(length) < link.size()) {
                link.resize(static_cast<std::size_t>(length));
                break;
            }
            link.resize(link.size() * 2); // the link grew since lstat
        }
        if (link.empty()) return reason_of(ENOENT);
        // A relative target is relative to the link's own directory.
        current = link[0] == '/' ? link : directory_prefix(current) + link;
    }
    return reason_of(ELOOP);
}

// SIGPIPE held back while writing to a pipe or FIFO whose reader may have gone: the write then
// fails with EPIPE instead of ending the program. A signal this raises is taken back afterwards.
class pipe_signal_held {
  public:
    pipe_signal_held() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        was_pending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~pipe_signal_held() {
        sigset_t pending;
        sigemptyset(&pending);
        if (!was_pending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            while (sigtimedwait(&pipe_, nullptr, &now) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    pipe_signal_held(const pipe_signal_held&) = delete;
    pipe_signal_held& operator=(const pipe_signal_held&) = delete;

  private:
    sigset_t pipe_{};
    sigset_t previous_{};
    bool was_pending_ = false;
};

std::string write_all(int fd, std::string_view bytes, const file_write_ops& ops) {
    while (!bytes.empty()) {
        const long written = ops.write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor left non-blocking by whoever opened it: wait until it takes more.
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return reason_of(errno);
            continue;
        }
        if (written < 0) return errno == EPIPE ? "the reader closed the pipe" : reason_of(errno);
        if (written == 0) return "the disk took no more bytes";
        if (static_cast<std::size_t>(written) > bytes.size())
            return "the system wrote more bytes than it was given";
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// A sync that a device or pipe cannot do is not a failure of the write.
std::string sync_in_place(int fd, const file_write_ops& ops) {
    if (ops.sync(fd) == 0) return {};
    if (errno == EINVAL || errno == EROFS || errno == ENOTSUP || errno == EOPNOTSUPP) return {};
    return reason_of(errno);
}

// Writes into what is there: a device, a FIFO.
std::string write_in_place(const target& where, std::string_view bytes, const file_write_ops& ops) {
    const bool fifo = S_ISFIFO(where.status.st_mode);
    // A FIFO without a reader would block the open until one comes; fail at once instead.
    const int fd = ::open(where.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
    if (fd < 0) return fifo && errno == ENXIO ? "no reader on the FIFO" : reason_of(errno);
    std::string why;
    if (fifo) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) why = reason_of(errno);
    }
    if (why.empty()) {
        const pipe_signal_held held;
        why = write_all(fd, bytes, ops);
    }
    if (why.empty()) why = sync_in_place(fd, ops);
    if (ops.close(fd) != 0 && why.empty()) why = reason_of(errno);
    return why;
}

// Parses ".vexo-<pid>-<n>.tmp", n being any decimal number.
bool temporary_name_pid(std::string_view name, long* pid) {
    constexpr std::string_view head = ".vexo-", tail = ".tmp";
    if (name.size() <= head.size() + tail.size() || name.substr(0, head.size()) != head ||
        name.substr(name.size() - tail.size()) != tail)
        return false;
    const std::string_view middle = name.substr(head.size(), name.size() - head.size() - tail.size());
    const std::size_t dash = middle.find('-');
    if (dash == std::string_view::npos || !all_digits(middle.substr(0, dash)) ||
        !all_digits(middle.substr(dash + 1)))
        return false;
    const auto [end, ec] = std::from_chars(middle.data(), middle.data() + dash, *pid);
    return ec == std::errc() && end == middle.data() + dash && *pid > 0 && static_cast<pid_t>(*pid) == *pid;
}

// Temporary files left in the directory by runs that were killed before they could remove them.
// Those of processes still alive (or not ours to ask about) are theirs and stay.
void remove_stale_temporaries(const std::string& directory) {
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(listing)) {
        long pid = 0;
        if (!temporary_name_pid(entry->d_name, &pid) || pid == self) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH)
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

// What tells apart the temporary files of one process: random bits, so that two writers need
// share no counter; the clock where no randomness is to be had, a name taken being tried again.
uint64_t temporary_suffix() {
    uint64_t value = 0;
#ifdef __EMSCRIPTEN__
    // The browser's runtime has no getrandom; getentropy reads the same source.
    if (::getentropy(&value, sizeof value) == 0) return value;
#else
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
#endif
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// A name of our own beside the target, short whatever the target's name is.
int create_temporary(const std::string& target_path, unsigned mode, std::string* temporary,
                     const file_write_ops& ops) {
    const std::string base = directory_prefix(target_path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary =
            base + ".vexo-" + std::to_string(::getpid()) + "-" + std::to_string(temporary_suffix()) + ".tmp";
        const int fd = ops.create(temporary->c_str(), mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Writes a new file beside the target and renames it over the target.
std::string replace_regular(const target& where, std::string_view bytes, const file_write_ops& ops) {
    const std::string directory = directory_of(where.path);
    remove_stale_temporaries(directory);
    // The file is created with the final mode (umask narrows a new one), so it is never more
    // open than the result; an old file's exact mode and owner are then put back.
    const unsigned mode = where.exists ? where.status.st_mode & 07777 : 0666;
    std::string temporary;
    const int fd = create_temporary(where.path, mode, &temporary, ops);
    if (fd < 0) return reason_of(errno);
    struct stat made {};
    if (where.exists && ::fstat(fd, &made) == 0) {
        // Best effort: a file system without owners or modes keeps what it gives. A change of
        // owner clears the set-user-ID bits, so the mode is put back after it.
        bool kept = true;
        const bool other_owner = made.st_uid != where.status.st_uid || made.st_gid != where.status.st_gid;
        if (other_owner) kept = ::fchown(fd, where.status.st_uid, where.status.st_gid) == 0;
        if (other_owner || (made.st_mode & 07777) != mode)
            kept = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && kept;
        static_cast<void>(kept);
    }
    std::string why = write_all(fd, bytes, ops);
    if (why.empty() && ops.sync(fd) != 0) why = reason_of(errno);
    if (ops.close(fd) != 0 && why.empty()) why = reason_of(errno);
    if (why.empty() && ops.rename(temporary.c_str(), where.path.c_str()) != 0) why = reason_of(errno);
    if (!why.empty()) {
        ::unlink(temporary.c_str());
        return why;
    }
    // The new name is in place; a directory that cannot be synced does not undo that.
    ops.sync_directory(directory.c_str());
    return {};
}

} // namespace

std::string write_file(const char* path, std::string_view bytes, const file_write_ops& ops) {
    if (path == nullptr || *path == '\0') return "no file name given";
    target where;
    const std::string why = resolve(path, &where);
    if (!why.empty()) return why;
    if (where.descriptor >= 0) return write_descriptor(where.descriptor, bytes, ops);
    // A file the user may not write is not replaced, though its directory would let the rename
    // through: the user's own shell refuses "echo x > file" there, and so does this program.
    if (where.exists && S_ISREG(where.status.st_mode) && ::access(where.path.c_str(), W_OK) != 0)
        return reason_of(errno);
    if (!where.exists || S_ISREG(where.status.st_mode)) return replace_regular(where, bytes, ops);
    if (S_ISDIR(where.status.st_mode)) return reason_of(EISDIR);
    return write_in_place(where, bytes, ops);
}

bool write_file_replacing(const char* path, std::string_view bytes, const file_write_ops& ops) {
    return write_file(path, bytes, ops).empty();
}

std::string write_descriptor(int fd, std::string_view bytes, const file_write_ops& ops) {
    std::string why;
    {
        const pipe_signal_held held;
        why = write_all(fd, bytes, ops);
    }
    return why.empty() ? sync_in_place(fd, ops) : why;
}

bool write_identity(const char* path, file_identity* out) {
    *out = {};
    if (path == nullptr || *path == '\0') return false;
    struct stat status {};
    const auto from = [out](const struct stat& st) {
        out->exists = true;
        out->device = st.st_dev;
        out->inode = st.st_ino;
        out->mode = st.st_mode;
        return true;
    };
    if (std::string_view(path) == "-") return ::fstat(STDOUT_FILENO, &status) == 0 && from(status);
    target where;
    if (!resolve(path, &where).empty()) return false;
    if (where.descriptor >= 0) return ::fstat(where.descriptor, &status) == 0 && from(status);
    if (where.exists) return from(where.status);
    const std::size_t slash = where.path.rfind('/');
    if (::stat(directory_of(where.path).c_str(), &status) != 0) return false;
    out->device = status.st_dev;
    out->inode = status.st_ino;
    out->name = slash == std::string::npos ? where.path : where.path.substr(slash + 1);
    return true;
}

std::string file_write_problem(const char* path) {
    if (path == nullptr || *path == '\0') return "no file name given";
    target where;
    const std::string why = resolve(path, &where);
    if (!why.empty()) return why;
    if (where.descriptor >= 0) {
        const int flags = ::fcntl(where.descriptor, F_GETFL);
        if (flags == -1) return reason_of(errno);
        return (flags & O_ACCMODE) == O_RDONLY ? "not open for writing" : "";
    }
    if (where.exists && S_ISDIR(where.status.st_mode)) return reason_of(EISDIR);
    if (where.exists && !S_ISREG(where.status.st_mode))
        return ::access(where.path.c_str(), W_OK) == 0 ? "" : reason_of(errno);
    // The file is written beside itself and renamed into place, so its directory must take new files.
    const std::string directory = directory_of(where.path);
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) return reason_of(errno);
    if (!S_ISDIR(status.st_mode)) return reason_of(ENOTDIR);
    return ::access(directory.c_str(), W_OK | X_OK) == 0 ? "" : reason_of(errno);
}

} // namespace vexo
