// The ROM banks from the ROM directory, each from its binary file or else its Intel HEX file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/images.h"
#include "base/input_file.h"
#include "machine/machine.h"
#include "cpu/z80.h"

namespace vexo {

namespace {

// The bank register is a byte, so no further bank could ever be shown.
constexpr int rom_bank_limit = 256;

std::string rom_file_name(const char* directory, int bank, const char* extension) {
    char name[16];
    if (bank < 0)
        std::snprintf(name, sizeof name, "base.%s", extension);
    else
        std::snprintf(name, sizeof name, "rom%02x.%s", static_cast<unsigned>(bank), extension);
    return std::string(directory) + "/" + name;
}

bool file_there(const std::string& name) {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0;
}

// Why neither form of the bank (or of the base image, length 64) was taken whole, when a file of
// it is there: the file and what is wrong with it ("roms/rom03.txt: line 12: wrong checksum
// (read 3C, expected 3D)"). Empty when neither file is there: the banks simply end.
std::string file_problem(const char* directory, int bank, unsigned length) {
    const char* whole = bank < 0 ? "the base image is 64" : "a bank is 16384";
    const std::string binary = rom_file_name(directory, bank, "bin");
    const std::string hex = rom_file_name(directory, bank, "txt");
    if (const std::string why = input_problem(binary.c_str()); !why.empty()) return binary + ": " + why;
    if (const unsigned size = read_binary(binary.c_str(), nullptr, length); size > 0)
        return binary + ": " + std::to_string(size) + " bytes, " + whole;
    // The binary file is missing or empty: the Intel HEX file was the one tried.
    if (!file_there(hex)) return file_there(binary) ? binary + ": empty" : std::string();
    if (const std::string why = input_problem(hex.c_str()); !why.empty()) return hex + ": " + why;
    hex_error error;
    const int span = hex_read_relocated(hex.c_str(), nullptr, nullptr, static_cast<int>(length), &error);
    if (!error.fault.empty()) return hex + ": " + error.text();
    return hex + ": covers " + std::to_string(span) + " bytes, " + whole;
}

void note_problem(const char* directory, int bank, unsigned length, std::string* problem) {
    if (problem != nullptr && problem->empty()) *problem = file_problem(directory, bank, length);
}

} // namespace

std::string rom_dir_problem(const std::string& dir) {
    struct stat status {};
    if (::stat(dir.c_str(), &status) != 0) return "no such directory";
    if (!S_ISDIR(status.st_mode)) return "not a directory";
    if (::access(dir.c_str(), R_OK | X_OK) != 0) return "cannot read it";
    const auto there = [&dir](const char* name) {
        return ::access((dir + "/" + name).c_str(), F_OK) == 0;
    };
    if (!there("base.bin") && !there("base.txt")) return "no base.bin or base.txt";
    if (!there("rom00.bin") && !there("rom00.txt")) return "no rom00.bin or rom00.txt";
    return "base image or bank 0 too short or damaged";
}

unsigned load_rom_file(uint8_t* destination, const char* directory, int bank, unsigned length) {
    if (directory == nullptr) return 0;
    const unsigned binary = read_binary(rom_file_name(directory, bank, "bin").c_str(), destination, length);
    if (binary > 0) return binary;
    const int hex = hex_read_relocated(rom_file_name(directory, bank, "txt").c_str(), destination, nullptr,
                                       static_cast<int>(length));
    return hex > 0 ? static_cast<unsigned>(hex) : 0;
}

int load_rom(machine& m, const char* directory, std::string* problem) {
    if (problem) problem->clear();
    if (directory == nullptr || *directory == '\0') return 1;
    // The base image is read straight into the restart area and kept from there.
    if (load_rom_file(m.memory.data(), directory, -1, 64) < 64) {
        note_problem(directory, -1, 64, problem);
        return 0;
    }
    std::copy_n(m.memory.begin(), m.boot.base_image.size(), m.boot.base_image.begin());

    int count = 0;
    while (count < rom_bank_limit && load_rom_file(nullptr, directory, count, rom_bank_size) == rom_bank_size)
        ++count;
    // The bank that ended the count: usually simply the first one not there.
    if (count < rom_bank_limit) note_problem(directory, count, rom_bank_size, problem);
    m.rom.rom_bank_count = count;
    if (count == 0) return 0;

    m.rom.rom_bank_store.assign(static_cast<std::size_t>(count) * rom_bank_size, 0);
    for (int bank = 0; bank < count; ++bank)
        load_rom_file(m.rom.rom_bank_store.data() + static_cast<std::size_t>(bank) * rom_bank_size, directory,
                      bank, rom_bank_size);
    m.rom.rom_bank = 0;
    m.rom.ex_bank = 0;
    std::copy_n(m.rom.rom_bank_store.begin(), rom_bank_size, m.memory.begin() + 0x8000);
    std::copy_n(m.rom.rom_bank_store.begin(), rom_bank_size, m.memory.begin() + 0xC000);
    return 1;
}

} // namespace vexo
