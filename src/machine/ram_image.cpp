// The RAM image: Intel HEX at absolute addresses. The restart area 0x0000-0x003F is not saved,
// since every reset puts the base image there.
#include <algorithm>
#include <array>
#include <cstdio>

#include "base/images.h"
#include "base/input_file.h"
#include "machine/machine.h"
#include "cpu/z80.h"

namespace vexo {

bool read_ram_image(machine& m, std::FILE* file, hex_error* error) {
    // Read whole into a copy first: a file that breaks off stores nothing. Addresses the file
    // does not name keep what RAM holds.
    std::array<uint8_t, 0x8000> scratch{};
    std::copy(m.memory.begin(), m.memory.begin() + 0x8000, scratch.begin());
    hex_read_stream(file, scratch.data(), nullptr, 0x8000, error, true);
    if (!error->fault.empty()) return false;
    std::copy(scratch.begin(), scratch.end(), m.memory.begin());
    return true;
}

bool load_ram_image(machine& m, const char* path) {
    if (path == nullptr || *path == '\0') return false;
    const input_stream file = open_input_stream(path);
    hex_error error;
    return file && read_ram_image(m, file.get(), &error);
}

int save_ram_image(const machine& m, const char* path) {
    return hex_write_file(path, m.memory.data(), 0x0040, 0x7FC0, *m.sio.file_ops);
}

} // namespace vexo
