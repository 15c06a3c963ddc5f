#pragma once
// The opcode description of the Z80: for every opcode of every class the assembly text the
// disassembler prints, packed into one 32-bit entry. The interpreter's length tables are derived
// from the same entries (timing.h), so listing and execution cannot disagree on where the next
// instruction starts.
//
// The grids below are written in assembly text and turned into entries at compile time. In the
// text "n" stands for an immediate byte, "nn" for a word, "e" for a relative jump's displacement
// and "(IX+d)" for an indexed operand; "?" is an opcode shown without a mnemonic (after a prefix:
// a two-byte instruction that does nothing). A typing error in a grid fails the build.
#include <array>
#include <cstdint>
#include <string_view>

namespace vexo {

enum disasm_class : int {
    disasm_plain,
    disasm_cb,
    disasm_dd,
    disasm_ddcb,
    disasm_ed,
    disasm_fd,
    disasm_fdcb,
};
inline constexpr int disasm_class_count = 7;

// Bits 0-6 mnemonic_texts, 7-12 operand1_texts, 13-18 operand2_texts, 19-26 the operand format.
using disasm_entry = uint32_t;

enum disasm_format : uint32_t {
    format_none,            // the text is printed as it is
    format_byte,            // the byte after the opcode
    format_signed,          // the byte after the opcode, signed (relative jumps, (IX+d))
    format_word,            // the two bytes after the opcode, high byte printed first
    format_signed_and_byte, // a signed displacement, then a byte (ld (IX+d), n)
    format_indexed_bit,     // the displacement in front of the opcode (DD CB d op), signed
};

inline constexpr std::array<const char*, 99> mnemonic_texts = {
    "adc",     "add",     "and",     "bit 0,",  "bit 1,",  "bit 2,",  "bit 3,",  "bit 4,",  "bit 5,",
    "bit 6,",  "bit 7,",  "call",    "ccf",     "cp",      "cpd",     "cpdr",    "cpi",     "cpir",
    "cpl",     "daa",     "dec",     "di",      "djnz",    "ei",      "halt",    "ex",      "exx",
    "im 0",    "im 1",    "im 2",    "in",      "ind",     "indr",    "ini",     "inir",    "inc",
    "jp",      "jr",      "ld",      "ldd",     "lddr",    "ldi",     "ldir",    "neg",     "nop",
    "or",      "out",     "outd",    "otdr",    "outi",    "otir",    "pop",     "push",    "res 0,",
    "res 1,",  "res 2,",  "res 3,",  "res 4,",  "res 5,",  "res 6,",  "res 7,",  "ret",     "reti",
    "retn",    "rl",      "rla",     "rlc",     "rlca",    "rld",     "rr",      "rra",     "rrc",
    "rrca",    "rrd",     "rst 00h", "rst 08h", "rst 10h", "rst 18h", "rst 20h", "rst 28h", "rst 30h",
    "rst 38h", "sbc",     "scf",     "set 0,",  "set 1,",  "set 2,",  "set 3,",  "set 4,",  "set 5,",
    "set 6,",  "set 7,",  "sla",     "sll",     "sra",     "srl",     "sub",     "xor",     "?",
};

inline constexpr std::array<const char*, 49> operand1_texts = {
    "",        "B",    "C",    "D",    "E",           "H",    "L",       "A",    "F",    "IXh",
    "IXl",     "IYh",  "IYl",  "BC",   "DE",          "HL",   "AF",      "IX",   "IY",   "SP",
    "PC",      "BC'",  "DE'",  "HL'",  "AF'",         "%02xh", "%02x%02xh", "%d", "(BC)", "(DE)",
    "(HL)",    "(SP)", "(%02xh)", "(%02x%02xh)", "(IX)", "(IX%+d)", "(IY)", "(IY%+d)", "(C)", "I",
    "R",       "NZ",   "Z",    "NC",   "C",           "PO",   "PE",      "P",    "M",
};

inline constexpr std::array<const char*, 41> operand2_texts = {
    "",       ", B",    ", C",    ", D",          ", E",     ", H",       ", L",     ", A",
    ", F",    ", IXh",  ", IXl",  ", IYh",        ", IYl",   ", BC",      ", DE",    ", HL",
    ", AF",   ", IX",   ", IY",   ", SP",         ", PC",    ", BC'",     ", DE'",   ", HL'",
    ", AF'",  ", %02xh", ", %02x%02xh", ", %d",   ", (BC)",  ", (DE)",    ", (HL)",  ", (SP)",
    ", (%02xh)", ", (%02x%02xh)", ", (IX)", ", (IX%+d)", ", (IY)", ", (IY%+d)", ", (C)", ", I",
    ", R",
};

constexpr uint32_t disasm_mnemonic(disasm_entry e) { return e & 0x7F; }
constexpr uint32_t disasm_operand1(disasm_entry e) { return e >> 7 & 0x3F; }
constexpr uint32_t disasm_operand2(disasm_entry e) { return e >> 13 & 0x3F; }
constexpr uint32_t disasm_format_of(disasm_entry e) { return e >> 19 & 0xFF; }
constexpr disasm_entry make_disasm_entry(uint32_t mnemonic, uint32_t operand1, uint32_t operand2,
                                         uint32_t format) {
    return mnemonic | operand1 << 7 | operand2 << 13 | format << 19;
}

// Bytes from the base position to the next instruction, by operand format.
constexpr int disasm_format_length(uint32_t format) {
    constexpr std::array<int, 6> lengths = {1, 2, 2, 3, 3, 2};
    return format < lengths.size() ? lengths[format] : 1;
}

namespace opcode_text {

using grid = std::array<std::string_view, 256>;

inline constexpr uint32_t no_mnemonic = 98;
inline constexpr uint32_t first_condition = 41; // operand1_texts from here on are conditions
inline constexpr uint32_t operand_byte = 25, operand_word = 26, operand_relative = 27;
inline constexpr uint32_t operand_port = 32, operand_address = 33;
inline constexpr uint32_t operand_ix_d = 35, operand_iy_d = 37;

constexpr bool is_branch(uint32_t mnemonic) {
    std::string_view m = mnemonic_texts[mnemonic];
    return m == "jp" || m == "jr" || m == "call" || m == "ret";
}

constexpr uint32_t operand_index(std::string_view text, bool allow_condition) {
    if (text == "n") return operand_byte;
    if (text == "nn") return operand_word;
    if (text == "e") return operand_relative;
    if (text == "(n)") return operand_port;
    if (text == "(nn)") return operand_address;
    if (text == "(IX+d)") return operand_ix_d;
    if (text == "(IY+d)") return operand_iy_d;
    if (allow_condition) {
        for (uint32_t i = first_condition; i < operand1_texts.size(); ++i)
            if (text == operand1_texts[i]) return i;
    }
    for (uint32_t i = 1; i < first_condition; ++i) {
        std::string_view t = operand1_texts[i];
        if (t.find('%') == std::string_view::npos && text == t) return i;
    }
    throw "unknown operand in the opcode description";
}

constexpr disasm_entry parse(std::string_view text) {
    if (text == "?") return make_disasm_entry(no_mnemonic, 0, 0, format_none);
    uint32_t mnemonic = mnemonic_texts.size();
    std::string_view rest;
    for (uint32_t i = 0; i < mnemonic_texts.size(); ++i) {
        std::string_view m = mnemonic_texts[i];
        if (text.substr(0, m.size()) == m && (text.size() == m.size() || text[m.size()] == ' ')) {
            mnemonic = i;
            rest = text.substr(m.size() < text.size() ? m.size() + 1 : m.size());
        }
    }
    if (mnemonic == mnemonic_texts.size()) throw "unknown mnemonic in the opcode description";
    std::string_view first = rest, second;
    if (auto comma = rest.find(", "); comma != std::string_view::npos) {
        first = rest.substr(0, comma);
        second = rest.substr(comma + 2);
    }
    uint32_t op1 = first.empty() ? 0 : operand_index(first, is_branch(mnemonic));
    uint32_t op2 = second.empty() ? 0 : operand_index(second, false);
    auto has = [&](uint32_t o) { return op1 == o || op2 == o; };
    bool indexed = has(operand_ix_d) || has(operand_iy_d);
    uint32_t format = format_none;
    if (indexed && has(operand_byte)) format = format_signed_and_byte;
    else if (indexed || has(operand_relative)) format = format_signed;
    else if (has(operand_word) || has(operand_address)) format = format_word;
    else if (has(operand_byte) || has(operand_port)) format = format_byte;
    return make_disasm_entry(mnemonic, op1, op2, format);
}

constexpr std::array<disasm_entry, 256> parse_grid(const grid& g) {
    std::array<disasm_entry, 256> out{};
    for (int i = 0; i < 256; ++i) out[i] = parse(g[i]);
    return out;
}

// Operand texts naming IX, mapped to the IY forms: the FD tables are the DD tables with IY.
constexpr uint32_t to_iy(uint32_t operand) {
    switch (operand) {
    case 9: return 11;  // IXh
    case 10: return 12; // IXl
    case 17: return 18; // IX
    case 34: return 36; // (IX)
    case 35: return 37; // (IX+d)
    default: return operand;
    }
}

constexpr std::array<disasm_entry, 256> with_iy(const std::array<disasm_entry, 256>& ix) {
    std::array<disasm_entry, 256> out{};
    for (int i = 0; i < 256; ++i) {
        disasm_entry e = ix[i];
        out[i] = make_disasm_entry(disasm_mnemonic(e), to_iy(disasm_operand1(e)), to_iy(disasm_operand2(e)),
                                   disasm_format_of(e));
    }
    return out;
}

// The prefix bytes CB, DD, ED and FD are listed as "?": the disassembler never looks them up,
// and as "?" they give the one byte by which a prefix advances PC.
// clang-format off
inline constexpr grid plain = {
    //       X0 / X8        X1 / X9         X2 / XA          X3 / XB         X4 / XC          X5 / XD        X6 / XE         X7 / XF
    /* 0X */ "nop",         "ld BC, nn",    "ld (BC), A",    "inc BC",       "inc B",         "dec B",       "ld B, n",      "rlca",
             "ex AF, AF'",  "add HL, BC",   "ld A, (BC)",    "dec BC",       "inc C",         "dec C",       "ld C, n",      "rrca",
    /* 1X */ "djnz e",      "ld DE, nn",    "ld (DE), A",    "inc DE",       "inc D",         "dec D",       "ld D, n",      "rla",
             "jr e",        "add HL, DE",   "ld A, (DE)",    "dec DE",       "inc E",         "dec E",       "ld E, n",      "rra",
    /* 2X */ "jr NZ, e",    "ld HL, nn",    "ld (nn), HL",   "inc HL",       "inc H",         "dec H",       "ld H, n",      "daa",
             "jr Z, e",     "add HL, HL",   "ld HL, (nn)",   "dec HL",       "inc L",         "dec L",       "ld L, n",      "cpl",
    /* 3X */ "jr NC, e",    "ld SP, nn",    "ld (nn), A",    "inc SP",       "inc (HL)",      "dec (HL)",    "ld (HL), n",   "scf",
             "jr C, e",     "add HL, SP",   "ld A, (nn)",    "dec SP",       "inc A",         "dec A",       "ld A, n",      "ccf",
    /* 4X */ "ld B, B",     "ld B, C",      "ld B, D",       "ld B, E",      "ld B, H",       "ld B, L",     "ld B, (HL)",   "ld B, A",
             "ld C, B",     "ld C, C",      "ld C, D",       "ld C, E",      "ld C, H",       "ld C, L",     "ld C, (HL)",   "ld C, A",
    /* 5X */ "ld D, B",     "ld D, C",      "ld D, D",       "ld D, E",      "ld D, H",       "ld D, L",     "ld D, (HL)",   "ld D, A",
             "ld E, B",     "ld E, C",      "ld E, D",       "ld E, E",      "ld E, H",       "ld E, L",     "ld E, (HL)",   "ld E, A",
    /* 6X */ "ld H, B",     "ld H, C",      "ld H, D",       "ld H, E",      "ld H, H",       "ld H, L",     "ld H, (HL)",   "ld H, A",
             "ld L, B",     "ld L, C",      "ld L, D",       "ld L, E",      "ld L, H",       "ld L, L",     "ld L, (HL)",   "ld L, A",
    /* 7X */ "ld (HL), B",  "ld (HL), C",   "ld (HL), D",    "ld (HL), E",   "ld (HL), H",    "ld (HL), L",  "halt",         "ld (HL), A",
             "ld A, B",     "ld A, C",      "ld A, D",       "ld A, E",      "ld A, H",       "ld A, L",     "ld A, (HL)",   "ld A, A",
    /* 8X */ "add B",       "add C",        "add D",         "add E",        "add H",         "add L",       "add (HL)",     "add A",
             "adc B",       "adc C",        "adc D",         "adc E",        "adc H",         "adc L",       "adc (HL)",     "adc A",
    /* 9X */ "sub B",       "sub C",        "sub D",         "sub E",        "sub H",         "sub L",       "sub (HL)",     "sub A",
             "sbc B",       "sbc C",        "sbc D",         "sbc E",        "sbc H",         "sbc L",       "sbc (HL)",     "sbc A",
    /* AX */ "and B",       "and C",        "and D",         "and E",        "and H",         "and L",       "and (HL)",     "and A",
             "xor B",       "xor C",        "xor D",         "xor E",        "xor H",         "xor L",       "xor (HL)",     "xor A",
    /* BX */ "or B",        "or C",         "or D",          "or E",         "or H",          "or L",        "or (HL)",      "or A",
             "cp B",        "cp C",         "cp D",          "cp E",         "cp H",          "cp L",        "cp (HL)",      "cp A",
    /* CX */ "ret NZ",      "pop BC",       "jp NZ, nn",     "jp nn",        "call NZ, nn",   "push BC",     "add n",        "rst 00h",
             "ret Z",       "ret",          "jp Z, nn",      "?",            "call Z, nn",    "call nn",     "adc n",        "rst 08h",
    /* DX */ "ret NC",      "pop DE",       "jp NC, nn",     "out (n), A",   "call NC, nn",   "push DE",     "sub n",        "rst 10h",
             "ret C",       "exx",          "jp C, nn",      "in A, (n)",    "call C, nn",    "?",           "sbc A, n",     "rst 18h",
    /* EX */ "ret PO",      "pop HL",       "jp PO, nn",     "ex (SP), HL",  "call PO, nn",   "push HL",     "and n",        "rst 20h",
             "ret PE",      "jp (HL)",      "jp PE, nn",     "ex DE, HL",    "call PE, nn",   "?",           "xor n",        "rst 28h",
    /* FX */ "ret P",       "pop AF",       "jp P, nn",      "di",           "call P, nn",    "push AF",     "or n",         "rst 30h",
             "ret M",       "ld SP, HL",    "jp M, nn",      "ei",           "call M, nn",    "?",           "cp n",         "rst 38h",
};

// After DD (and, with IY, after FD). The entry at CB is never looked up: DD CB is its own class.
inline constexpr grid index = {
    //       X0 / X8        X1 / X9         X2 / XA          X3 / XB         X4 / XC          X5 / XD        X6 / XE         X7 / XF
    /* 0X */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "add IX, BC",   "?",             "?",            "?",             "?",           "?",            "?",
    /* 1X */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "add IX, DE",   "?",             "?",            "?",             "?",           "?",            "?",
    /* 2X */ "?",           "ld IX, nn",    "ld (nn), IX",   "inc IX",       "inc IXh",       "dec IXh",     "ld IXh, n",    "?",
             "?",           "add IX, IX",   "ld IX, (nn)",   "dec IX",       "inc IXl",       "dec IXl",     "ld IXl, n",    "?",
    /* 3X */ "?",           "?",            "?",             "?",            "inc (IX+d)",    "dec (IX+d)",  "ld (IX+d), n", "?",
             "?",           "add IX, SP",   "?",             "?",            "?",             "?",           "?",            "?",
    /* 4X */ "?",           "?",            "?",             "?",            "ld B, IXh",     "ld B, IXl",   "ld B, (IX+d)", "?",
             "?",           "?",            "?",             "?",            "ld C, IXh",     "ld C, IXl",   "ld C, (IX+d)", "?",
    /* 5X */ "?",           "?",            "?",             "?",            "ld D, IXh",     "ld D, IXl",   "ld D, (IX+d)", "?",
             "?",           "?",            "?",             "?",            "ld E, IXh",     "ld E, IXl",   "ld E, (IX+d)", "?",
    /* 6X */ "ld IXh, B",   "ld IXh, C",    "ld IXh, D",     "ld IXh, E",    "ld IXh, H",     "ld IXh, L",   "ld H, (IX+d)", "ld IXh, A",
             "ld IXl, B",   "ld IXl, C",    "ld IXl, D",     "ld IXl, E",    "ld IXl, H",     "ld IXl, L",   "ld L, (IX+d)", "ld IXl, A",
    /* 7X */ "ld (IX+d), B", "ld (IX+d), C", "ld (IX+d), D", "ld (IX+d), E", "ld (IX+d), H",  "ld (IX+d), L", "?",           "ld (IX+d), A",
             "?",           "?",            "?",             "?",            "ld A, IXh",     "ld A, IXl",   "ld A, (IX+d)", "?",
    /* 8X */ "?",           "?",            "?",             "?",            "add IXh",       "add IXl",     "add (IX+d)",   "?",
             "?",           "?",            "?",             "?",            "adc IXh",       "adc IXl",     "adc (IX+d)",   "?",
    /* 9X */ "?",           "?",            "?",             "?",            "sub IXh",       "sub IXl",     "sub (IX+d)",   "?",
             "?",           "?",            "?",             "?",            "sbc IXh",       "sbc IXl",     "sbc (IX+d)",   "?",
    /* AX */ "?",           "?",            "?",             "?",            "and IXh",       "and IXl",     "and (IX+d)",   "?",
             "?",           "?",            "?",             "?",            "xor IXh",       "xor IXl",     "xor (IX+d)",   "?",
    /* BX */ "?",           "?",            "?",             "?",            "or IXh",        "or IXl",      "or (IX+d)",    "?",
             "?",           "?",            "?",             "?",            "cp IXh",        "cp IXl",      "cp (IX+d)",    "?",
    /* CX */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
    /* DX */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
    /* EX */ "?",           "pop IX",       "?",             "ex (SP), IX",  "?",             "push IX",     "?",            "?",
             "?",           "jp (IX)",      "?",             "?",            "?",             "?",           "?",            "?",
    /* FX */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "ld SP, IX",    "?",             "?",            "?",             "?",           "?",            "?",
};

// After ED. The undocumented mirrors (NEG, RETN, IM), IN F,(C) and OUT (C),0 are executed but
// listed as "?".
inline constexpr grid ed = {
    //       X0 / X8        X1 / X9         X2 / XA          X3 / XB         X4 / XC          X5 / XD        X6 / XE         X7 / XF
    /* 0X */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
    /* 1X */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
    /* 2X */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
    /* 3X */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
    /* 4X */ "in B, (C)",   "out (C), B",   "sbc HL, BC",    "ld (nn), BC",  "neg",           "retn",        "im 0",         "ld I, A",
             "in C, (C)",   "out (C), C",   "adc HL, BC",    "ld BC, (nn)",  "?",             "reti",        "?",            "ld R, A",
    /* 5X */ "in D, (C)",   "out (C), D",   "sbc HL, DE",    "ld (nn), DE",  "?",             "?",           "im 1",         "ld A, I",
             "in E, (C)",   "out (C), E",   "adc HL, DE",    "ld DE, (nn)",  "?",             "?",           "im 2",         "ld A, R",
    /* 6X */ "in H, (C)",   "out (C), H",   "sbc HL, HL",    "ld (nn), HL",  "?",             "?",           "?",            "rrd",
             "in L, (C)",   "out (C), L",   "adc HL, HL",    "ld HL, (nn)",  "?",             "?",           "?",            "rld",
    /* 7X */ "?",           "?",            "sbc HL, SP",    "ld (nn), SP",  "?",             "?",           "?",            "?",
             "in A, (C)",   "out (C), A",   "adc HL, SP",    "ld SP, (nn)",  "?",             "?",           "?",            "?",
    /* 8X */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
    /* 9X */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
    /* AX */ "ldi",         "cpi",          "ini",           "outi",         "?",             "?",           "?",            "?",
             "ldd",         "cpd",          "ind",           "outd",         "?",             "?",           "?",            "?",
    /* BX */ "ldir",        "cpir",         "inir",          "otir",         "?",             "?",           "?",            "?",
             "lddr",        "cpdr",         "indr",          "otdr",         "?",             "?",           "?",            "?",
    /* CX */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
    /* DX */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
    /* EX */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
    /* FX */ "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
             "?",           "?",            "?",             "?",            "?",             "?",           "?",            "?",
};
// clang-format on

// The CB page is regular: the top two bits choose rotate/shift, BIT, RES or SET, the middle three
// the operation or bit number, the low three the register (6 is (HL), or (IX+d) after DD CB).
// The indexed page names the register too where the result is copied into it; BIT only tests,
// so every BIT opcode there reads as the (IX+d) form.
constexpr std::array<disasm_entry, 256> bit_page(bool indexed) {
    constexpr std::array<uint32_t, 8> shifts = {66, 71, 64, 69, 92, 94, 93, 95}; // rlc rrc rl rr sla sra sll srl
    constexpr std::array<uint32_t, 8> registers = {1, 2, 3, 4, 5, 6, 30, 7};     // B C D E H L (HL) A
    std::array<disasm_entry, 256> out{};
    for (uint32_t op = 0; op < 256; ++op) {
        uint32_t group = op >> 6, middle = op >> 3 & 7, low = op & 7;
        uint32_t mnemonic = group == 0 ? shifts[middle] : group == 1 ? 3 + middle : group == 2 ? 53 + middle : 84 + middle;
        uint32_t op1 = registers[low], op2 = 0;
        if (indexed) {
            op1 = operand_ix_d;
            if (low != 6 && group != 1) op2 = registers[low];
        }
        out[op] = make_disasm_entry(mnemonic, op1, op2, indexed ? format_indexed_bit : format_none);
    }
    return out;
}

} // namespace opcode_text

// The seven classes' entries, indexed by the opcode byte.
inline constexpr std::array<std::array<disasm_entry, 256>, disasm_class_count> disasm_tables = {
    opcode_text::parse_grid(opcode_text::plain),
    opcode_text::bit_page(false),
    opcode_text::parse_grid(opcode_text::index),
    opcode_text::bit_page(true),
    opcode_text::parse_grid(opcode_text::ed),
    opcode_text::with_iy(opcode_text::parse_grid(opcode_text::index)),
    opcode_text::with_iy(opcode_text::bit_page(true)),
};

} // namespace vexo
