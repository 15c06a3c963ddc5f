#pragma once
// Intel HEX text, whole-file binary reads and writes, the ROM bank store and the RAM image.
#include <cstdint>
#include <vector>

namespace vexo {

inline constexpr int rom_bank_size = 16384;

struct rom_state {
    std::vector<uint8_t> rom_bank_store; // rom_bank_count banks of 16 KB, allocated once
    int rom_bank_count = 0;
    uint8_t rom_bank = 0; // bank shown at 0xC000
    uint8_t ex_bank = 0;  // what the window at 0x8000 shows
};

extern rom_state rom;

int load_rom(const char* directory);
unsigned load_rom_file(uint8_t* destination, const char* directory, int bank, unsigned length);
void load_ram_image(const char* path);
int save_ram_image(const char* path);

int hex_read(const char* path, uint8_t* destination, uint16_t* out_lowest, int limit);
int hex_read_relocated(const char* path, uint8_t* destination, uint16_t* out_lowest, int length);
int hex_write_file(const char* path, const uint8_t* memory, int start, int length);
unsigned read_binary(const char* path, uint8_t* destination, unsigned maximum);
int write_binary(const char* path, const uint8_t* data, int length);

} // namespace vexo
