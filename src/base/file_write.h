#pragma once
// Writing a file the user cares about. A regular file is replaced whole: the bytes go to a new
// temporary file in the target's directory, which replaces the target only after every byte was
// written, flushed to the disk and the file closed without error; a crash or a full disk
// therefore leaves the old file whole. A symbolic link is followed and its target replaced the
// same way. A device or a FIFO is written in place and never replaced.
#include <cstddef>
#include <string>
#include <string_view>

namespace vexo {

// The steps of a write. Each write is given the steps it takes, so that a test can make a step
// of its own writes fail while every other write in the process goes on as usual.
struct file_write_ops {
    int (*create)(const char* path, unsigned mode);            // a new file: descriptor, or -1
    long (*write)(int fd, const void* data, std::size_t size); // bytes written, or -1
    int (*sync)(int fd);                                       // 0 when the bytes reached the disk
    int (*close)(int fd);                                      // 0 on success
    int (*rename)(const char* from, const char* to);           // 0 on success
    int (*sync_directory)(const char* directory);              // 0 when the rename reached the disk
};

// The system's own steps, which every write takes unless it is given others.
extern const file_write_ops system_file_write;

// Empty on success, else why the file could not be written ("read-only file system",
// "is a directory", "no reader on the FIFO", ...), in words for a one-line message. On failure
// a regular file is left as it was.
std::string write_file(const char* path, std::string_view bytes,
                       const file_write_ops& ops = system_file_write);

// true when the file at path now holds exactly these bytes; false leaves it as it was.
bool write_file_replacing(const char* path, std::string_view bytes,
                          const file_write_ops& ops = system_file_write);

// Writes the bytes to a descriptor that is open already (the standard output), where it stands.
// Empty on success, else why not, as write_file.
std::string write_descriptor(int fd, std::string_view bytes, const file_write_ops& ops = system_file_write);

// Empty when write_file could be tried at path (a regular file's directory takes new files, a
// device or FIFO is open to writing), else why not, in the same words. Nothing is created.
std::string file_write_problem(const char* path);

// Where a write to a path lands, to be compared with the files a run reads and its other
// outputs: the file it would replace or write into, links followed; for a file not there yet,
// its directory and its name. "-" is the standard output.
struct file_identity {
    bool exists = false;
    unsigned long long device = 0, inode = 0; // of the file, or of its directory when it is not there
    std::string name;                         // when it is not there: the name in that directory
    unsigned mode = 0;                        // of the file, when it is there
    bool same_as(const file_identity& other) const {
        return exists == other.exists && device == other.device && inode == other.inode && name == other.name;
    }
};
// false when the path cannot be resolved (nothing can be said of it; the write says why).
bool write_identity(const char* path, file_identity* out);

} // namespace vexo
