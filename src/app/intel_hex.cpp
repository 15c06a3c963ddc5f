// Intel HEX as this program reads and writes it: data records (type 00) and the end record
// (type 01), one per line; checksums are written but never checked on reading.
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/file_write.h"
#include "app/images.h"

namespace vexo {
namespace {

// Lines are read in pieces of at most this many characters; the rest of a longer line comes
// as a piece of its own, which does not start with ":" and so fails the read.
constexpr int hex_line_read = 255;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte written as two hex digits at line[at], or -1. Never looks past the text's end.
int hex_pair(const char* line, std::size_t length, std::size_t at) {
    if (at + 2 > length) return -1;
    const int high = hex_digit(line[at]);
    const int low = hex_digit(line[at + 1]);
    return high < 0 || low < 0 ? -1 : high << 4 | low;
}

// Reads the file; the byte of address A (for A < limit) goes to base[A - offset]. A relocated
// read passes the file's lowest address as offset, so no pointer below base is ever formed.
int hex_read_into(const char* path, uint8_t* base, int offset, uint16_t* out_lowest, int limit) {
    if (path == nullptr || *path == '\0') return 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "r"), std::fclose);
    if (!file) return 0;
    int lowest = 0xFFFF;
    int highest_end = 0;
    std::array<char, hex_line_read + 1> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), file.get())) {
        const char* line = buffer.data();
        const std::size_t length = std::strlen(line);
        if (line[0] != ':') return 0;
        const int count = hex_pair(line, length, 1);
        if (count < 0) return 0;
        if (count == 0) break;
        const int address_high = hex_pair(line, length, 3);
        const int address_low = hex_pair(line, length, 5);
        if (address_high < 0 || address_low < 0) return 0;
        const int address = address_high << 8 | address_low;
        const int type = hex_pair(line, length, 7);
        if (type == 1) break;
        if (type != 0) return 0;
        int stored = 0;
        for (int i = 0; i < count && address + i < limit; ++i) {
            const int value = hex_pair(line, length, 9 + 2 * static_cast<std::size_t>(i));
            if (value < 0) return 0;
            if (base && address + i >= offset) base[address + i - offset] = static_cast<uint8_t>(value);
            ++stored;
        }
        const int size = base ? stored : count;
        if (address < lowest) lowest = address;
        if (address + size > highest_end) highest_end = address + size;
    }
    if (out_lowest) *out_lowest = static_cast<uint16_t>(lowest);
    return highest_end - lowest >= 0 ? highest_end - lowest : 0;
}

} // namespace

int hex_read(const char* path, uint8_t* destination, uint16_t* out_lowest, int limit) {
    return hex_read_into(path, destination, 0, out_lowest, limit);
}

int hex_read_relocated(const char* path, uint8_t* destination, uint16_t* out_lowest, int length) {
    uint16_t lowest = 0;
    if (hex_read_into(path, nullptr, 0, &lowest, 0xFFFF) == 0) return 0;
    if (out_lowest) *out_lowest = lowest;
    return hex_read_into(path, destination, lowest, nullptr, length + lowest);
}

int hex_write_file(const char* path, const uint8_t* memory, int start, int length) {
    if (path == nullptr || *path == '\0' || memory == nullptr || start < 0 || length < 0) return 0;
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<std::size_t>(length / 16 + 2) * 44);
    auto put_byte = [&](unsigned value) {
        text += digits[value >> 4 & 0xF];
        text += digits[value & 0xF];
    };
    const long long end = static_cast<long long>(start) + length;
    for (long long offset = start; offset < end; offset += 16) {
        const unsigned count = static_cast<unsigned>(end - offset < 16 ? end - offset : 16);
        const unsigned address = static_cast<unsigned>(offset) & 0xFFFF;
        unsigned sum = count + (address >> 8) + (address & 0xFF);
        text += ':';
        put_byte(count);
        put_byte(address >> 8);
        put_byte(address & 0xFF);
        put_byte(0);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned value = memory[offset + i];
            sum += value;
            put_byte(value);
        }
        put_byte((0x100 - (sum & 0xFF)) & 0xFF);
        text += '\n';
    }
    text += ":00000001FF\n";
    return write_file_replacing(path, text) ? length : 0;
}

} // namespace vexo
