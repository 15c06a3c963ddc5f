// The Intel HEX reader on any file, in the forms the program reads with: the RAM image and a
// program (absolute, below 0x8000), a measurement (no destination), a ROM bank (relocated
// into 16 KB) and a small limit. Every destination is exactly as large as its limit, so a
// byte stored past it is an overflow the sanitizer reports. Beyond that the forms must agree
// with each other, and the writer's text must read back as the bytes it was given.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/file_write.h"
#include "base/images.h"
#include "fuzz/fuzz_support.h"

namespace vexo::fuzz {
namespace {

constexpr uint8_t untouched = 0xA5;

void read_forms(const std::string& path) {
    // The RAM image and load_program: addresses below 0x8000.
    std::vector<uint8_t> ram(0x8000, untouched);
    uint16_t ram_lowest = 0;
    hex_error ram_error;
    const int ram_span = hex_read(path.c_str(), ram.data(), &ram_lowest, 0x8000, &ram_error);
    FUZZ_CHECK(ram_span >= 0, "span %d", ram_span);
    FUZZ_CHECK(ram_error.fault.empty() || ram_span == 0, "span %d with the fault %s", ram_span,
               ram_error.text().c_str());

    // The whole address space, and the same file only measured: where the file is at fault does
    // not depend on where its bytes go.
    std::vector<uint8_t> all(0x10000, untouched);
    uint16_t all_lowest = 0;
    hex_error all_error, measured_error;
    const int all_span = hex_read(path.c_str(), all.data(), &all_lowest, 0x10000, &all_error);
    uint16_t measured_lowest = 0;
    const int measured = hex_read(path.c_str(), nullptr, &measured_lowest, 0xFFFF, &measured_error);
    FUZZ_CHECK(all_span >= 0 && measured >= 0, "spans %d %d", all_span, measured);
    FUZZ_CHECK(all_error.text() == ram_error.text() && measured_error.text() == ram_error.text(),
               "faults \"%s\", \"%s\", \"%s\"", ram_error.text().c_str(), all_error.text().c_str(),
               measured_error.text().c_str());
    FUZZ_CHECK(all_span <= 0x10000 && measured <= 0x10000, "spans %d %d past 64 KB", all_span, measured);

    // The same reader over a stream opened here reads the same.
    if (std::FILE* stream = std::fopen(path.c_str(), "r")) {
        std::vector<uint8_t> again(0x8000, untouched);
        hex_error stream_error;
        const int stream_span = hex_read_stream(stream, again.data(), nullptr, 0x8000, &stream_error, false);
        std::fclose(stream);
        FUZZ_CHECK(stream_span == ram_span && stream_error.text() == ram_error.text() && again == ram,
                   "the stream read differs: %d \"%s\"", stream_span, stream_error.text().c_str());
    }

    // A ROM bank: relocated to its start, 16 KB.
    std::vector<uint8_t> bank(rom_bank_size, untouched);
    uint16_t bank_lowest = 0;
    const int bank_span = hex_read_relocated(path.c_str(), bank.data(), &bank_lowest, rom_bank_size);
    FUZZ_CHECK(bank_span >= 0, "span %d", bank_span);

    // A limit that cuts records in the middle.
    std::vector<uint8_t> small(17, untouched);
    FUZZ_CHECK(hex_read(path.c_str(), small.data(), nullptr, 17) >= 0, "small limit");

    // Reads that both got through the file stored the same bytes where both store.
    if (ram_span > 0 && all_span > 0)
        FUZZ_CHECK(std::equal(ram.begin(), ram.end(), all.begin()), "the RAM read and the full read differ");
    if (bank_span > 0 && measured > 0) {
        FUZZ_CHECK(bank_lowest == measured_lowest, "relocated from %04x, measured lowest %04x", bank_lowest,
                   measured_lowest);
        if (all_span > 0)
            for (int a = bank_lowest; a < bank_lowest + rom_bank_size && a < 0x10000; ++a)
                FUZZ_CHECK(bank[a - bank_lowest] == all[a], "relocated byte of %04x differs", a);
    }
}

// The written file only has to be read back: waiting for the disk would only slow the run.
const file_write_ops unsynced_write = [] {
    file_write_ops ops = system_file_write;
    ops.sync = [](int) { return 0; };
    return ops;
}();

// The first bytes of the input as memory, written from an address the input gives and read
// back: every byte where it was, and the length as the result.
void round_trip(const uint8_t* data, std::size_t size, const std::string& path) {
    if (size < 2) return;
    const int start = (data[0] << 8 | data[1]) & 0x7FFF;
    const int length = std::min<int>(static_cast<int>(size) - 2, 0x8000 - start);
    std::vector<uint8_t> memory(0x10000, 0);
    std::copy(data + 2, data + 2 + length, memory.begin() + start);
    FUZZ_CHECK(hex_write_file(path.c_str(), memory.data(), start, length, unsynced_write) == length,
               "write of %d bytes", length);
    std::vector<uint8_t> back(0x10000, 0);
    uint16_t lowest = 0;
    const int span = hex_read(path.c_str(), back.data(), &lowest, 0x10000);
    FUZZ_CHECK(span == length, "wrote %d bytes from %04x, read back a span of %d", length, start, span);
    if (length > 0) FUZZ_CHECK(lowest == start, "lowest %04x, written from %04x", lowest, start);
    FUZZ_CHECK(back == memory, "the bytes read back differ from those written");
    std::FILE* stream = std::fopen(path.c_str(), "r");
    FUZZ_CHECK(stream != nullptr, "the written file cannot be opened");
    hex_error error;
    hex_read_stream(stream, nullptr, nullptr, 0x10000, &error, true);
    std::fclose(stream);
    FUZZ_CHECK(error.fault.empty(), "the written file reads with the fault %s", error.text().c_str());
}

} // namespace
} // namespace vexo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto& scratch = vexo::fuzz::scratch();
    vexo::fuzz::read_forms(scratch.write("input.hex", data, size));
    vexo::fuzz::round_trip(data, size, scratch.file("written.hex"));
    return 0;
}
