// The disassembler on any bytes: the text fits the 32-character line and is plain printable
// ASCII, an instruction is 1 to 4 bytes long, and the same bytes give the same line wherever
// they lie, in a buffer of their own or across the top of the address space.
#include <cstring>
#include <memory>

#include "machine/machine.h"
#include "cpu/disasm.h"
#include "cpu/z80.h"
#include "fuzz/fuzz_support.h"

namespace vexo::fuzz {
namespace {

constexpr std::size_t line_size = 32;

// Checks one line; returns the instruction's length.
int check_line(const char* out, long length) {
    const std::size_t text_length = strnlen(out, line_size);
    FUZZ_CHECK(text_length < line_size, "the text has no terminator within 32 characters");
    for (std::size_t i = 0; i < text_length; ++i)
        FUZZ_CHECK(out[i] >= 0x20 && out[i] < 0x7F, "byte 0x%02x at %zu of \"%s\"", out[i] & 0xFF, i, out);
    FUZZ_CHECK(length >= 1 && length <= 4, "length %ld for \"%s\"", length, out);
    return static_cast<int>(length);
}

void check(const uint8_t* data, std::size_t size) {
    uint8_t code[4] = {};
    std::memcpy(code, data, size < 4 ? size : 4);

    // A line buffer of exactly 32 bytes, so that a longer write is an overflow the sanitizer sees.
    char* line = new char[line_size];
    const int length = check_line(line, z80_disassemble(line, code) - code);
    const std::string text = line;

    // The same bytes at every position across the top of memory, where they wrap to 0x0000, in
    // a machine of the input's own.
    const auto m = std::make_unique<machine>();
    auto& z80_memory = m->memory;
    for (uint16_t address = 0xFFFC; address != 0x0001; ++address) {
        for (unsigned i = 0; i < 4; ++i) z80_memory[static_cast<uint16_t>(address + i)] = code[i];
        std::memset(line, 'x', line_size);
        const uint16_t next = z80_disassemble_at(line, z80_memory.data(), address);
        check_line(line, static_cast<uint16_t>(next - address));
        FUZZ_CHECK(text == line, "at %04x \"%s\", in a buffer \"%s\"", address, line, text.c_str());
        FUZZ_CHECK(next == static_cast<uint16_t>(address + length), "at %04x next %04x, length %d", address,
                   next, length);
        // Through a pointer into memory the next instruction wraps the same way.
        const uint8_t* after = z80_disassemble(line, &z80_memory[address], z80_memory.data());
        FUZZ_CHECK(after == &z80_memory[next], "pointer result at %04x", address);
    }
    delete[] line;
}

} // namespace
} // namespace vexo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vexo::fuzz::check(data, size);
    return 0;
}
