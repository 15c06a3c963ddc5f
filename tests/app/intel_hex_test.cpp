/*
 * Exercises reading and writing of Intel HEX files. Input is built by record and counting or
 * spelled out by hand, put into a temporary directory and read back through the fixture's read,
 * which leaves the bytes in memory until the next call replaces them. Relocated reads and written
 * files use buffers of their own. What the readers return is a span, from the lowest address to
 * the end of the highest, and not a count of bytes; 0 stands for a failure as well as for a file
 * without data.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/images.h"
#include "app/temp_dir.h"

namespace vexo {
namespace {

using testing_support::temp_dir;
using namespace std::string_literals;

// A data record with a correct checksum.
std::string record(unsigned address, const std::vector<uint8_t>& data) {
    char text[16];
    // The type byte is 00 and adds nothing, so the sum starts with the count and the two address
    // bytes.
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF);
    std::snprintf(text, sizeof text, ":%02X%04X", static_cast<unsigned>(data.size()), address);
    std::string line = std::string(text) + "00";
    for (uint8_t b : data) {
        std::snprintf(text, sizeof text, "%02X", b);
        line += text;
        sum += b;
    }
    // The checksum brings the sum of all bytes to 0 modulo 256: 1, 2, 3 at address 0 sum to 3 + 6
    // = 9, giving F7. The outer mask turns 0x100 into 00.
    std::snprintf(text, sizeof text, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + text;
}

std::vector<uint8_t> counting(int count, int first = 1) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(first + i));
    return bytes;
}

const std::string end_record = ":00000001FF\n";

class IntelHex : public ::testing::Test {
  protected:
    // Reads the text into a buffer of exactly limit bytes, so a stray store shows under ASan.
    int read(const std::string& text, int limit = 0x8000, uint16_t* lowest = nullptr) {
        // The fill 0xEE marks bytes no record reached, and filling again on each call keeps one
        // read from showing in the next.
        memory.assign(static_cast<std::size_t>(limit), 0xEE);
        return hex_read(dir.write("in.txt", text).c_str(), memory.data(), lowest, limit);
    }
    temp_dir dir;
    std::vector<uint8_t> memory;
};

TEST_F(IntelHex, ReadsRecordsInAnyOrderAndReportsTheirSpan) {
    uint16_t lowest = 0;
    const std::string text = record(0x2010, counting(4, 0x50)) + record(0x2000, counting(16)) +
                             ":021008000a0B00\n" // lower-case digits, checksum not examined
                             + end_record;
    // The span runs from 0x1008 to one past 0x2013, which is 0x100C, although the three records
    // hold only 22 bytes.
    EXPECT_EQ(read(text, 0x8000, &lowest), 0x2014 - 0x1008);
    EXPECT_EQ(lowest, 0x1008);
    EXPECT_EQ(memory[0x1008], 0x0A);
    EXPECT_EQ(memory[0x1009], 0x0B);
    EXPECT_EQ(memory[0x2000], 1);
    EXPECT_EQ(memory[0x200F], 16);
    EXPECT_EQ(memory[0x2013], 0x53);
    EXPECT_EQ(memory[0x2014], 0xEE);
}

TEST_F(IntelHex, FailuresYieldZero) {
    // The last case needs the s literal, which keeps the full length where a plain string would
    // end at the NUL.
    struct failure_case {
        const char* name;
        std::string text;
    } cases[] = {
        {"only the end record", end_record},
        {"empty file", ""},
        {"blank line before the end", record(0x100, {1}) + "\n" + end_record},
        {"no colon", "03000000010203F7\n"},
        {"count not hex", ":G3000000010203F7\n"},
        {"address not hex", ":030x0000010203F7\n"},
        {"record type 02", ":020000021000EC\n"},
        {"record type not hex", ":030000ZZ010203F7\n"},
        {"data not hex", ":03000000010Z03F7\n"},
        {"data cut short", ":0300000001\n"},
        {"carriage return inside the data", ":03000000\r\n"},
        {"nul byte inside the data", ":0300000001\000203F7\n"s},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.text), 0);
    }
    EXPECT_EQ(hex_read(dir.file("missing.txt").c_str(), nullptr, nullptr, 0x8000), 0);
    EXPECT_EQ(hex_read("", nullptr, nullptr, 0x8000), 0);
    EXPECT_EQ(hex_read(nullptr, nullptr, nullptr, 0x8000), 0);
    EXPECT_EQ(hex_read(dir.path().c_str(), nullptr, nullptr, 0x8000), 0); // a directory
}

TEST_F(IntelHex, MalformedLineAfterGoodRecordsKeepsWhatWasStored) {
    // A result of 0 does not mean an untouched destination: bytes stored before the bad line stay
    // there.
    EXPECT_EQ(read(":03000000010203F7\nhello\n" + end_record), 0);
    EXPECT_EQ(memory[0], 1);
    EXPECT_EQ(memory[1], 2);
    EXPECT_EQ(memory[2], 3);
}

TEST_F(IntelHex, ReadingStopsAtTheEndRecordOrAnEmptyRecord) {
    // The garbage would make the read fail if it were looked at, so a span of 1 shows that reading
    // stopped before it.
    EXPECT_EQ(read(record(0x10, {7}) + end_record + "\n\ngarbage\n"), 1);
    EXPECT_EQ(read(record(0x10, {7}) + ":0000000000\n" + record(0x20, {8})), 1); // any type with no data
    EXPECT_EQ(memory[0x20], 0xEE);
    EXPECT_EQ(read(record(0x10, {7}) + "\r\n"), 0); // CR LF is a blank line, not an end
    EXPECT_EQ(read(record(0x10, {7})), 1);          // no end record at all
}

TEST_F(IntelHex, RecordRunningPastTheLimitStoresAndCountsOnlyWhatFits) {
    EXPECT_EQ(read(record(0x7FF8, counting(16))), 8);
    EXPECT_EQ(memory[0x7FFF], 8);
    // Bytes beyond the limit are not even looked at.
    EXPECT_EQ(read(":107FF800" + std::string("0102030405060708") + "not hex at all!!\n"), 8);
    // Without a destination the record counts whole.
    dir.write("in.txt", record(0x7FF8, counting(16)));
    uint16_t lowest = 0;
    EXPECT_EQ(hex_read(dir.file("in.txt").c_str(), nullptr, &lowest, 0x8000), 16);
    EXPECT_EQ(lowest, 0x7FF8);
    // A record wholly past the limit stores nothing and spans nothing.
    EXPECT_EQ(read(record(0x9000, counting(4))), 0);
}

TEST_F(IntelHex, LinesOf255CharactersOrMoreFail) {
    // 11 characters of frame and 2 per byte: 120 bytes with CR LF is 253 characters and reads whole;
    // 122 bytes is 255 characters before the line feed and is split.
    std::string whole = record(0x100, counting(120));
    whole.back() = '\r';
    whole += '\n';
    EXPECT_EQ(read(whole + end_record), 120);
    // 121 bytes make 11 + 242 = 253 characters, 254 with the line feed; one byte more adds two
    // characters and the result drops to 0.
    EXPECT_EQ(read(record(0x100, counting(121)) + end_record), 121); // 253 + LF
    EXPECT_EQ(read(record(0x100, counting(122)) + end_record), 0);
    std::string very_long(5002, '0');
    very_long.front() = ':';
    very_long.back() = '\n';
    EXPECT_EQ(read(very_long), 0);
}

TEST_F(IntelHex, AnyBytesAreReadSafely) {
    // Valid files with bytes changed at random, and plain noise; the destination is exactly
    // as large as the limit, so any stray store would be caught.
    std::mt19937 random(2024);
    // The first record ends at 0x7FFF, just under the largest limit used below, so a changed
    // address or count can easily run past it. The fixed seed makes a failing round repeatable.
    const std::string valid = record(0x7FF0, counting(16)) + record(0x0000, counting(32)) + end_record;
    for (int round = 0; round < 400; ++round) {
        std::string text = valid;
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < changes; ++i) text[random() % text.size()] = static_cast<char>(random());
        // One round in four uses 1 to 600 characters of noise instead, enough to cross the line
        // length limit. About three in four of them come from the 18 characters records are made
        // of, so some noise gets past the first checks.
        if (round % 4 == 0) {
            text.assign(1 + random() % 600, '\0');
            for (char& c : text)
                c = static_cast<char>(random() % 4 ? ":0123456789ABCDEF\n"[random() % 18] : random());
        }
        const int limit = 1 + static_cast<int>(random() % 0x8000);
        const int span = read(text, limit);
        EXPECT_GE(span, 0);
        // An address has four digits and a count two, so a record starts at 0xFFFF at most and
        // ends no more than 255 bytes later.
        EXPECT_LE(span, 0x10000 + 255);
    }
}

TEST_F(IntelHex, WritesSixteenByteRecordsAndTheEndRecord) {
    std::vector<uint8_t> source(0x2000, 0);
    // The writer is given the base of the memory and the start address separately, so the bytes
    // belong at source[0x1000]. The 20 bytes split into 16 at 0x1000 and 4 at 0x1010.
    for (int i = 0; i < 20; ++i) source[0x1000 + i] = static_cast<uint8_t>(0xA0 + i);
    const std::string path = dir.file("out.txt");
    EXPECT_EQ(hex_write_file(path.c_str(), source.data(), 0x1000, 20), 20);
    EXPECT_EQ(temp_dir::read(path), ":10100000A0A1A2A3A4A5A6A7A8A9AAABACADAEAF68\n"
                                    ":04101000B0B1B2B316\n" +
                                        end_record);
    const uint8_t three[] = {1, 2, 3};
    EXPECT_EQ(hex_write_file(path.c_str(), three, 0, 3), 3);
    EXPECT_EQ(temp_dir::read(path), ":03000000010203F7\n" + end_record);

    // What is written reads back the same.
    std::vector<uint8_t> random_bytes(0x10000);
    std::mt19937 random(7);
    for (uint8_t& b : random_bytes) b = static_cast<uint8_t>(random());
    EXPECT_EQ(hex_write_file(path.c_str(), random_bytes.data(), 0x0123, 0x7000), 0x7000);
    std::vector<uint8_t> back(0x10000, 0);
    uint16_t lowest = 0;
    EXPECT_EQ(hex_read(path.c_str(), back.data(), &lowest, 0x10000), 0x7000);
    EXPECT_EQ(lowest, 0x0123);
    EXPECT_TRUE(std::equal(back.begin() + 0x123, back.begin() + 0x7123, random_bytes.begin() + 0x123));
}

TEST_F(IntelHex, WriteRefusesWhatItCannotDo) {
    const uint8_t bytes[] = {1};
    EXPECT_EQ(hex_write_file(nullptr, bytes, 0, 1), 0);
    EXPECT_EQ(hex_write_file("", bytes, 0, 1), 0);
    EXPECT_EQ(hex_write_file(dir.file("no-such-dir/out.txt").c_str(), bytes, 0, 1), 0);
    EXPECT_EQ(hex_write_file(dir.path().c_str(), bytes, 0, 1), 0); // the target is a directory
    EXPECT_EQ(hex_write_file(dir.file("out.txt").c_str(), bytes, 0, -1), 0);
    // A refused write leaves neither a target nor a temporary file.
    EXPECT_EQ(dir.entry_count(), 0u);
}

TEST_F(IntelHex, RelocatedReadPutsTheLowestAddressAtTheStart) {
    std::string text;
    // Each row starts with its address divided by 16, cut to a byte: the row at 0xFFF0 starts with
    // 0xFF, and its last byte wraps to 0x0E.
    for (unsigned a = 0xC000; a < 0x10000; a += 16) text += record(a, counting(16, static_cast<int>(a >> 4)));
    const std::string path = dir.write("bank.txt", text + end_record);
    std::vector<uint8_t> bank(rom_bank_size, 0);
    uint16_t lowest = 0;
    EXPECT_EQ(hex_read_relocated(path.c_str(), bank.data(), &lowest, rom_bank_size), rom_bank_size);
    EXPECT_EQ(lowest, 0xC000);
    EXPECT_EQ(bank[0], static_cast<uint8_t>(0xC000 >> 4));
    EXPECT_EQ(bank[rom_bank_size - 1], static_cast<uint8_t>((0xFFF0 >> 4) + 15));
    EXPECT_EQ(hex_read_relocated(path.c_str(), nullptr, nullptr, rom_bank_size), rom_bank_size);

    // Bytes beyond lowest + length stay out of a destination of exactly length bytes.
    const std::string low =
        dir.write("low.txt", record(0x2000, counting(16)) + record(0x2008, counting(16, 100)));
    std::vector<uint8_t> small(10, 0);
    // The records overlap from 0x2008 on and the later one wins, so small[8] is 100 and not 9.
    // Together they span 0x18 bytes, of which only the 10 that fit are counted.
    EXPECT_EQ(hex_read_relocated(low.c_str(), small.data(), &lowest, 10), 10);
    EXPECT_EQ(lowest, 0x2000);
    EXPECT_EQ(small[7], 8);
    EXPECT_EQ(small[8], 100);
    EXPECT_EQ(small[9], 101);
    // Measured without a destination, a file counts whole.
    EXPECT_EQ(hex_read_relocated(low.c_str(), nullptr, nullptr, 10), 0x18);
    EXPECT_EQ(hex_read_relocated(dir.write("end.txt", end_record).c_str(), small.data(), nullptr, 10), 0);
}

} // namespace
} // namespace vexo
