#pragma once
// The machine's character code for each key value of key_scan, plain and with shift.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vexo {

struct key_char_row {
    uint8_t value; // key value of key_scan without the shift bit
    const char* key;
    uint8_t code;    // character code of the key
    uint8_t shifted; // character code with shift (key value + 0x80)
};

// 0xFE marks a key without a character code.
// clang-format off
inline constexpr key_char_row key_char_rows[] = {
    // value key          code  shifted     value  key               code  shifted
    { 1, "off",        0x06, 0x06},   {42, ";",              0x3B, 0x3A},
    { 2, "q",          0x51, 0x21},   {43, "const",          0x17, 0x18},
    { 3, "w",          0x57, 0x22},   {44, "1",              0x31, 0x31},
    { 4, "e",          0x45, 0x23},   {45, "2",              0x32, 0x32},
    { 5, "r",          0x52, 0x24},   {46, "3",              0x33, 0x33},
    { 6, "t",          0x54, 0x25},   {47, "-",              0x2D, 0x16},
    { 7, "y",          0x59, 0x26},   {48, "m+",             0x1A, 0x1B},
    { 8, "u",          0x55, 0x27},   {49, "i",              0x49, 0x3C},
    { 9, "a",          0x41, 0x5B},   {50, "o",              0x4F, 0x3E},
    {10, "s",          0x53, 0x5D},   {51, "insert",         0x12, 0x09},
    {11, "d",          0x44, 0x7B},   {52, "4",              0x34, 0x34},
    {12, "f",          0x46, 0x7D},   {53, "5",              0x35, 0x35},
    {13, "g",          0x47, 0x5C},   {54, "6",              0x36, 0x36},
    {14, "h",          0x48, 0x7C},   {55, "*",              0x2A, 0x2A},
    {15, "j",          0x4A, 0x7E},   {56, "rcm",            0x19, 0x19},
    {16, "k",          0x4B, 0x5F},   {57, "p",              0x50, 0x40},
    {17, "z",          0x5A, 0xFE},   {58, "backspace",      0x08, 0x08},
    {18, "x",          0x58, 0xFE},   {59, "pi",             0xFE, 0xFE},
    {19, "c",          0x43, 0xFE},   {60, "7",              0x37, 0xDF},
    {20, "v",          0x56, 0xFE},   {61, "8",              0x38, 0x27},
    {21, "b",          0x42, 0xFE},   {62, "9",              0x39, 0xF8},
    {22, "n",          0x4E, 0xFE},   {63, "/",              0x2F, 0x2F},
    {23, "m",          0x4D, 0xFE},   {64, ")",              0x29, 0xF1},
    {24, ",",          0x2C, 0x3F},   {65, "npr",            0xFE, 0xFE},
    {25, "basic",      0x01, 0xF0},   {66, "deg",            0xFE, 0xFE},
    {26, "text",       0x02, 0x03},   {67, "sqr",            0xFE, 0xFE},
    {27, "capslock",   0x14, 0x14},   {68, "squ",            0xFE, 0xFE},
    {28, "kana",       0x11, 0x11},   {69, "^",              0x3E, 0xFE},
    {29, "tab",        0x0A, 0x0A},   {70, "(",              0x28, 0xFE},
    {30, "space",      0x20, 0x20},   {71, "rcp",            0xFE, 0xFE},
    {31, "down",       0x1F, 0x1F},   {72, "mdf",            0xFE, 0x04},
    {32, "up",         0x1E, 0x1E},   {73, "2ndf",           0x10, 0x10},
    {33, "left",       0x1D, 0x1D},   {74, "sin",            0xFE, 0xFE},
    {34, "right",      0x1C, 0x1C},   {75, "cos",            0xFE, 0xFE},
    {35, "ans",        0x15, 0xF2},   {76, "ln",             0xFE, 0xFE},
    {36, "0",          0x30, 0x30},   {77, "log",            0xFE, 0xFE},
    {37, ".",          0x2E, 0x13},   {78, "tan",            0xFE, 0xFE},
    {38, "=",          0x3D, 0x45},   {79, "fe",             0x0F, 0x0E},
    {39, "+",          0x2B, 0x2B},   {80, "cls",            0x0C, 0x0B},
    {40, "return",     0x0D, 0x07},   {81, "on",             0x05, 0x05},
    {41, "l",          0x4C, 0x3D},   {82, "(several keys)", 0x00, 0x00},
};
// clang-format on

namespace key_char_detail {

constexpr bool rows_cover_every_key_value() {
    std::array<int, 83> seen{};
    for (const key_char_row& row : key_char_rows) {
        if (row.value < 1 || row.value > 82) return false;
        ++seen[row.value];
    }
    for (int value = 1; value <= 82; ++value)
        if (seen[static_cast<std::size_t>(value)] != 1) return false;
    return true;
}
static_assert(rows_cover_every_key_value(), "one row for each key value 1 to 82");

constexpr std::array<uint8_t, 256> build_table() {
    std::array<uint8_t, 256> table{}; // key value 0 and every value without a key give 0
    for (const key_char_row& row : key_char_rows) {
        table[row.value] = row.code;
        table[row.value | 0x80u] = row.shifted;
    }
    return table;
}

} // namespace key_char_detail

// Indexed by any key value including the shift bit; values without a key give 0.
inline constexpr std::array<uint8_t, 256> key_char_table = key_char_detail::build_table();

inline constexpr std::size_t key_char_lower_size = 72;

// The unshifted codes of key values 0 to 71 with the letters in lower case.
inline constexpr std::array<uint8_t, key_char_lower_size> key_char_lower = [] {
    std::array<uint8_t, key_char_lower_size> lower{};
    for (std::size_t value = 0; value < lower.size(); ++value) {
        const uint8_t code = key_char_table[value];
        lower[value] = code >= 'A' && code <= 'Z' ? static_cast<uint8_t>(code + 0x20) : code;
    }
    lower[69] = 0x5E; // the ^ key
    return lower;
}();

static_assert(key_char_table[9] == 'A' && key_char_table[9 | 0x80] == '[' && key_char_table[0xD2] == 0);
static_assert(key_char_lower[9] == 'a' && key_char_lower[69] == '^' && key_char_lower[38] == '=');

} // namespace vexo
