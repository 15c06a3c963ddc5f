// The RAM image: Intel HEX at absolute addresses. The restart area 0x0000-0x003F is not saved,
// since every reset puts the base image there.
#include "app/images.h"
#include "cpu/z80.h"

namespace vexo {

void load_ram_image(const char* path) { hex_read(path, z80_memory.data(), nullptr, 0x8000); }

int save_ram_image(const char* path) { return hex_write_file(path, z80_memory.data(), 0x0040, 0x7FC0); }

} // namespace vexo
