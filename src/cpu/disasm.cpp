/*
 * Turns the Z80 instruction at an address or pointer into one line of text and tells where the
 * next one begins. Every entry point gathers four bytes first, so the decoder works on a fixed
 * copy and keeps no state between calls. The prefix bytes pick a table, and its entry gives the
 * texts, the operand format and the length. The caller's buffer must have room for 32 characters.
 */
#include "cpu/disasm.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "cpu/opcodes.h"
#include "cpu/z80.h"

namespace vexo {

namespace {

constexpr size_t line_size = 32;

// The class of the instruction and where its base position is, tested in the order CB, DD CB,
// DD, ED, FD CB, FD.
std::pair<int, int> class_of(const std::array<uint8_t, 4>& code) {
    switch (code[0]) {
    case 0xCB: return {disasm_cb, 1};
    case 0xDD: return code[1] == 0xCB ? std::pair{disasm_ddcb, 2} : std::pair{disasm_dd, 1};
    case 0xED: return {disasm_ed, 1};
    case 0xFD: return code[1] == 0xCB ? std::pair{disasm_fdcb, 2} : std::pair{disasm_fd, 1};
    default: return {disasm_plain, 0};
    }
}

// Disassembles from four bytes; returns the instruction's length.
int disassemble_bytes(char* out, const std::array<uint8_t, 4>& code) {
    const auto [cls, base] = class_of(code);
    const bool indexed_bit = cls == disasm_ddcb || cls == disasm_fdcb;
    // After DD CB or FD CB the displacement comes before the opcode, so the opcode is byte 3 while
    // base stays on the displacement at 2.
    const disasm_entry entry = disasm_tables[cls][code[indexed_bit ? 3 : base]];

    char text[line_size];
    // The operand texts may hold printf conversions; passed as arguments here they survive, and
    // text becomes the format string below.
    std::snprintf(text, sizeof text, "%s %s%s", mnemonic_texts[disasm_mnemonic(entry)],
                  operand1_texts[disasm_operand1(entry)], operand2_texts[disasm_operand2(entry)]);
    auto byte = [&](int at) { return static_cast<unsigned>(code[at]); };
    auto signed_byte = [&](int at) { return static_cast<int>(static_cast<int8_t>(code[at])); };
    const uint32_t format = disasm_format_of(entry);
    switch (format) {
    case format_byte: std::snprintf(out, line_size, text, byte(base + 1)); break;
    case format_signed: std::snprintf(out, line_size, text, signed_byte(base + 1)); break;
    // Words are stored low byte first: 34 12 after the opcode is passed as 0x12, 0x34.
    case format_word: std::snprintf(out, line_size, text, byte(base + 2), byte(base + 1)); break;
    case format_signed_and_byte:
        std::snprintf(out, line_size, text, signed_byte(base + 1), byte(base + 2));
        break;
    case format_indexed_bit: std::snprintf(out, line_size, text, signed_byte(base)); break;
    default: std::snprintf(out, line_size, "%s", text); break;
    }
    return base + disasm_format_length(format);
}

} // namespace

uint16_t z80_disassemble_at(char* out, const uint8_t* memory, uint16_t address) {
    std::array<uint8_t, 4> code{};
    for (unsigned i = 0; i < code.size(); ++i)
        code[i] = memory[static_cast<uint16_t>(address + i)];
    return static_cast<uint16_t>(address + disassemble_bytes(out, code));
}

const uint8_t* z80_disassemble(char* out, const uint8_t* code) {
    std::array<uint8_t, 4> bytes{};
    // Four bytes must be readable at code, even for a shorter instruction.
    std::memcpy(bytes.data(), code, bytes.size());
    return code + disassemble_bytes(out, bytes);
}

const uint8_t* z80_disassemble(char* out, const uint8_t* code, const uint8_t* memory) {
    // std::less_equal orders even pointers into unrelated arrays, which a plain <= does not
    // promise.
    std::less_equal<const uint8_t*> at_or_before;
    if (at_or_before(memory, code) && !at_or_before(memory + z80_memory_size, code)) {
        auto address = static_cast<uint16_t>(code - memory);
        // The result wraps too: after an instruction ending at 0xFFFF it is memory itself, below
        // code.
        return memory + z80_disassemble_at(out, memory, address);
    }
    return z80_disassemble(out, code);
}

} // namespace vexo
