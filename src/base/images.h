#pragma once
// Intel HEX text, whole-file binary reads and writes, the ROM bank store and the RAM image.
// File operations return 0 for failure; writes replace their file only when complete.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file_write.h"

namespace vexo {

struct machine;

inline constexpr int rom_bank_size = 16384;

struct rom_state {
    std::vector<uint8_t> rom_bank_store; // rom_bank_count banks of 16 KB, allocated once
    int rom_bank_count = 0;
    uint8_t rom_bank = 0; // bank shown at 0xC000
    uint8_t ex_bank = 0;  // what the window at 0x8000 shows
};

// "base.bin"/"base.txt" and "romNN.bin"/"romNN.txt" from the directory: 1 on success or for an
// empty directory text, 0 when the base image or bank 0 is missing or short. problem, when
// given, names the file of the base image or of the bank that ended the count, with what is
// wrong with it, when one of its files is there but could not be read whole ("roms/rom03.txt:
// line 12: wrong checksum (read 3C, expected 3D)", "roms/rom01.bin: 16000 bytes, a bank is
// 16384"); it is left empty when the banks simply end (neither file of the next one is there).
int load_rom(machine& m, const char* directory, std::string* problem = nullptr);
// What keeps a ROM directory that load_rom refused from giving a ROM: the directory itself
// ("no such directory"), or the files missing in it ("no base.bin or base.txt").
std::string rom_dir_problem(const std::string& directory);
// Bank n (-1 for the base image) into destination, or only measured without one: the bytes
// obtained, from the binary file when it has any, else from the Intel HEX file.
unsigned load_rom_file(uint8_t* destination, const char* directory, int bank, unsigned length);
// Into RAM at the file's own addresses below 0x8000, all or nothing: a file that does not read
// whole, end record included, stores no byte. false for a missing or bad file.
bool load_ram_image(machine& m, const char* path);
// 0x0040-0x7FFF as Intel HEX; 0 when the file could not be written (or the path is empty).
int save_ram_image(const machine& m, const char* path);

// Why a read failed; fault empty when it succeeded. line is 0 for faults of the whole file.
struct hex_error {
    int line = 0;
    std::string fault;
    std::string text() const; // "line 1001: wrong checksum (read 3C, expected 3D)" or "is a directory"
};

// Reads destination[address] for every address below limit (destination holds limit bytes, or
// is null to only check and measure). Returns highest end - lowest address, 0 on any failure
// (error, when given, says why); bytes stored before a bad line stay stored. A file with no
// data record yields 0 with no fault.
int hex_read(const char* path, uint8_t* destination, uint16_t* out_lowest, int limit,
             hex_error* error = nullptr);
// Like hex_read, but the byte of address A goes to destination[A - lowest address of the file],
// for A below lowest + length (destination holds length bytes).
int hex_read_relocated(const char* path, uint8_t* destination, uint16_t* out_lowest, int length,
                       hex_error* error = nullptr);
// What a read met besides its data: the addresses of the data bytes it did not store because
// they lie at or above its limit, and whether the end record came.
struct hex_past_limit {
    int first = -1, last = -1; // -1: none
    bool ended = false;
};
// The same reader over a stream the caller opened. With end_required, a file that ends
// without the end record (type 01) is a fault "no end record" (a RAM image cut short). past,
// when given, receives the range of the bytes at or above the limit.
int hex_read_stream(std::FILE* file, uint8_t* destination, uint16_t* out_lowest, int limit, hex_error* error,
                    bool end_required, hex_past_limit* past = nullptr);
// A RAM image from the stream, all or nothing as load_ram_image; error says why it was refused.
bool read_ram_image(machine& m, std::FILE* file, hex_error* error);
// memory[start .. start + length - 1] as 16-byte records and the end record; memory must hold
// start + length bytes. Returns length, or 0 when the file could not be written.
int hex_write_file(const char* path, const uint8_t* memory, int start, int length,
                   const file_write_ops& ops = system_file_write);
// The text hex_write_file writes; empty for a range it refuses.
std::string hex_text(const uint8_t* memory, int start, int length);
// With a destination: up to maximum bytes from the start of the file, the count read. Without:
// the file's length, at most maximum. 0 when the file cannot be opened or is not one to read
// (a FIFO, a socket, a directory; see input_file.h).
unsigned read_binary(const char* path, uint8_t* destination, unsigned maximum);
// The bytes as the whole file; returns length, or 0 when the file could not be written.
int write_binary(const char* path, const uint8_t* data, int length,
                 const file_write_ops& ops = system_file_write);

} // namespace vexo
