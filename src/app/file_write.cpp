/*
 * Replaces a file's contents by way of a temporary file beside it. The system calls go through the
 * file_write table, which starts out with the POSIX defaults, so a failure at each of those steps
 * can be provoked. A write creates the temporary, copies the old permissions, writes, syncs,
 * closes and renames, in that order. A failure after creation unlinks the temporary and leaves the
 * target alone.
 */
#include "app/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace vexo {

file_write_ops default_file_write_ops() {
    return {
        [](const char* path) { return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); },
        [](int fd, const void* data, std::size_t size) { return static_cast<long>(::write(fd, data, size)); },
        [](int fd) { return ::fsync(fd); },
        [](int fd) { return ::close(fd); },
        [](const char* from, const char* to) { return std::rename(from, to); },
    };
}

file_write_ops file_write = default_file_write_ops();

namespace {

// The target's directory with its "/", or nothing for a name in the current directory.
std::string directory_prefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "a/b.hex" gives "a/". Staying in the target's directory matters because rename cannot cross
    // file systems.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name of our own beside the target, short whatever the target's name is.
int create_temporary(const std::string& target, std::string* temporary) {
    static unsigned counter = 0;
    const std::string base = directory_prefix(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = base + ".vexo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        const int fd = file_write.create(temporary->c_str());
        if (fd >= 0) return fd;
        // Only a taken name is worth another try; other errors would most likely repeat.
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const long written = file_write.write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // Zero progress counts as failure, or the loop might never end.
        if (written <= 0 || static_cast<std::size_t>(written) > bytes.size()) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool write_file_replacing(const char* path, std::string_view bytes) {
    if (path == nullptr || *path == '\0') return false;
    const std::string target = path;
    std::string temporary;
    const int fd = create_temporary(target, &temporary);
    if (fd < 0) return false;
    // A file that is replaced keeps its permissions.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);
    const bool written = write_all(fd, bytes) && file_write.sync(fd) == 0;
    // Closed even when writing failed, so the descriptor is not leaked.
    const bool closed = file_write.close(fd) == 0;
    if (written && closed && file_write.rename(temporary.c_str(), target.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

} // namespace vexo
