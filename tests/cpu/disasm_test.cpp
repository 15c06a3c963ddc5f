// The disassembler: its text conventions, its entry packing and text tables, wrap-around at the
// top of memory, and agreement with the interpreter on every instruction's length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cpu/disasm.h"
#include "cpu/opcodes.h"
#include "cpu/timing.h"
#include "cpu_machine.h"

namespace vexo {
namespace {

using Disassembler = test::cpu_test;

// The text is compared whole, so an instruction without operands is listed with the blank that
// follows its mnemonic, as in "nop ". The length counts prefix, displacement and operand bytes.
struct listing {
    std::vector<uint8_t> code;
    const char* text;
    int length;
};

// The code is taken by value, so it can be padded here, and the length is worked out from the
// returned pointer before the vector goes away.
std::pair<std::string, int> disassemble(std::vector<uint8_t> code) {
    // The longest instructions take four bytes, so shorter code is filled up with zeros: 18 FE
    // becomes 18 FE 00 00 and still has to report length 2.
    code.resize(4, 0x00);
    char out[32];
    const uint8_t* next = z80_disassemble(out, code.data());
    return {out, static_cast<int>(next - code.data())};
}

TEST_F(Disassembler, ListsInstructionsInTheMonitorsConventions) {
    // A relative jump shows its signed displacement, not its target: F6 prints as -10. Eight-bit
    // add, adc, sub, and, xor and cp leave out A when it is the destination, while sbc with a byte
    // names it.
    const listing cases[] = {
        {{0x00}, "nop ", 1},
        {{0xDD, 0x00}, "? ", 2},
        {{0xED, 0x00}, "? ", 2},
        {{0x18, 0xFE}, "jr -2", 2},
        {{0x10, 0x05}, "djnz 5", 2},
        {{0x10, 0x80}, "djnz -128", 2},
        {{0x20, 0xF6}, "jr NZ, -10", 2},
        {{0x38, 0x03}, "jr C, 3", 2},
        {{0x3E, 0x0A}, "ld A, 0ah", 2},
        {{0x3E, 0xFF}, "ld A, ffh", 2},
        {{0xDE, 0x10}, "sbc A, 10h", 2},
        {{0xC6, 0x10}, "add 10h", 2},
        {{0xD6, 0x12}, "sub 12h", 2},
        {{0x8E}, "adc (HL)", 1},
        {{0xAF}, "xor A", 1},
        {{0xC3, 0x34, 0x12}, "jp 1234h", 3},
        {{0xC2, 0x34, 0x12}, "jp NZ, 1234h", 3},
        {{0xFC, 0x34, 0x12}, "call M, 1234h", 3},
        {{0x01, 0x34, 0x12}, "ld BC, 1234h", 3},
        {{0x22, 0x34, 0x12}, "ld (1234h), HL", 3},
        {{0x2A, 0x34, 0x12}, "ld HL, (1234h)", 3},
        {{0x3A, 0x34, 0x12}, "ld A, (1234h)", 3},
        {{0x32, 0x34, 0x12}, "ld (1234h), A", 3},
        {{0x08}, "ex AF, AF'", 1},
        {{0xE3}, "ex (SP), HL", 1},
        {{0xEB}, "ex DE, HL", 1},
        {{0xD9}, "exx ", 1},
        {{0xE9}, "jp (HL)", 1},
        {{0xDB, 0x10}, "in A, (10h)", 2},
        {{0xD3, 0x11}, "out (11h), A", 2},
        {{0x09}, "add HL, BC", 1},
        {{0x76}, "halt ", 1},
        {{0xC9}, "ret ", 1},
        {{0xC8}, "ret Z", 1},
        {{0xFF}, "rst 38h ", 1},
        {{0xEF}, "rst 28h ", 1},
        {{0xCB, 0x5E}, "bit 3, (HL)", 2},
        {{0xCB, 0x80}, "res 0, B", 2},
        {{0xCB, 0x30}, "sll B", 2},
        {{0xED, 0x43, 0x34, 0x12}, "ld (1234h), BC", 4},
        {{0xED, 0x63, 0x34, 0x12}, "ld (1234h), HL", 4},
        {{0xED, 0x73, 0x34, 0x12}, "ld (1234h), SP", 4},
        {{0xED, 0x40}, "in B, (C)", 2},
        {{0xED, 0x78}, "in A, (C)", 2},
        {{0xED, 0x61}, "out (C), H", 2},
        {{0xED, 0x67}, "rrd ", 2},
        {{0xED, 0x6F}, "rld ", 2},
        {{0xED, 0x57}, "ld A, I", 2},
        {{0xED, 0x4F}, "ld R, A", 2},
        {{0xED, 0x5A}, "adc HL, DE", 2},
        {{0xED, 0x72}, "sbc HL, SP", 2},
        {{0xED, 0x56}, "im 1 ", 2},
        {{0xED, 0x44}, "neg ", 2},
        {{0xED, 0x45}, "retn ", 2},
        {{0xED, 0x4D}, "reti ", 2},
        {{0xED, 0xB0}, "ldir ", 2},
        {{0xED, 0xBB}, "otdr ", 2},
        // Undocumented ED opcodes are shown without a mnemonic, though executed.
        {{0xED, 0x4C}, "? ", 2},
        {{0xED, 0x55}, "? ", 2},
        {{0xED, 0x4E}, "? ", 2},
        {{0xED, 0x70}, "? ", 2},
        {{0xED, 0x71}, "? ", 2},
        {{0xDD, 0x36, 0xFE, 0x7F}, "ld (IX-2), 7fh", 4},
        {{0xDD, 0x70, 0x00}, "ld (IX+0), B", 3},
        {{0xDD, 0x66, 0x03}, "ld H, (IX+3)", 3},
        {{0xDD, 0xA6, 0x05}, "and (IX+5)", 3},
        {{0xDD, 0xBC}, "cp IXh", 2},
        {{0xDD, 0x2E, 0x12}, "ld IXl, 12h", 3},
        {{0xDD, 0x60}, "ld IXh, B", 2},
        {{0xDD, 0x85}, "add IXl", 2},
        {{0xDD, 0x64}, "ld IXh, H", 2},
        {{0xDD, 0x6D}, "ld IXl, L", 2},
        {{0xDD, 0x29}, "add IX, IX", 2},
        {{0xDD, 0x21, 0x34, 0x12}, "ld IX, 1234h", 4},
        {{0xDD, 0xE3}, "ex (SP), IX", 2},
        {{0xDD, 0x01}, "? ", 2},
        {{0xDD, 0x76}, "? ", 2},
        {{0xFD, 0x24}, "inc IYh", 2},
        {{0xFD, 0x21, 0x34, 0x12}, "ld IY, 1234h", 4},
        {{0xFD, 0xE9}, "jp (IY)", 2},
        {{0xFD, 0x34, 0x80}, "inc (IY-128)", 3},
        {{0xDD, 0xCB, 0x05, 0x46}, "bit 0, (IX+5)", 4},
        {{0xDD, 0xCB, 0x05, 0x5F}, "bit 3, (IX+5)", 4},
        {{0xDD, 0xCB, 0x05, 0x06}, "rlc (IX+5)", 4},
        {{0xDD, 0xCB, 0x05, 0x00}, "rlc (IX+5), B", 4},
        {{0xDD, 0xCB, 0x05, 0x80}, "res 0, (IX+5), B", 4},
        {{0xFD, 0xCB, 0xFF, 0xFE}, "set 7, (IY-1)", 4},
        {{0xFD, 0xCB, 0x80, 0xBF}, "res 7, (IY-128), A", 4},
    };
    for (const auto& c : cases) {
        auto [text, length] = disassemble(c.code);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(length, c.length) << c.text;
    }
}

// The entries hold indexes into these tables, so a text inserted in the middle would shift the
// meaning of the numbers behind it.
TEST_F(Disassembler, TextTablesAreInTheirOrder) {
    EXPECT_STREQ(mnemonic_texts[0], "adc");
    // The bit number and its comma belong to the mnemonic, which leaves the operand fields free:
    // "bit 3," and "(HL)" make "bit 3, (HL)".
    EXPECT_STREQ(mnemonic_texts[3], "bit 0,");
    EXPECT_STREQ(mnemonic_texts[53], "res 0,");
    EXPECT_STREQ(mnemonic_texts[81], "rst 38h");
    EXPECT_STREQ(mnemonic_texts[98], "?");
    EXPECT_STREQ(operand1_texts[0], "");
    // Some operand texts are printf formats. %02x keeps the leading zero, so 0A prints as 0ah, and
    // %+d prints the sign, so a displacement of 0 prints as (IX+0).
    EXPECT_STREQ(operand1_texts[25], "%02xh");
    EXPECT_STREQ(operand1_texts[35], "(IX%+d)");
    EXPECT_STREQ(operand1_texts[40], "R");
    EXPECT_STREQ(operand1_texts[41], "NZ");
    EXPECT_STREQ(operand1_texts[48], "M");
    EXPECT_STREQ(operand2_texts[0], "");
    // The second table repeats the first with the separator in front. Entry 0 stays empty in both
    // and is skipped, so that a missing second operand brings no comma.
    for (size_t i = 1; i < operand2_texts.size(); ++i)
        EXPECT_EQ(std::string(operand2_texts[i]), std::string(", ") + operand1_texts[i]) << i;
}

TEST_F(Disassembler, EntriesPackMnemonicOperandsAndFormat) {
    const disasm_entry ld_bc_nn = disasm_tables[disasm_plain][0x01];
    EXPECT_EQ(ld_bc_nn, make_disasm_entry(38, 13, 26, format_word));
    // The mnemonic takes the low 7 bits, each operand 6 bits from bits 7 and 13, and the format
    // starts at bit 19. For ld BC, nn that is 38 + 1664 + 212992 + 1572864 = 1787558.
    EXPECT_EQ(ld_bc_nn, 38u | 13u << 7 | 26u << 13 | 3u << 19);
    // A condition is its own operand text, though it prints like the register.
    EXPECT_EQ(disasm_operand1(disasm_tables[disasm_plain][0x38]), 44u); // jr C, e
    // Index 2 is the register and index 44 the condition, counted NZ, Z, NC, C from 41; both print
    // as C.
    EXPECT_EQ(disasm_operand1(disasm_tables[disasm_plain][0x0E]), 2u);  // ld C, n
    EXPECT_EQ(disasm_tables[disasm_fd][0x36], make_disasm_entry(38, 37, 25, format_signed_and_byte));
    EXPECT_EQ(disasm_format_of(disasm_tables[disasm_fdcb][0x00]), format_indexed_bit);
}

// An instruction that starts near FFFF goes on at 0000, both in the bytes read and in the position
// returned.
TEST_F(Disassembler, ReadsAcrossTheTopOfMemory) {
    clean_machine();
    poke(0xFFFE, {0xC3, 0x34, 0x12}); // jp 1234h at FFFE, its last byte at 0000
    char out[32];
    // Passing the start of memory lets the reader wrap. Three bytes from FFFE end at 10001, so the
    // pointer must come back as 0001 and not lie past the array.
    const uint8_t* next = z80_disassemble(out, &z80_memory[0xFFFE], z80_memory.data());
    EXPECT_STREQ(out, "jp 1234h");
    EXPECT_EQ(next, &z80_memory[0x0001]);
    EXPECT_EQ(z80_disassemble_at(out, z80_memory.data(), 0xFFFE), 0x0001);
    // The same with just the prefix below the top: CB 05 46 lie at 0000 to 0002, and FFFF + 4
    // wraps to 0003.
    poke(0xFFFF, {0xDD, 0xCB, 0x05, 0x46});
    EXPECT_EQ(z80_disassemble_at(out, z80_memory.data(), 0xFFFF), 0x0003);
    EXPECT_STREQ(out, "bit 0, (IX+5)");
}

// The interpreter's PC advance for an instruction, walking its length tables.
int interpreter_length(const std::vector<uint8_t>& code) {
    // The plain table's entry for a prefix covers the prefix, and the next table adds the rest.
    // The caller must supply four bytes, because after DD CB or FD CB the displacement comes first
    // and the opcode is the fourth byte.
    switch (code[0]) {
    case 0xCB: return length_table[class_plain][0xCB] + length_table[class_cb][code[1]];
    case 0xED: return length_table[class_plain][0xED] + length_table[class_ed][code[1]];
    case 0xDD:
    case 0xFD:
        if (code[1] == 0xCB)
            return length_table[class_plain][code[0]] + length_table[class_index][0xCB] +
                   length_table[class_indexed_bit][code[3]];
        return length_table[class_plain][code[0]] + length_table[class_index][code[1]];
    default: return length_table[class_plain][code[0]];
    }
}

// True for instructions that can leave PC elsewhere than behind themselves, conditional ones
// included whether or not they would be taken. Their length is checked by the tables alone.
bool transfers_control(const std::vector<uint8_t>& code) {
    uint8_t op = code[0];
    if (op == 0xED) return (code[1] & 0xC7) == 0x45; // RETN, RETI and mirrors
    // After DD or FD just E9, the jump through IX or IY, counts. DD C3, for one, is run and has to
    // advance PC by its listed length.
    if (op == 0xDD || op == 0xFD) return code[1] == 0xE9;
    return op == 0x10 || op == 0x18 || (op & 0xE7) == 0x20 || (op & 0xC7) == 0xC0 || (op & 0xC7) == 0xC2 ||
           (op & 0xC7) == 0xC4 || (op & 0xC7) == 0xC7 || op == 0xC3 || op == 0xC9 || op == 0xCD || op == 0xE9;
}

// Every opcode of every class: the listing's length is the interpreter's, by its tables and by
// how far it moves PC when it runs the instruction.
TEST_F(Disassembler, AgreesWithTheInterpreterOnEveryLength) {
    // The indexed bit rows already hold a displacement, 80, so the opcode added below lands in the
    // fourth byte.
    const std::vector<std::vector<uint8_t>> prefixes = {
        {}, {0xCB}, {0xDD}, {0xDD, 0xCB, 0x80}, {0xED}, {0xFD}, {0xFD, 0xCB, 0x80}};
    size_t longest = 0;
    for (const auto& prefix : prefixes) {
        for (int op = 0; op < 256; ++op) {
            std::vector<uint8_t> code = prefix;
            code.push_back(static_cast<uint8_t>(op));
            // A prefix byte is no instruction by itself and has a row of its own. With the skip
            // below, 252 + 2 * 255 + 4 * 256 = 1786 cases remain.
            if (prefix.empty() && (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD)) continue;
            if (prefix.size() == 1 && (prefix[0] == 0xDD || prefix[0] == 0xFD) && op == 0xCB) continue;
            // As a displacement 80 is -128, the widest one to print, which makes the longest text
            // found below a fair measure.
            code.resize(4, 0x80);
            SCOPED_TRACE(testing::Message() << std::hex << int{code[0]} << " " << int{code[1]} << " "
                                            << int{code[2]} << " " << int{code[3]});
            auto [text, length] = disassemble(code);
            longest = std::max(longest, text.size());
            EXPECT_EQ(length, interpreter_length(code));
            if (transfers_control(code)) continue;
            // Each case starts afresh, since the instruction before may have changed memory,
            // registers or the halt state.
            clean_machine();
            // With BC at 1, ldir and cpir end after one byte; 0 would stand for 65536 and let ldir
            // copy over the code. HL and DE point away from the code at 1000.
            cpu_state.set_bc(0x0001), cpu_state.set_hl(0x2000), cpu_state.set_de(0x3000);
            cpu_state.PC = 0x1000;
            for (size_t i = 0; i < code.size(); ++i)
                z80_memory[0x1000 + i] = code[i];
            step();
            EXPECT_EQ(cpu_state.PC, 0x1000 + length);
        }
    }
    // The buffer in disassemble has room for 31 characters and the closing zero.
    EXPECT_LT(longest, 31u); // nothing is cut off
}

// Without a start of memory the bytes are read straight on from the pointer, so a caller must have
// four of them there.
TEST_F(Disassembler, ReadsFourBytesOutsideTheMemoryImage) {
    const uint8_t code[4] = {0xDD, 0x36, 0x01, 0x02};
    char out[32];
    // The result may point one past the array, which is fine to compare but not to read.
    EXPECT_EQ(z80_disassemble(out, code), code + 4);
    EXPECT_STREQ(out, "ld (IX+1), 02h");
}

} // namespace
} // namespace vexo
