/*
 * Checks the reading and writing of Intel HEX files against text built in the tests. Small helpers
 * assemble records with correct checksums, and tests then damage or combine them. Most reads go
 * through the fixture's read, which stores the text in a file, reads it into a buffer of exactly
 * the allowed size and keeps the error for the test to compare. A read returns the distance from
 * the lowest address to the end of the highest data, or 0 on a fault, whose line and reason the
 * error names. Writing is tested by exact text and by reading the result back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/images.h"
#include "support/temp_dir.h"

namespace vexo {
namespace {

using testing_support::temp_dir;
using namespace std::string_literals;

// A record of any type with a correct checksum, ended by the given line end.
std::string hex_record(unsigned type, unsigned address, const std::vector<uint8_t>& data,
                       const char* line_end = "\n") {
    char text[16];
    // The checksum covers the length, both address bytes, the type and the data. For the bytes 1,
    // 2, 3 at address 0 the sum is 3 + 6 = 9, and the record ends in F7.
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(text, sizeof text, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    std::string line = text;
    for (uint8_t b : data) {
        std::snprintf(text, sizeof text, "%02X", b);
        line += text;
        sum += b;
    }
    // Two's complement of the low byte of the sum. The outer mask is for a sum ending in 00, where
    // 0x100 - 0 would print as three digits.
    std::snprintf(text, sizeof text, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + text + line_end;
}

// A data record with a correct checksum.
std::string record(unsigned address, const std::vector<uint8_t>& data) {
    return hex_record(0x00, address, data);
}

// Values wrap at 256, so a first value above 255 simply counts on from its low byte.
std::vector<uint8_t> counting(int count, int first = 1) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(first + i));
    return bytes;
}

// Length 0, address 0 and type 01 add up to 1, hence the checksum FF.
const std::string end_record = ":00000001FF\n";

class IntelHex : public ::testing::Test {
  protected:
    // Reads the text into a buffer of exactly limit bytes, so a stray store shows under ASan.
    int read(const std::string& text, int limit = 0x8000, uint16_t* lowest = nullptr) {
        // 0xEE marks bytes the reader did not touch, so tests can tell a stored 0 from an
        // untouched cell.
        memory.assign(static_cast<std::size_t>(limit), 0xEE);
        return hex_read(dir.write("in.txt", text).c_str(), memory.data(), lowest, limit, &error);
    }
    temp_dir dir;
    std::vector<uint8_t> memory;
    // Shared by the reads of one test, so each read has to replace what the one before left here.
    hex_error error;
};

// The span is measured from address to address, gaps included: the end 0x2014 less the lowest
// 0x1008 gives 0x100C, though just 22 bytes are stored.
TEST_F(IntelHex, ReadsRecordsInAnyOrderAndReportsTheirSpan) {
    uint16_t lowest = 0;
    const std::string text = record(0x2010, counting(4, 0x50)) + record(0x2000, counting(16)) +
                             ":021008000a0Bd1\n" // lower-case digits
                             + end_record;
    EXPECT_EQ(read(text, 0x8000, &lowest), 0x2014 - 0x1008);
    EXPECT_EQ(error.fault, "");
    EXPECT_EQ(lowest, 0x1008);
    EXPECT_EQ(memory[0x1008], 0x0A);
    EXPECT_EQ(memory[0x1009], 0x0B);
    EXPECT_EQ(memory[0x2000], 1);
    EXPECT_EQ(memory[0x200F], 16);
    EXPECT_EQ(memory[0x2013], 0x53);
    // The first byte past the span still has the filler value.
    EXPECT_EQ(memory[0x2014], 0xEE);
}

// Every form of file the reader meets: what it reads, or the line and the fault it names.
TEST_F(IntelHex, FormsAndFaults) {
    std::string thousand_records;
    for (unsigned a = 0; a < 1000 * 16; a += 16) thousand_records += record(a, counting(16));
    std::string bad_checksum = record(0x4000, {0x12, 0x34}); // ":02400000123478"
    // The text ends in two checksum digits and a newline, so the checksum starts 3 characters from
    // the end.
    bad_checksum.replace(bad_checksum.size() - 3, 2, "77");
    std::string long_record = record(0x100, counting(255));
    // Puts two more digits before the newline. The longest valid record has 11 + 2 * 255 = 521
    // characters, and this line has 523.
    long_record.insert(long_record.size() - 1, "00");
    const std::string blanks = "  \t";
    // An address in the destination and the value expected there; 0xEE means that nothing was
    // stored.
    struct byte_at {
        int address;
        int value;
    };
    // A segment is shifted left by 4 bits and added to the record's address: segment 0100 with
    // address 0010 gives 0x1010. Segment 0FFF starts at 0xFFF0, so 16 bytes from offset 0 just
    // reach 0xFFFF, while from offset 1 the last one falls above 64 KB.
    struct form_case {
        const char* name;
        std::string text;
        // 0 whenever a fault is expected, even if records before it were good. Empty records do
        // not count: data at 0x10 and 0x20 with an empty record at 0x500 spans 0x11.
        int span;
        std::string fault; // error.text(), empty when the read succeeds
        std::vector<byte_at> bytes = {};
        // The whole 64 KB by default, so that a case about addresses above 64 KB does not run into
        // a smaller limit first.
        int limit = 0x10000;
    } cases[] = {
        // Extended addresses that keep the data in the first 64 KB.
        {"linear address 0000",
         hex_record(0x04, 0, {0x00, 0x00}) + record(0x7000, {1, 2}) + end_record,
         2,
         "",
         {{0x7000, 1}, {0x7001, 2}}},
        {"linear address 0001", hex_record(0x04, 0, {0x00, 0x01}) + record(0x0000, {1}) + end_record, 0,
         "line 2: address above 64 KB"},
        {"segment 0100",
         hex_record(0x02, 0, {0x01, 0x00}) + record(0x0010, {9}) + end_record,
         1,
         "",
         {{0x1010, 9}, {0x0010, 0xEE}}},
        {"segment up to the last byte",
         hex_record(0x02, 0, {0x0F, 0xFF}) + record(0x0000, counting(16)) + end_record,
         16,
         "",
         {{0xFFF0, 1}, {0xFFFF, 16}}},
        {"segment past 64 KB", hex_record(0x02, 0, {0x0F, 0xFF}) + record(0x0001, counting(16)) + end_record,
         0, "line 2: address above 64 KB"},
        {"segment back to 0",
         hex_record(0x02, 0, {0xF0, 0x00}) + hex_record(0x02, 0, {0, 0}) + record(5, {3}) + end_record,
         1,
         "",
         {{5, 3}}},
        {"segment record of 3 bytes", hex_record(0x02, 0, {0x01, 0x00, 0x00}) + end_record, 0,
         "line 1: record type 02 holds 2 bytes, not 3"},
        {"record running past FFFF", record(0xFFF8, counting(16)) + end_record, 0,
         "line 1: address above 64 KB"},
        {"start addresses are passed over",
         hex_record(0x03, 0, {0, 0, 0x01, 0x00}) + record(0x100, {7}) +
             hex_record(0x05, 0, {0, 0, 0x01, 0x00}) + end_record,
         1,
         "",
         {{0x100, 7}}},
        {"unknown type", record(0, {1}) + hex_record(0x07, 0, {}) + end_record, 0,
         "line 2: unknown record type 07"},
        // Checksums, and the line counted through a long file.
        {"wrong checksum on line 1001", thousand_records + bad_checksum + end_record, 0,
         "line 1001: wrong checksum (read 77, expected 78)"},
        {"wrong checksum of the end record", record(0, {1}) + ":00000001FE\n", 0,
         "line 2: wrong checksum (read FE, expected FF)"},
        // Only the end record ends the file; an empty data record is passed over.
        {"empty record in the middle",
         record(0x10, {7}) + hex_record(0x00, 0x500, {}) + record(0x20, {8}) + end_record,
         0x11,
         "",
         {{0x10, 7}, {0x20, 8}}},
        {"no end record", record(0x10, {7}), 1, ""},
        {"nothing read after the end record",
         record(0x10, {7}) + end_record + "\n\ngarbage\n" + record(0x20, {8}),
         1,
         "",
         {{0x20, 0xEE}}},
        {"only the end record", end_record, 0, ""},
        {"empty file", "", 0, ""},
        // Line ends, blanks and the byte-order mark.
        {"CR line ends",
         hex_record(0, 0x10, {1}, "\r") + hex_record(0, 0x11, {2}, "\r") + ":00000001FF\r",
         2,
         "",
         {{0x10, 1}, {0x11, 2}}},
        {"CR LF line ends",
         hex_record(0, 0x10, {1}, "\r\n") + hex_record(0, 0x11, {2}, "\r\n") + ":00000001FF\r\n",
         2,
         "",
         {{0x11, 2}}},
        {"mixed line ends, the last line without one",
         hex_record(0, 0x10, {1}, "\r") + hex_record(0, 0x11, {2}, "\n") + hex_record(0, 0x12, {3}, "\r\n") +
             ":00000001FF",
         3,
         "",
         {{0x12, 3}}},
        {"lines counted across CR line ends",
         hex_record(0, 0x10, {1}, "\r") + hex_record(0, 0x11, {2}, "\r") + "x\r", 0,
         "line 3: does not start with ':'"},
        {"trailing blanks", record(0x10, {1}).insert(13, blanks) + end_record, 1, ""},
        {"byte-order mark", "\xEF\xBB\xBF" + record(0x10, {1}) + end_record, 1, "", {{0x10, 1}}},
        {"byte-order mark on line 2", record(0x10, {1}) + "\xEF\xBB\xBF" + end_record, 0,
         "line 2: does not start with ':'"},
        // The longest record, and lines longer than any record.
        {"255 data bytes", record(0x100, counting(255)) + end_record, 255, "", {{0x100, 1}, {0x1FE, 255}}},
        {"256 data bytes on a line", long_record + end_record, 0, "line 1: line too long"},
        {"a line of 5000 characters", record(0, {1}) + ":" + std::string(5000, '0') + "\n", 0,
         "line 2: line too long"},
        // Malformed lines.
        {"no colon", "03000000010203F7\n", 0, "line 1: does not start with ':'"},
        {"empty line before the end", record(0x100, {1}) + "\n" + end_record, 0, "line 2: empty line"},
        {"blank line before the end", record(0x100, {1}) + blanks + "\r\n" + end_record, 0,
         "line 2: empty line"},
        {"count not hex", ":G3000000010203F7\n", 0, "line 1: not a hex digit"},
        {"address not hex", ":030x0000010203F7\n", 0, "line 1: not a hex digit"},
        {"record type not hex", ":030000ZZ010203F7\n", 0, "line 1: not a hex digit"},
        {"data not hex", ":03000000010Z03F7\n", 0, "line 1: not a hex digit"},
        {"nul byte inside the data", ":0300000001\000203F7\n"s, 0, "line 1: not a hex digit"},
        {"data cut short", ":0300000001\n", 0, "line 1: record shorter than its length"},
        {"a carriage return inside the data", ":0300000001\r0203F7\n", 0,
         "line 1: record shorter than its length"},
        {"checksum missing", ":03000000010203\n", 0, "line 1: record shorter than its length"},
        {"only a colon", ":\n", 0, "line 1: record shorter than its length"},
        {"text after the checksum", ":03000000010203F7 ; three bytes\n", 0,
         "line 1: text after the checksum"},
        {"a digit after the checksum", ":03000000010203F70\n", 0, "line 1: text after the checksum"},
        // Bytes past the limit are not stored, but they are still part of the checksum.
        {"past the limit", record(0x7FF8, counting(16)) + end_record, 8, "", {{0x7FFF, 8}}, 0x8000},
        {"not hex past the limit",
         ":107FF80001020304050607080102030405060Z08C0\n",
         0,
         "line 1: not a hex digit",
         {},
         0x8000},
    };
    for (const form_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.text, c.limit), c.span);
        // Faulty and valid cases alternate on the same error object, so this also shows that a
        // successful read clears the fault before it.
        EXPECT_EQ(error.text(), c.fault);
        for (const byte_at& b : c.bytes)
            EXPECT_EQ(memory[static_cast<std::size_t>(b.address)], b.value) << b.address;
    }
}

TEST_F(IntelHex, FilesThatCannotBeRead) {
    struct file_case {
        const char* name;
        std::string path;
        std::string fault;
    } cases[] = {
        {"missing", dir.file("missing.txt"), "cannot open: No such file or directory"},
        {"a directory", dir.path().string(), "is a directory"},
        {"no path", "", "no file named"},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case empty, so a text left by the case before cannot pass for this one's.
        error = {};
        EXPECT_EQ(hex_read(c.path.c_str(), nullptr, nullptr, 0x8000, &error), 0);
        EXPECT_EQ(error.line, 0);
        EXPECT_EQ(error.text(), c.fault);
    }
    // A null path is refused like an empty one, and the error argument may be left out.
    EXPECT_EQ(hex_read(nullptr, nullptr, nullptr, 0x8000), 0);
    // A FIFO is refused at once, without waiting for a writer.
    const std::string fifo = dir.file("fifo");
    // Opening a FIFO for reading normally waits for a writer, so a reader that did not check the
    // file type first would hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(hex_read(fifo.c_str(), nullptr, nullptr, 0x8000, &error), 0);
    EXPECT_EQ(error.text(), "is a FIFO, not a file");
}

TEST_F(IntelHex, MalformedLineAfterGoodRecordsKeepsWhatWasStored) {
    // A result of 0 does not mean that the destination is unchanged: records are stored as they
    // are read, and the three bytes before the bad line stay. A caller that needs all or nothing
    // has to read into a buffer of its own.
    EXPECT_EQ(read(":03000000010203F7\nhello\n" + end_record), 0);
    EXPECT_EQ(error.text(), "line 2: does not start with ':'");
    EXPECT_EQ(memory[0], 1);
    EXPECT_EQ(memory[1], 2);
    EXPECT_EQ(memory[2], 3);
}

TEST_F(IntelHex, StreamsCanRequireTheEndRecord) {
    struct stream_case {
        const char* name;
        std::string text;
        // When set, a stream that stops before the end record counts as cut short and gives 0.
        // When not set, the same text reads as complete.
        bool end_required;
        int span;
        std::string fault;
    } cases[] = {
        {"with the end record", record(0x10, {1, 2}) + end_record, true, 2, ""},
        {"cut short", record(0x10, {1, 2}) + record(0x12, {3}), true, 0, "no end record"},
        {"cut short, not required", record(0x10, {1, 2}) + record(0x12, {3}), false, 3, ""},
        {"a bad line", "\xEF\xBB\xBF" + record(0x10, {1}) + "x\n", false, 0,
         "line 2: does not start with ':'"},
    };
    for (const stream_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unique_ptr closes the stream, and with it removes the temporary file, even if an
        // assertion leaves the test early.
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
        ASSERT_TRUE(file);
        std::fwrite(c.text.data(), 1, c.text.size(), file.get());
        // Goes back to the start; C streams also require a flush or a repositioning between
        // writing and reading.
        std::rewind(file.get());
        std::vector<uint8_t> ram(0x8000, 0);
        uint16_t lowest = 0;
        EXPECT_EQ(hex_read_stream(file.get(), ram.data(), &lowest, 0x8000, &error, c.end_required), c.span);
        EXPECT_EQ(error.text(), c.fault);
        // Holds for the refused streams too, because the first record was stored before the fault
        // was found.
        EXPECT_EQ(ram[0x10], 1);
        // The lowest address is checked for successful reads alone.
        if (c.span > 0) {
            EXPECT_EQ(lowest, 0x10);
        }
    }
}

TEST_F(IntelHex, RecordRunningPastTheLimitStoresAndCountsOnlyWhatFits) {
    // The record starts 8 bytes below the limit of 0x8000, so the first 8 of its 16 bytes fit and
    // the last cell holds 8.
    EXPECT_EQ(read(record(0x7FF8, counting(16))), 8);
    EXPECT_EQ(memory[0x7FFF], 8);
    // Without a destination the record counts whole.
    dir.write("in.txt", record(0x7FF8, counting(16)));
    uint16_t lowest = 0;
    // With no destination there is nothing to overrun, so the same record measures its full 16
    // bytes.
    EXPECT_EQ(hex_read(dir.file("in.txt").c_str(), nullptr, &lowest, 0x8000), 16);
    EXPECT_EQ(lowest, 0x7FF8);
    // A record wholly past the limit stores nothing and spans nothing.
    EXPECT_EQ(read(record(0x9000, counting(4))), 0);
}

TEST_F(IntelHex, LongRecordsAreReadWhole) {
    // 11 characters of frame and 2 per byte; every length up to 255 bytes reads whole, with
    // either line end.
    for (int count : {120, 121, 122, 127, 128, 200, 254, 255}) {
        SCOPED_TRACE(count);
        // 122 data bytes make a line of 255 characters, so the lengths around it cross 256 once
        // the line end is added.
        EXPECT_EQ(read(hex_record(0, 0x100, counting(count), "\r\n") + end_record), count);
        // Counting starts at 1, so the last byte equals the number of bytes. It would be missing
        // if the line had been cut.
        EXPECT_EQ(memory[static_cast<std::size_t>(0x100 + count - 1)], static_cast<uint8_t>(count));
        EXPECT_EQ(read(record(0x100, counting(count)) + end_record), count);
    }
    // Blanks after the longest record do not make its line too long.
    EXPECT_EQ(
        read(hex_record(0, 0x100, counting(255), std::string(600, ' ').append("\n").c_str()) + end_record),
        255);
}

TEST_F(IntelHex, AnyBytesAreReadSafely) {
    // Valid files with bytes changed at random, and plain noise; the destination is exactly
    // as large as the limit, so any stray store would be caught.
    std::mt19937 random(2024);
    // The first record ends right at 0x8000, so the smaller limits drawn below cut through it or
    // leave it out.
    const std::string valid = record(0x7FF0, counting(16)) + record(0x0000, counting(32)) + end_record;
    for (int round = 0; round < 400; ++round) {
        std::string text = valid;
        const int changes = 1 + static_cast<int>(random() % 6);
        // Any position may change, including colons, lengths and line ends, and the same position
        // can be hit twice.
        for (int i = 0; i < changes; ++i) text[random() % text.size()] = static_cast<char>(random());
        // Every fourth round replaces the text by noise of 1 to 600 characters. About three
        // quarters of it come from the 18 characters records are made of, which gets it further
        // into the parser than purely random bytes would.
        if (round % 4 == 0) {
            text.assign(1 + random() % 600, '\0');
            for (char& c : text)
                c = static_cast<char>(random() % 4 ? ":0123456789ABCDEF\n"[random() % 18] : random());
        }
        // From 1 to 0x8000, so the buffer is never empty.
        const int limit = 1 + static_cast<int>(random() % 0x8000);
        const int span = read(text, limit);
        EXPECT_GE(span, 0);
        // A record can start at FFFF at the highest and hold 255 bytes, which bounds the end of a
        // span.
        EXPECT_LE(span, 0x10000 + 255);
    }
}

TEST_F(IntelHex, WritesSixteenByteRecordsAndTheEndRecord) {
    std::vector<uint8_t> source(0x2000, 0);
    // The source is indexed by address: the writer is given its start and 0x1000, and takes the
    // bytes from source[0x1000] on.
    for (int i = 0; i < 20; ++i) source[0x1000 + i] = static_cast<uint8_t>(0xA0 + i);
    const std::string path = dir.file("out.txt");
    // 20 bytes make one record of 16 and one of 4, the second at address 0x1010.
    EXPECT_EQ(hex_write_file(path.c_str(), source.data(), 0x1000, 20), 20);
    EXPECT_EQ(temp_dir::read(path), ":10100000A0A1A2A3A4A5A6A7A8A9AAABACADAEAF68\n"
                                    ":04101000B0B1B2B316\n" +
                                        end_record);
    const uint8_t three[] = {1, 2, 3};
    // Writes to the same path again; the shorter text must replace the longer one with nothing of
    // it left at the end.
    EXPECT_EQ(hex_write_file(path.c_str(), three, 0, 3), 3);
    EXPECT_EQ(temp_dir::read(path), ":03000000010203F7\n" + end_record);

    // What is written reads back the same.
    std::vector<uint8_t> random_bytes(0x10000);
    std::mt19937 random(7);
    for (uint8_t& b : random_bytes) b = static_cast<uint8_t>(random());
    // Starts at an address that is not a multiple of 16 and ends before 0x7123, which is where the
    // comparison below stops.
    EXPECT_EQ(hex_write_file(path.c_str(), random_bytes.data(), 0x0123, 0x7000), 0x7000);
    std::vector<uint8_t> back(0x10000, 0);
    uint16_t lowest = 0;
    EXPECT_EQ(hex_read(path.c_str(), back.data(), &lowest, 0x10000), 0x7000);
    EXPECT_EQ(lowest, 0x0123);
    EXPECT_TRUE(std::equal(back.begin() + 0x123, back.begin() + 0x7123, random_bytes.begin() + 0x123));
}

// Each refusal returns 0, the same as a failed write.
TEST_F(IntelHex, WriteRefusesWhatItCannotDo) {
    const uint8_t bytes[] = {1};
    EXPECT_EQ(hex_write_file(nullptr, bytes, 0, 1), 0);
    EXPECT_EQ(hex_write_file("", bytes, 0, 1), 0);
    EXPECT_EQ(hex_write_file(dir.file("no-such-dir/out.txt").c_str(), bytes, 0, 1), 0);
    EXPECT_EQ(hex_write_file(dir.path().c_str(), bytes, 0, 1), 0); // the target is a directory
    // A negative length is refused before any file is made.
    EXPECT_EQ(hex_write_file(dir.file("out.txt").c_str(), bytes, 0, -1), 0);
    // None of the refused writes left out.txt or a temporary file in the directory.
    EXPECT_EQ(dir.entry_count(), 0u);
}

TEST_F(IntelHex, RelocatedReadPutsTheLowestAddressAtTheStart) {
    std::string text;
    // Covers 0xC000 to 0xFFFF. Each record counts from its own address divided by 16, so a record
    // stored in the wrong place would differ.
    for (unsigned a = 0xC000; a < 0x10000; a += 16) text += record(a, counting(16, static_cast<int>(a >> 4)));
    const std::string path = dir.write("bank.txt", text + end_record);
    std::vector<uint8_t> bank(rom_bank_size, 0);
    uint16_t lowest = 0;
    // Here the limit applies to the distance from the lowest address and not to the address
    // itself: 0xC000 lands at index 0, and data far above the bank's size still fits.
    EXPECT_EQ(hex_read_relocated(path.c_str(), bank.data(), &lowest, rom_bank_size), rom_bank_size);
    EXPECT_EQ(lowest, 0xC000);
    EXPECT_EQ(bank[0], static_cast<uint8_t>(0xC000 >> 4));
    EXPECT_EQ(bank[rom_bank_size - 1], static_cast<uint8_t>((0xFFF0 >> 4) + 15));
    // Without a destination this just measures, which lets a caller learn the size first.
    EXPECT_EQ(hex_read_relocated(path.c_str(), nullptr, nullptr, rom_bank_size), rom_bank_size);

    // Bytes beyond lowest + length stay out of a destination of exactly length bytes.
    const std::string low =
        dir.write("low.txt", record(0x2000, counting(16)) + record(0x2008, counting(16, 100)));
    std::vector<uint8_t> small(10, 0);
    // The two records overlap, and the later one wins from index 8 on. Together they span 0x18
    // bytes, of which the 10 that fit are stored and counted.
    EXPECT_EQ(hex_read_relocated(low.c_str(), small.data(), &lowest, 10), 10);
    EXPECT_EQ(lowest, 0x2000);
    EXPECT_EQ(small[7], 8);
    EXPECT_EQ(small[8], 100);
    EXPECT_EQ(small[9], 101);
    // Measured without a destination, a file counts whole.
    EXPECT_EQ(hex_read_relocated(low.c_str(), nullptr, nullptr, 10), 0x18);
    // A file without data has no lowest address to relocate from and gives 0.
    EXPECT_EQ(hex_read_relocated(dir.write("end.txt", end_record).c_str(), small.data(), nullptr, 10), 0);
    // A fault is named as for an absolute read.
    hex_error error;
    // The sum of 01 and the data byte 01 is 2, so the correct checksum would be FE and the FF here
    // is the fault.
    const std::string bad = dir.write("bad.txt", record(0x2000, counting(16)) + ":0100000001FF\n");
    EXPECT_EQ(hex_read_relocated(bad.c_str(), small.data(), nullptr, 10, &error), 0);
    EXPECT_EQ(error.text(), "line 2: wrong checksum (read FF, expected FE)");
}

} // namespace
} // namespace vexo
