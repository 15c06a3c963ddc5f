// The RAM image over a run. It is read once, whole, into a scratch copy of RAM, so a file that
// breaks off half way stores nothing; an image that did not read is never written over.
// While the run lasts the file is held with an advisory lock (flock), so a second vexo on the
// same image is refused instead of silently losing one of the two runs' work at the end.
#include "frontends/sdl/ram_session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/file_write.h"
#include "base/images.h"
#include "base/input_file.h"
#include "machine/machine.h"
#include "config/config.h"
#include "config/config_names.h"
#include "cpu/z80.h"
#include "platform/platform.h"

namespace vexo {

ram_session_state ram_session{};

namespace {

constexpr int ram_image_limit = 0x8000;

std::string reason(int error) { return std::strerror(error); }

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The image's bytes into RAM when every line of it reads; RAM is untouched otherwise.
ram_open_status read_image(machine& m, int fd) {
    const int copy = ::dup(fd);
    if (copy < 0) {
        ram_session.problem = "cannot read: " + reason(errno);
        return ram_open_status::unusable;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(copy, "r"), std::fclose);
    if (!file) {
        ::close(copy);
        ram_session.problem = "cannot read: " + reason(errno);
        return ram_open_status::unusable;
    }
    // Nothing at all (a new empty file, /dev/null) is no image rather than a damaged one.
    const int first = std::fgetc(file.get());
    if (first == EOF && std::ferror(file.get())) {
        ram_session.problem = "cannot read: " + reason(errno);
        return ram_open_status::unusable;
    }
    if (first == EOF) return ram_open_status::none;
    std::ungetc(first, file.get());
    hex_error error;
    if (read_ram_image(m, file.get(), &error)) return ram_open_status::loaded;
    ram_session.problem = error.text();
    return ram_open_status::damaged;
}

// A name beside the image that nothing holds yet: NAME.bad, then NAME.bad.1, NAME.bad.2 ...
std::string bad_name(const std::string& target, int n) {
    return n == 0 ? target + ".bad" : target + ".bad." + std::to_string(n);
}

// The damaged bytes into a new file of their own, for file systems without hard links.
bool copy_into(int from, const std::string& to, mode_t mode, int* error) {
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0) return *error = errno, false;
    std::array<char, 65536> buffer{};
    bool fine = true;
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            fine = false;
            break;
        }
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                fine = false;
                break;
            }
            done += put;
        }
        if (!fine) break;
        at += got;
    }
    if (fine && ::fsync(out) != 0) fine = false;
    if (!fine) *error = errno;
    if (::close(out) != 0 && fine) fine = false, *error = errno;
    if (!fine) ::unlink(to.c_str());
    return fine;
}

// A session still open when the program ends (an exit from anywhere) is closed then: the lock
// dropped and an empty file of this run's own removed. Made after ram_session, so it goes first.
struct close_at_end {
    close_at_end() = default;
    close_at_end(const close_at_end&) = delete;
    close_at_end& operator=(const close_at_end&) = delete;
    ~close_at_end() { ram_session_close(); }
};
const close_at_end closer{};

void remember_read(const struct stat& held) {
    ram_session.read_known = true;
    ram_session.read_device = held.st_dev;
    ram_session.read_inode = held.st_ino;
    ram_session.read_size = held.st_size;
    ram_session.read_mtime_s = held.st_mtim.tv_sec;
    ram_session.read_mtime_ns = held.st_mtim.tv_nsec;
}

// Someone else's file is at the path now: not the one read (moved over it, or written there).
// A path with nothing at it any more has nothing to lose.
bool replaced_since_read() {
    if (!ram_session.read_known) return false;
    struct stat now {};
    if (::stat(ram_session.path.c_str(), &now) != 0) return false;
    return now.st_dev != ram_session.read_device || now.st_ino != ram_session.read_inode ||
           now.st_size != ram_session.read_size || now.st_mtim.tv_sec != ram_session.read_mtime_s ||
           now.st_mtim.tv_nsec != ram_session.read_mtime_ns;
}

// NAME.ram-YYYYMMDD-HHMMSS.hex beside the image NAME.EXT (-2, -3 ... when that is taken).
std::string beside_name() {
    const std::string& path = ram_session.path;
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string stem = has_extension ? path.substr(0, dot) : path;
    const std::string stamp = local_time_stamp();
    for (int n = 1;; ++n) {
        std::string name = stem;
        name.append(".ram-").append(stamp);
        if (n > 1) name.append("-").append(std::to_string(n));
        name.append(".hex");
        struct stat there {};
        if (::lstat(name.c_str(), &there) != 0 || n == 1000) return name;
    }
}

} // namespace

std::string data_directory_ram_path(const machine& m, std::string* why) {
    const std::string directory = user_data_directory();
    if (directory.empty()) {
        *why = "neither XDG_DATA_HOME nor HOME names a directory";
        return {};
    }
    if (std::string fault = make_directory_path(directory); !fault.empty()) {
        *why = "cannot make " + directory + ": " + fault;
        return {};
    }
    const auto index = static_cast<std::size_t>(m.config.model->index);
    return directory + "/ram-" + machine_names.at(index).name + ".hex";
}

ram_open_status ram_session_open(machine& m, const std::string& path) {
    ram_session_close();
    ram_session = {};
    ram_session.path = path;
    if (path.empty()) return ram_open_status::none;

    // The file the lock is taken on must still be the one at the path once the lock is held:
    // a run ending at that moment replaces it with its new image, which is the one to read.
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool created = false;
        int fd = -1;
        struct stat held {};
        if (input_file in = open_input(path.c_str())) {
            held = in.status();
            fd = in.release();
        } else if (in.missing()) {
            // No image yet: an empty file of our own carries the lock, so that two runs
            // starting on a new image exclude each other too.
            fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) return ram_open_status::none; // nothing to read; the save says what it can't
            created = true;
            if (::fstat(fd, &held) != 0) {
                ram_session.problem = "cannot read: " + reason(errno);
                ram_session.save_at_end = false;
                ::close(fd);
                return ram_open_status::unusable;
            }
        } else {
            // A FIFO, a socket, a directory, a file we may not read: reading it could wait for
            // ever or fail, and saving over it would lose what it is.
            ram_session.problem = in.problem();
            ram_session.save_at_end = false;
            return ram_open_status::unusable;
        }
        // A device is read as it comes, never locked.
        if (S_ISREG(held.st_mode)) {
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                ::close(fd);
                ram_session.problem = "in use by another running vexo";
                ram_session.save_at_end = false;
                return ram_open_status::in_use;
            }
            struct stat now {};
            if (::stat(path.c_str(), &now) != 0 || !same_file(now, held)) {
                ::close(fd);
                continue;
            }
        }
        ram_session.lock_fd = fd;
        ram_session.created = created;
        if (S_ISREG(held.st_mode)) remember_read(held);
        const ram_open_status status = read_image(m, fd);
        if (status == ram_open_status::damaged || status == ram_open_status::unusable)
            ram_session.save_at_end = false;
        return status;
    }
    return ram_open_status::none;
}

bool ram_session_keep_damaged(machine& m) {
    ram_session.save_at_end = false;
    if (ram_session.lock_fd < 0) return false;
    // Beside the file itself, when the setting names it through a symbolic link.
    char resolved[PATH_MAX];
    const std::string target = ::realpath(ram_session.path.c_str(), resolved) ? resolved : ram_session.path;
    struct stat held {};
    if (::fstat(ram_session.lock_fd, &held) != 0) return false;
    // A device has no bytes of its own to keep, and copying one (/dev/zero) would never end.
    if (!S_ISREG(held.st_mode)) {
        ram_session.problem += "; a device is not kept";
        return false;
    }
    for (int n = 0; n < 1000; ++n) {
        const std::string name = bad_name(target, n);
        // A second name for the same bytes costs nothing; a copy where links are not allowed.
        int error = ::link(target.c_str(), name.c_str()) == 0 ? 0 : errno;
        if (error != 0 && error != EEXIST &&
            copy_into(ram_session.lock_fd, name, held.st_mode & 07777, &error))
            error = 0;
        if (error == EEXIST) continue;
        if (error != 0) {
            ram_session.problem += "; cannot keep a copy of it: " + reason(error);
            return false;
        }
        ram_session.kept_as = name;
        ram_session.save_at_end = true;
        std::fill(m.memory.begin(), m.memory.begin() + ram_image_limit, uint8_t{0});
        return true;
    }
    ram_session.problem += "; cannot keep a copy of it: too many earlier copies";
    return false;
}

std::string ram_session_save(const machine& m) {
    if (ram_session.path.empty() || !ram_session.save_at_end) return {};
    const std::string text = hex_text(m.memory.data(), 0x0040, 0x7FC0);
    // Once the image was found replaced, every later save of the run goes to the same file beside it.
    if (!ram_session.saved_beside.empty() || replaced_since_read()) {
        const bool first = ram_session.saved_beside.empty();
        const std::string beside = first ? beside_name() : ram_session.saved_beside;
        if (const std::string why = write_file(beside.c_str(), text, *m.sio.file_ops); !why.empty())
            return "the RAM image " + ram_session.path +
                   " was replaced during the run, and this run's RAM cannot be saved as " + beside + ": " +
                   why;
        ram_session.saved_beside = beside;
        if (first)
            std::fprintf(
                stderr,
                "vexo: the RAM image %s was replaced during the run and stays as it is; this run's RAM "
                "is saved as %s\n",
                ram_session.path.c_str(), beside.c_str());
        return {};
    }
    const std::string why = write_file(ram_session.path.c_str(), text, *m.sio.file_ops);
    if (why.empty()) {
        // Said once, when the image is first made: nothing else tells where the RAM went.
        if (ram_session.created && ram_session.in_data_directory)
            std::fprintf(stderr, "vexo: the RAM is kept in %s for the next run (ram_path names another file)\n",
                         shown_path(ram_session.path).c_str());
        ram_session.created = false;
        // The file is this run's own now: a later save of the run (the page saves as it runs)
        // compares with it.
        if (struct stat now{}; ::stat(ram_session.path.c_str(), &now) == 0 && S_ISREG(now.st_mode))
            remember_read(now);
        return {};
    }
    return "cannot save the RAM image " + ram_session.path + ": " + why;
}

void ram_session_close() {
    if (ram_session.lock_fd < 0) return;
    if (ram_session.created) {
        // Only the empty file this run made, still in place and still empty.
        struct stat held {
        }, now{};
        if (::fstat(ram_session.lock_fd, &held) == 0 && held.st_size == 0 &&
            ::stat(ram_session.path.c_str(), &now) == 0 && same_file(held, now) && now.st_size == 0)
            ::unlink(ram_session.path.c_str());
        ram_session.created = false;
    }
    ::close(ram_session.lock_fd);
    ram_session.lock_fd = -1;
}

} // namespace vexo
