#pragma once
// Writing a file the user cares about. The bytes go to a new temporary file in the target's
// directory, which replaces the target only after every byte was written, flushed to the disk
// and the file closed without error; a crash or a full disk therefore leaves the old file whole.
#include <cstddef>
#include <string_view>

namespace vexo {

// The steps of a write, replaceable so that a test can make any of them fail.
struct file_write_ops {
    int (*create)(const char* path);                           // a new file: descriptor, or -1
    long (*write)(int fd, const void* data, std::size_t size); // bytes written, or -1
    int (*sync)(int fd);                                       // 0 when the bytes reached the disk
    int (*close)(int fd);                                      // 0 on success
    int (*rename)(const char* from, const char* to);           // 0 on success
};

file_write_ops default_file_write_ops();
extern file_write_ops file_write;

// true when the file at path now holds exactly these bytes; false leaves it as it was.
bool write_file_replacing(const char* path, std::string_view bytes);

} // namespace vexo
