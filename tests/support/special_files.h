#pragma once
// Entries that are not regular files, for tests of what reads them: a FIFO no one writes to, a
// FIFO held open by a writer that never writes (a blocking read of it never ends), a directory,
// a socket, and a link to /dev/null. A reader that opened or read any of the first four the
// ordinary way would hang the test, which its time limit then fails.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace vexo::testing_support {

enum class special_kind { fifo, fifo_with_writer, directory, socket, null_device };

struct special_case {
    const char* name;
    special_kind kind;
    const char* problem; // why a reader refuses it; empty for the device, which reads as empty
};

inline constexpr special_case special_cases[] = {
    {"a FIFO no one writes to", special_kind::fifo, "is a FIFO, not a file"},
    {"a FIFO whose writer never writes", special_kind::fifo_with_writer, "is a FIFO, not a file"},
    {"a directory", special_kind::directory, "is a directory"},
    {"a socket", special_kind::socket, "is a socket, not a file"},
    {"a link to /dev/null", special_kind::null_device, ""},
};

// Makes the entry at path (which must not exist) and keeps what holds it so until it goes.
class special_entry {
  public:
    special_entry(special_kind kind, const std::string& path) : path_(path) {
        std::error_code error;
        switch (kind) {
        case special_kind::fifo: made_ = ::mkfifo(path.c_str(), 0600) == 0; break;
        case special_kind::fifo_with_writer:
            // Opened for reading and writing, which Linux allows on a FIFO without waiting: the
            // FIFO then has a writer for as long as this lives.
            made_ = ::mkfifo(path.c_str(), 0600) == 0 &&
                    (fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) >= 0;
            break;
        case special_kind::directory: made_ = std::filesystem::create_directory(path, error); break;
        case special_kind::socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (path.size() >= sizeof address.sun_path) break; // too long a name for a socket
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            made_ = fd_ >= 0 &&
                    ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    ::listen(fd_, 1) == 0;
            break;
        }
        case special_kind::null_device:
            std::filesystem::create_symlink("/dev/null", path, error);
            made_ = !error;
        }
    }
    ~special_entry() {
        if (fd_ >= 0) ::close(fd_);
        std::error_code ignored;
        if (made_) std::filesystem::remove(path_, ignored);
    }
    special_entry(const special_entry&) = delete;
    special_entry& operator=(const special_entry&) = delete;

    bool made() const { return made_; }

  private:
    std::string path_;
    int fd_ = -1;
    bool made_ = false;
};

} // namespace vexo::testing_support
