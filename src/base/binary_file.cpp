// Whole files as raw bytes.
#include <cstdio>
#include <string_view>

#include "base/file_write.h"
#include "base/images.h"
#include "base/input_file.h"

namespace vexo {

// Reads a file into a buffer, or only counts its bytes when destination is null, and writes one
// through write_file_replacing. Failure and an empty file both give 0, so the result alone cannot
// tell them apart.
unsigned read_binary(const char* path, uint8_t* destination, unsigned maximum) {
    if (path == nullptr || *path == '\0') return 0;
    const input_stream file = open_input_stream(path);
    if (!file) return 0;
    if (destination) return static_cast<unsigned>(std::fread(destination, 1, maximum, file.get()));
    // Measured by reading, which also gives the right answer for a device.
    unsigned total = 0;
    uint8_t scratch[4096];
    while (total < maximum) {
        // The last request is shortened to stay within maximum: for 5000 it asks for 4096, then
        // 904.
        const unsigned want = maximum - total < sizeof scratch ? maximum - total : unsigned{sizeof scratch};
        const std::size_t got = std::fread(scratch, 1, want, file.get());
        total += static_cast<unsigned>(got);
        if (got < want) break;
    }
    return total;
}

int write_binary(const char* path, const uint8_t* data, int length, const file_write_ops& ops) {
    // Null data is accepted with length 0, which writes an empty file.
    if (length < 0 || (data == nullptr && length > 0)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return write_file_replacing(path, bytes, ops) ? length : 0;
}

} // namespace vexo
