#pragma once
// Opening a file the program reads, without ever waiting. A regular file is read; so is a
// character device, which a user only names on purpose (/dev/null as an empty file). A FIFO, a
// socket, a directory or a block device is refused before anything opens it, since reading one
// could hold the program up for ever. The open itself does not wait either, and what it opened
// is looked at again, so a name swapped for a FIFO in between is refused too.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace vexo {

enum class input_kinds : uint8_t {
    files_and_devices, // regular files and character devices
    files_only,        // regular files alone: looking inside a file to list it
};

// A descriptor open for reading, closed when it goes; or why there is none.
class input_file {
  public:
    input_file() = default;
    input_file(input_file&& other) noexcept;
    input_file& operator=(input_file&& other) noexcept;
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;
    ~input_file();

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The descriptor is the caller's from now on.
    int release();
    // Nothing at the path (the caller may make the file).
    bool missing() const { return missing_; }
    // "cannot open: No such file or directory", "is a FIFO, not a file", "is a directory" ...
    const std::string& problem() const { return problem_; }
    // Of the file opened.
    const struct stat& status() const { return status_; }

  private:
    friend input_file open_input(const char* path, input_kinds kinds);
    int fd_ = -1;
    bool missing_ = false;
    std::string problem_;
    struct stat status_ {};
};

// Opens path for reading as above; false, with the reason in problem(), when refused.
input_file open_input(const char* path, input_kinds kinds = input_kinds::files_and_devices);

using input_stream = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
// The same as a stdio stream; null, with the reason in problem when given, when refused.
input_stream open_input_stream(const char* path, std::string* problem = nullptr,
                               input_kinds kinds = input_kinds::files_and_devices);

// Why a file of this mode is not one to read ("is a FIFO, not a file"); empty when it is.
std::string input_kind_problem(mode_t mode, input_kinds kinds = input_kinds::files_and_devices);

// Why the file at path, which is there, could not be read: for a message after a read that
// gave nothing. Empty when it reads, and when there is nothing at the path.
std::string input_problem(const char* path);

// What is left of the stream into out, at most limit bytes; *over says whether there was more
// (which is not read). False when the stream failed.
bool read_stream(std::FILE* in, std::size_t limit, std::string* out, bool* over);

} // namespace vexo
