// Intel HEX as this program reads and writes it: one record per line, every checksum checked.
// Besides data (00) and the end record (01), the reader takes the extended address records
// (02 segment, 04 linear) that other tools write, as long as the data stays in the first 64 KB,
// and passes over start addresses (03, 05). Only the end record ends the file.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/file_write.h"
#include "base/hex_digit.h"
#include "base/images.h"
#include "base/input_file.h"

namespace vexo {
namespace {

// ":" LL AAAA TT, 255 data bytes and the checksum: the longest record there is.
constexpr std::size_t longest_record = 1 + 2 + 4 + 2 + 2 * 255 + 2;
// The most of a file read: sixteen times a file of every byte of 64 KB in records of one byte.
constexpr std::size_t hex_file_limit = 16u << 20;
// A byte-order mark some editors put at the start of a text file.
constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

bool is_blank(int c) { return c == ' ' || c == '\t'; }

std::string two_digits(unsigned value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

// One line without its end (CR, LF or CR LF) and without trailing blanks. At most a little more
// than a record is kept; too_long tells that something other than blanks came after that.
struct line_reader {
    explicit line_reader(std::FILE* from) : file(from) {}
    std::FILE* file;
    std::string text;
    bool too_long = false;
    std::size_t total = 0; // bytes read so far
    bool too_large = false;

    // False at the end of the file, when no line is left, and past the most a file is read.
    bool next() {
        text.clear();
        too_long = false;
        int c = std::getc(file);
        if (c == EOF) return false;
        for (; c != EOF && c != '\n' && c != '\r'; c = std::getc(file)) {
            // A device of endless records would be read for ever: no file of 64 KB is this long.
            if (++total > hex_file_limit) {
                too_large = true;
                return false;
            }
            if (text.size() < longest_record + sizeof byte_order_mark) {
                text += static_cast<char>(c);
            } else if (!is_blank(c)) {
                // The line is refused whatever follows, so the rest is not read: a device
                // without line ends (/dev/zero) ends the read here.
                too_long = true;
                return true;
            }
        }
        if (c == '\r') {
            const int after = std::getc(file);
            if (after != '\n' && after != EOF) std::ungetc(after, file);
        }
        while (!text.empty() && is_blank(static_cast<unsigned char>(text.back()))) text.pop_back();
        return true;
    }
};

// Reads one record's fields in order, summing the bytes for the checksum; the first fault wins.
struct record_parser {
    explicit record_parser(const std::string& text) : line(text) {}
    const std::string& line;
    std::size_t at = 1;
    unsigned sum = 0;
    std::string fault;

    int byte() {
        if (!fault.empty()) return -1;
        if (at + 2 > line.size()) {
            fault = "record shorter than its length";
            return -1;
        }
        const int high = hex_digit_value(line[at]);
        const int low = hex_digit_value(line[at + 1]);
        if (high < 0 || low < 0) {
            fault = "not a hex digit";
            return -1;
        }
        at += 2;
        sum += static_cast<unsigned>(high << 4 | low);
        return high << 4 | low;
    }
};

struct reader {
    uint8_t* base; // the byte of address A goes to base[A - offset]
    int offset;    // a relocated read passes the file's lowest address, so no pointer below base is formed
    int limit;     // addresses at or above it are not stored
    hex_error* error;
    bool end_required;
    hex_past_limit* past = nullptr;

    int lowest = 0xFFFF;
    int highest_end = 0;
    long extended_base = 0; // from the last type 02 or 04 record

    int fail(int line, std::string fault) {
        if (error) *error = {line, std::move(fault)};
        return -1;
    }

    // 1 at the end record, 0 to go on, -1 for a fault.
    int record(int number, const std::string& line) {
        if (line.empty()) return fail(number, "empty line");
        if (line[0] != ':') return fail(number, "does not start with ':'");
        if (line.size() > longest_record) return fail(number, "line too long");
        record_parser p(line);
        const int count = p.byte();
        const int address_high = p.byte();
        const int address_low = p.byte();
        const int type = p.byte();
        std::array<uint8_t, 255> data{};
        for (int i = 0; i < count; ++i) data[i] = static_cast<uint8_t>(p.byte());
        const unsigned data_sum = p.sum;
        const int checksum = p.byte();
        if (!p.fault.empty()) return fail(number, p.fault);
        if (p.at != line.size()) return fail(number, "text after the checksum");
        if ((p.sum & 0xFF) != 0)
            return fail(number, "wrong checksum (read " + two_digits(static_cast<unsigned>(checksum)) +
                                    ", expected " + two_digits(0x100 - (data_sum & 0xFF)) + ")");

        switch (type) {
        case 0x00: break;
        case 0x01: return 1;
        case 0x02:
        case 0x04:
            if (count != 2)
                return fail(number, "record type " + two_digits(type) + " holds 2 bytes, not " +
                                        std::to_string(count));
            extended_base = static_cast<long>(data[0] << 8 | data[1]) << (type == 0x02 ? 4 : 16);
            return 0;
        case 0x03:
        case 0x05: return 0; // where a program starts: nothing to load
        default: return fail(number, "unknown record type " + two_digits(type));
        }
        if (count == 0) return 0;
        const long first = extended_base + (address_high << 8 | address_low);
        if (first + count > 0x10000) return fail(number, "address above 64 KB");
        const int address = static_cast<int>(first);
        int stored = 0;
        for (int i = 0; i < count && address + i < limit; ++i) {
            if (base && address + i >= offset) base[address + i - offset] = data[i];
            ++stored;
        }
        if (past && stored < count) {
            const int from = address + stored, to = address + count - 1;
            if (past->first < 0 || from < past->first) past->first = from;
            if (to > past->last) past->last = to;
        }
        const int size = base ? stored : count;
        if (address < lowest) lowest = address;
        if (address + size > highest_end) highest_end = address + size;
        return 0;
    }

    int read(std::FILE* file, uint16_t* out_lowest) {
        line_reader lines(file);
        bool ended = false;
        for (int number = 1; !ended && lines.next(); ++number) {
            if (number == 1 && lines.text.starts_with(byte_order_mark))
                lines.text.erase(0, sizeof byte_order_mark - 1);
            const int result = lines.too_long ? fail(number, "line too long") : record(number, lines.text);
            if (result < 0) return 0;
            ended = result == 1;
        }
        if (lines.too_large) {
            fail(0, "larger than " + std::to_string(hex_file_limit >> 20) + " MB");
            return 0;
        }
        if (std::ferror(file)) {
            fail(0, std::string("cannot read: ") + std::strerror(errno));
            return 0;
        }
        if (past) past->ended = ended;
        if (!ended && end_required) {
            fail(0, "no end record");
            return 0;
        }
        if (out_lowest) *out_lowest = static_cast<uint16_t>(lowest);
        return highest_end - lowest >= 0 ? highest_end - lowest : 0;
    }
};

int hex_read_into(const char* path, uint8_t* base, int offset, uint16_t* out_lowest, int limit,
                  hex_error* error) {
    if (error) *error = {};
    std::string problem;
    const input_stream file = open_input_stream(path, &problem);
    if (!file) {
        if (error) *error = {0, std::move(problem)};
        return 0;
    }
    return reader{base, offset, limit, error, false}.read(file.get(), out_lowest);
}

} // namespace

std::string hex_error::text() const {
    return line > 0 ? "line " + std::to_string(line) + ": " + fault : fault;
}

int hex_read(const char* path, uint8_t* destination, uint16_t* out_lowest, int limit, hex_error* error) {
    return hex_read_into(path, destination, 0, out_lowest, limit, error);
}

int hex_read_relocated(const char* path, uint8_t* destination, uint16_t* out_lowest, int length,
                       hex_error* error) {
    uint16_t lowest = 0;
    if (hex_read_into(path, nullptr, 0, &lowest, 0xFFFF, error) == 0) return 0;
    if (out_lowest) *out_lowest = lowest;
    return hex_read_into(path, destination, lowest, nullptr, length + lowest, error);
}

int hex_read_stream(std::FILE* file, uint8_t* destination, uint16_t* out_lowest, int limit, hex_error* error,
                    bool end_required, hex_past_limit* past) {
    if (error) *error = {};
    if (file == nullptr) {
        if (error) *error = {0, "no file"};
        return 0;
    }
    return reader{destination, 0, limit, error, end_required, past}.read(file, out_lowest);
}

std::string hex_text(const uint8_t* memory, int start, int length) {
    if (memory == nullptr || start < 0 || length < 0) return {};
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
    return text;
}

int hex_write_file(const char* path, const uint8_t* memory, int start, int length,
                   const file_write_ops& ops) {
    if (path == nullptr || *path == '\0' || memory == nullptr || start < 0 || length < 0) return 0;
    return write_file_replacing(path, hex_text(memory, start, length), ops) ? length : 0;
}

} // namespace vexo
