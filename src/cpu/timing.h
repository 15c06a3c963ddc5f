#pragma once
// T-states and PC advances of the interpreter's five instruction classes, indexed by the opcode
// byte of the class. DD and FD share the index class, DD CB and FD CB the indexed-bit class.
//
// cycle_table holds the base T-states; conditional instructions hold their not-taken time and
// the code adds the extra of a taken branch (timing_extra below), so unconditional JR, RET and
// CALL hold their published time less that extra. Block repeats hold 0: they are charged per
// transfer. Where this interpreter differs from the published timings the grid says so below it.
//
// length_table holds how far PC advances after the byte that indexes it; a prefix byte advances
// PC by one before its class is consulted. It is derived from the opcode description.
#include <array>
#include <cstdint>

#include "cpu/opcodes.h"

namespace vexo {

enum op_class : int {
    class_plain,
    class_cb,
    class_index,       // after DD or FD
    class_indexed_bit, // the fourth byte of DD CB d op / FD CB d op
    class_ed,
};
inline constexpr int op_class_count = 5;

// Added by the code to the table value.
namespace timing_extra {
inline constexpr int relative_taken = 5; // JR, JR cc, DJNZ
inline constexpr int return_taken = 6;   // RET, RET cc, RETN, RETI
inline constexpr int call_taken = 7;     // CALL, CALL cc
inline constexpr int restart = 7;        // RST p
inline constexpr int block_transfer = 21;
inline constexpr int block_end = -5; // once per repeat instruction, so the last transfer costs 16
} // namespace timing_extra

// clang-format off
inline constexpr std::array<std::array<int32_t, 256>, op_class_count> cycle_table = {{
    // plain
    {   //       X0  X1  X2  X3  X4  X5  X6  X7  X8  X9  XA  XB  XC  XD  XE  XF
        /* 0X */  4, 10,  7,  6,  4,  4,  7,  4,  4, 11,  7,  6,  4,  4,  7,  4,
        /* 1X */  8, 10,  7,  6,  4,  4,  7,  4,  7, 11,  7,  6,  4,  4,  7,  4,
        /* 2X */  7, 10, 16,  6,  4,  4,  7,  4,  7, 11, 16,  6,  4,  4,  7,  4,
        /* 3X */  7, 10, 13,  6, 11, 11, 10,  4,  7, 11, 13,  6,  4,  4,  7,  4,
        /* 4X */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
        /* 5X */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
        /* 6X */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
        /* 7X */  7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,
        /* 8X */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
        /* 9X */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
        /* AX */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
        /* BX */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
        /* CX */  5, 10, 10, 10, 10, 11,  7, 11,  5,  4, 10,  0, 10, 10,  7, 11,
        /* DX */  5, 10, 10, 11, 10, 11,  7, 11,  5,  4, 10, 11, 10,  0,  7, 11,
        /* EX */  5, 10, 10, 19, 10, 11,  7, 11,  5,  4, 10,  4, 10,  0,  7, 11,
        /* FX */  5, 10, 10,  4, 10, 11,  7, 11,  5,  6, 10,  4, 10,  0,  7, 11,
    },
    // RST p is charged 18 (11 + restart), HALT nothing: the slice ends at it.
    // CB
    {   //       X0  X1  X2  X3  X4  X5  X6  X7  X8  X9  XA  XB  XC  XD  XE  XF
        /* 0X */  8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
        /* 1X */  8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
        /* 2X */  8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
        /* 3X */  8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
        /* 4X */  8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
        /* 5X */  8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
        /* 6X */  8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
        /* 7X */  8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
        /* 8X */  8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
        /* 9X */  8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
        /* AX */  8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
        /* BX */  8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
        /* CX */  8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
        /* DX */  8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
        /* EX */  8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
        /* FX */  8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
    },
    // RES b,(HL) and SET b,(HL) take 12 here (published 15).
    // index (DD, FD)
    {   //       X0  X1  X2  X3  X4  X5  X6  X7  X8  X9  XA  XB  XC  XD  XE  XF
        /* 0X */  8,  8,  8,  8,  8,  8,  8,  8,  8, 10,  8,  8,  8,  8,  8,  8,
        /* 1X */  8,  8,  8,  8,  8,  8,  8,  8,  8, 10,  8,  8,  8,  8,  8,  8,
        /* 2X */  8, 14, 20, 10,  8,  8, 12,  8,  8, 10, 20, 10,  8,  8, 12,  8,
        /* 3X */  8,  8,  8,  8, 19, 19, 19,  8,  8, 10,  8,  8,  8,  8,  8,  8,
        /* 4X */  8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
        /* 5X */  8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
        /* 6X */  8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
        /* 7X */ 19, 19, 19, 19, 19, 19,  8, 19,  8,  8,  8,  8,  8,  8, 19,  8,
        /* 8X */  8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
        /* 9X */  8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
        /* AX */  8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
        /* BX */  8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
        /* CX */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  0,  8,  8,  8,  8,
        /* DX */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
        /* EX */  8, 14,  8, 23,  8, 15,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
        /* FX */  8,  8,  8,  8,  8,  8,  8,  8,  8, 10,  8,  8,  8,  8,  8,  8,
    },
    // ADD IX,rr takes 10 (published 15), LD IXh,n and LD IXl,n 12 (11), INC/DEC (IX+d) 19 (23).
    // Every opcode that does not name HL, H, L or (HL) is a two-byte no-op of 8.
    // indexed bit (DD CB d op, FD CB d op)
    {   //       X0  X1  X2  X3  X4  X5  X6  X7  X8  X9  XA  XB  XC  XD  XE  XF
        /* 0X */ 12, 12, 12, 12, 12, 12, 23, 12, 12, 12, 12, 12, 12, 12, 23, 12,
        /* 1X */ 12, 12, 12, 12, 12, 12, 23, 12, 12, 12, 12, 12, 12, 12, 23, 12,
        /* 2X */ 12, 12, 12, 12, 12, 12, 23, 12, 12, 12, 12, 12, 12, 12, 23, 12,
        /* 3X */ 12, 12, 12, 12, 12, 12, 23, 12, 12, 12, 12, 12, 12, 12, 23, 12,
        /* 4X */ 12, 12, 12, 12, 12, 12, 20, 12, 12, 12, 12, 12, 12, 12, 20, 12,
        /* 5X */ 12, 12, 12, 12, 12, 12, 20, 12, 12, 12, 12, 12, 12, 12, 20, 12,
        /* 6X */ 12, 12, 12, 12, 12, 12, 20, 12, 12, 12, 12, 12, 12, 12, 20, 12,
        /* 7X */ 12, 12, 12, 12, 12, 12, 20, 12, 12, 12, 12, 12, 12, 12, 20, 12,
        /* 8X */ 12, 12, 12, 12, 12, 12, 23, 12, 12, 12, 12, 12, 12, 12, 23, 12,
        /* 9X */ 12, 12, 12, 12, 12, 12, 23, 12, 12, 12, 12, 12, 12, 12, 23, 12,
        /* AX */ 12, 12, 12, 12, 12, 12, 23, 12, 12, 12, 12, 12, 12, 12, 23, 12,
        /* BX */ 12, 12, 12, 12, 12, 12, 23, 12, 12, 12, 12, 12, 12, 12, 23, 12,
        /* CX */ 12, 12, 12, 12, 12, 12, 23, 12, 12, 12, 12, 12, 12, 12, 23, 12,
        /* DX */ 12, 12, 12, 12, 12, 12, 23, 12, 12, 12, 12, 12, 12, 12, 23, 12,
        /* EX */ 12, 12, 12, 12, 12, 12, 23, 12, 12, 12, 12, 12, 12, 12, 23, 12,
        /* FX */ 12, 12, 12, 12, 12, 12, 23, 12, 12, 12, 12, 12, 12, 12, 23, 12,
    },
    // The forms that copy into a register, and the BIT mirrors, take 12 (published 23, BIT 20).
    // ED
    {   //       X0  X1  X2  X3  X4  X5  X6  X7  X8  X9  XA  XB  XC  XD  XE  XF
        /* 0X */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
        /* 1X */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
        /* 2X */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
        /* 3X */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
        /* 4X */ 12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,
        /* 5X */ 12, 12, 15, 20,  8,  8,  8,  9, 12, 12, 15, 20,  8,  8,  8,  9,
        /* 6X */ 12, 12, 15, 16,  8,  8,  8, 18, 12, 12, 15, 20,  8,  8,  8, 18,
        /* 7X */  8,  8, 15, 20,  8,  8,  8,  8, 11, 12, 15, 20,  8,  8,  8,  8,
        /* 8X */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
        /* 9X */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
        /* AX */ 16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,
        /* BX */  0,  0,  0,  0,  8,  8,  8,  8,  0,  0,  0,  0,  8,  8,  8,  8,
        /* CX */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
        /* DX */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
        /* EX */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
        /* FX */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    },
    // LD (nn),HL (ED 63) takes 16 (published 20), IN A,(C) 11 (12), IN F,(C) and OUT (C),0 8 (12);
    // RETN and RETI are charged 20 (14 + return), their mirrors 14 (8 + return).
}};
// clang-format on

namespace timing_detail {

constexpr std::array<std::array<uint16_t, 256>, op_class_count> derive_lengths() {
    std::array<std::array<uint16_t, 256>, op_class_count> out{};
    auto length = [](int table, int op) {
        return static_cast<uint16_t>(disasm_format_length(disasm_format_of(disasm_tables[table][op])));
    };
    for (int op = 0; op < 256; ++op) {
        out[class_plain][op] = length(disasm_plain, op);
        out[class_cb][op] = length(disasm_cb, op);
        out[class_index][op] = length(disasm_dd, op);
        // The displacement comes first, so the listing counts from it: CB, d and op make three.
        out[class_indexed_bit][op] = static_cast<uint16_t>(1 + length(disasm_ddcb, op));
        out[class_ed][op] = length(disasm_ed, op);
    }
    // DD CB leaves the index class at once: the CB byte is counted by the indexed-bit class.
    out[class_index][0xCB] = 0;
    return out;
}

} // namespace timing_detail

inline constexpr std::array<std::array<uint16_t, 256>, op_class_count> length_table =
    timing_detail::derive_lengths();

} // namespace vexo
