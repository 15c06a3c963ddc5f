#pragma once
// Flag bits of F and the tables the interpreter computes them from. Bits 5 and 3 are not kept:
// every instruction that computes flags writes them as 0, so none of these tables sets them.
#include <array>
#include <cstdint>

namespace vexo {

inline constexpr uint8_t flag_s = 0x80;
inline constexpr uint8_t flag_z = 0x40;
inline constexpr uint8_t flag_h = 0x10;
inline constexpr uint8_t flag_p = 0x04; // parity or overflow
inline constexpr uint8_t flag_n = 0x02;
inline constexpr uint8_t flag_c = 0x01;

// 4 (the P/V bit) for a byte with an even number of one bits, else 0.
inline constexpr std::array<uint8_t, 256> parity_table = [] {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int ones = 0;
        for (int b = 0; b < 8; ++b)
            ones += v >> b & 1;
        t[v] = ones % 2 == 0 ? flag_p : 0;
    }
    return t;
}();

// S and Z of a result.
inline constexpr std::array<uint8_t, 256> sz_table = [] {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        t[v] = static_cast<uint8_t>((v & 0x80) | (v == 0 ? flag_z : 0));
    return t;
}();

// S, Z and parity of a result.
inline constexpr std::array<uint8_t, 256> szp_table = [] {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        t[v] = static_cast<uint8_t>(sz_table[v] | parity_table[v]);
    return t;
}();

// Flags of INC r and DEC r by the result, all but C (which they keep).
inline constexpr std::array<uint8_t, 256> inc_flags = [] {
    std::array<uint8_t, 256> t{};
    for (int r = 0; r < 256; ++r)
        t[r] = static_cast<uint8_t>(sz_table[r] | ((r & 0x0F) == 0 ? flag_h : 0) | (r == 0x80 ? flag_p : 0));
    return t;
}();
inline constexpr std::array<uint8_t, 256> dec_flags = [] {
    std::array<uint8_t, 256> t{};
    for (int r = 0; r < 256; ++r)
        t[r] = static_cast<uint8_t>(sz_table[r] | flag_n | ((r & 0x0F) == 0x0F ? flag_h : 0) |
                                    (r == 0x7F ? flag_p : 0));
    return t;
}();

// DAA's correction from A and the N, H and C flags: the low byte is the value to add to A
// (negated after a subtraction, so it is always added), bit 8 the new carry.
constexpr uint16_t daa_correction(uint8_t a, bool n, bool h, bool c) {
    unsigned correction = 0;
    bool carry = false;
    if (h || (a & 0x0F) > 9) correction |= 0x06;
    if (c || a >= 0x9A) {
        correction |= 0x60;
        carry = true;
    }
    if (n) correction = (0x100 - correction) & 0xFF;
    return static_cast<uint16_t>(correction | (carry ? 0x100 : 0));
}

} // namespace vexo
