#pragma once
// Every emulated key, written once: the name that settings and key scripts use, its key code,
// the character codes the machine gives it (plain and with SHIFT) and the legend of its
// on-screen key. The other key tables (the binding order, the character table of the key
// services, the on-screen legends, the named codes of base/keys.h) are built from this one.
//
// The first eighty keys are the keyboard matrix, written as the matrix is wired: one block per
// strobe line, bit 0 first, so row r bit b holds the key with code 8r + b + 1; the static_assert
// below keeps each written code in its place. The keys outside the matrix follow.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexo {

inline constexpr uint8_t no_char = 0xFE; // a key without a character code

// The legend of an on-screen key at the three sizes it is drawn in; a key that has no
// on-screen key has none (nullptr). The characters below 0x20 are marks of the legend font.
struct key_legend_text {
    const char* small = nullptr;  // 8 x 6, one pixel per dot
    const char* medium = nullptr; // 16 x 12, two: three characters at most
    const char* large = nullptr;  // 24 x 18, three
};

struct emulated_key {
    const char* name; // as settings and key scripts spell it (matched ignoring case)
    int code;
    uint8_t character = no_char; // the key services' character code (matrix keys and ON)
    uint8_t shifted = no_char;   // the same with SHIFT
    key_legend_text legend{};
};

inline constexpr int matrix_rows = 10;
inline constexpr int matrix_key_count = 8 * matrix_rows;

// clang-format off
inline constexpr std::array<emulated_key, 98> key_catalogue = {{
    // name        code  char  shift   on-screen legend
    // --- row 0 --------------------------------------------------
    {"off",          1, 0x06, 0x06, {"OF", "OFF", "OFF"}},
    {"q",            2, 0x51, 0x21},
    {"w",            3, 0x57, 0x22},
    {"e",            4, 0x45, 0x23},
    {"r",            5, 0x52, 0x24},
    {"t",            6, 0x54, 0x25},
    {"y",            7, 0x59, 0x26},
    {"u",            8, 0x55, 0x27},
    // --- row 1 --------------------------------------------------
    {"a",            9, 0x41, 0x5B},
    {"s",           10, 0x53, 0x5D},
    {"d",           11, 0x44, 0x7B},
    {"f",           12, 0x46, 0x7D},
    {"g",           13, 0x47, 0x5C},
    {"h",           14, 0x48, 0x7C},
    {"j",           15, 0x4A, 0x7E},
    {"k",           16, 0x4B, 0x5F},
    // --- row 2 --------------------------------------------------
    {"z",           17, 0x5A, no_char},
    {"x",           18, 0x58, no_char},
    {"c",           19, 0x43, no_char},
    {"v",           20, 0x56, no_char},
    {"b",           21, 0x42, no_char},
    {"n",           22, 0x4E, no_char},
    {"m",           23, 0x4D, no_char},
    {",",           24, 0x2C, 0x3F},
    // --- row 3 --------------------------------------------------
    {"basic",       25, 0x01, 0xF0, {"BA", "BAS", "BASIC"}},
    {"text",        26, 0x02, 0x03, {"TX", "TXT", "TEXT"}},
    {"capslock",    27, 0x14, 0x14},
    {"kana",        28, 0x11, 0x11},
    {"tab",         29, 0x0A, 0x0A},
    {"space",       30, 0x20, 0x20},
    {"down",        31, 0x1F, 0x1F},
    {"up",          32, 0x1E, 0x1E},
    // --- row 4 --------------------------------------------------
    {"left",        33, 0x1D, 0x1D},
    {"right",       34, 0x1C, 0x1C},
    {"ans",         35, 0x15, 0xF2, {"AN", "ANS", "ANS"}},
    {"0",           36, 0x30, 0x30},
    {".",           37, 0x2E, 0x13},
    {"=",           38, 0x3D, 0x45},
    {"+",           39, 0x2B, 0x2B},
    {"return",      40, 0x0D, 0x07},
    // --- row 5 --------------------------------------------------
    {"l",           41, 0x4C, 0x3D},
    {";",           42, 0x3B, 0x3A},
    {"const",       43, 0x17, 0x18, {"CN", "CON", "CONST"}},
    {"1",           44, 0x31, 0x31},
    {"2",           45, 0x32, 0x32},
    {"3",           46, 0x33, 0x33},
    {"-",           47, 0x2D, 0x16},
    {"m+",          48, 0x1A, 0x1B},
    // --- row 6 --------------------------------------------------
    {"i",           49, 0x49, 0x3C},
    {"o",           50, 0x4F, 0x3E},
    {"insert",      51, 0x12, 0x09},
    {"4",           52, 0x34, 0x34},
    {"5",           53, 0x35, 0x35},
    {"6",           54, 0x36, 0x36},
    {"*",           55, 0x2A, 0x2A},
    {"rcm",         56, 0x19, 0x19},
    // --- row 7 --------------------------------------------------
    {"p",           57, 0x50, 0x40},
    {"backspace",   58, 0x08, 0x08},
    {"pi",          59, no_char, no_char, {"PI", "PI", "\x01"}},
    {"7",           60, 0x37, 0xDF},
    {"8",           61, 0x38, 0x27},
    {"9",           62, 0x39, 0xF8},
    {"/",           63, 0x2F, 0x2F},
    {")",           64, 0x29, 0xF1, {")", ")", ")"}},
    // --- row 8 --------------------------------------------------
    {"npr",         65, no_char, no_char, {"nP", "nPr", "nPr"}},
    {"deg",         66, no_char, no_char, {"DG", "DEG", "->DEG"}},
    {"sqr",         67, no_char, no_char, {"\x02x", "\x02x", "\x02x"}},
    {"squ",         68, no_char, no_char, {"x\x03", "x\x03", "x\x03"}},
    {"^",           69, 0x3E, no_char, {"y\x04", "y\x04", "y\x04"}},
    {"(",           70, 0x28, no_char, {"(", "(", "("}},
    {"rcp",         71, no_char, no_char, {"x\x0c", "1/x", "1/x"}},
    {"mdf",         72, no_char, 0x04, {"MD", "MDF", "MDF"}},
    // --- row 9 --------------------------------------------------
    {"2ndf",        73, 0x10, 0x10, {"2F", "2nd", "2ndF"}},
    {"sin",         74, no_char, no_char, {"si", "sin", "sin"}},
    {"cos",         75, no_char, no_char, {"co", "cos", "cos"}},
    {"ln",          76, no_char, no_char, {"ln", "ln", "ln"}},
    {"log",         77, no_char, no_char, {"lg", "log", "log"}},
    {"tan",         78, no_char, no_char, {"ta", "tan", "tan"}},
    {"fe",          79, 0x0F, 0x0E, {"FE", "F-E", "F<->E"}},
    {"cls",         80, 0x0C, 0x0B, {"CL", "CLS", "CLS"}},
    // --- outside the matrix -------------------------------------
    {"on",          81, 0x05, 0x05, {"ON", "ON", "ON"}},
    {"shift",      256},
    {"reset",      512},
    {"trace",      768},
    // the input lines of the 11-pin interface: line n + 1 is 1024 + 256 * n
    {"11pin1",    1024},
    {"11pin2",    1280},
    {"11pin3",    1536},
    {"11pin4",    1792},
    {"11pin5",    2048},
    {"11pin6",    2304},
    {"11pin7",    2560},
    {"11pin8",    2816},
    {"menu",      3072, no_char, no_char, {"\x0d", "\x0d", "MENU"}}, // the system menu
    // vexo's own: a screenshot, unpaced frames while held (config/run_options.h), and the quick
    // save and load of the machine's state (frontends/sdl/state_slots.h)
    {"screenshot", 3328},
    {"turbo",     3584},
    {"save_state", 3840},
    {"load_state", 4096},
    {"switch_machine", 4352}, // the keyboard and the LCD to the other machine on the cable
}};
// clang-format on

constexpr bool is_matrix_key(int code) { return code >= 1 && code <= matrix_key_count; }
// The key_matrix row and bit of a matrix key.
constexpr int matrix_row(int code) { return (code - 1) / 8; }
constexpr int matrix_bit(int code) { return (code - 1) % 8; }

// The code of a key named in the program's own source; a name the catalogue lacks does not
// compile.
consteval int key_code_of(std::string_view name) {
    for (const emulated_key& key : key_catalogue)
        if (name == key.name) return key.code;
    throw "no emulated key of that name";
}

constexpr bool has_legend(const emulated_key& key) { return key.legend.small != nullptr; }

// Whether the key of a code has an on-screen key.
constexpr bool is_on_screen_key(int code) {
    for (const emulated_key& key : key_catalogue)
        if (key.code == code) return has_legend(key);
    return false;
}

namespace key_catalogue_detail {

constexpr bool matrix_keys_in_place() {
    for (int i = 0; i < matrix_key_count; ++i)
        if (key_catalogue[static_cast<std::size_t>(i)].code != i + 1) return false;
    return true;
}

constexpr bool names_and_codes_distinct() {
    for (std::size_t i = 0; i < key_catalogue.size(); ++i)
        for (std::size_t j = i + 1; j < key_catalogue.size(); ++j)
            if (key_catalogue[i].code == key_catalogue[j].code ||
                std::string_view(key_catalogue[i].name) == key_catalogue[j].name)
                return false;
    return true;
}

// An on-screen key has all three sizes of its legend.
constexpr bool legends_whole() {
    for (const emulated_key& key : key_catalogue)
        if ((key.legend.small == nullptr) != (key.legend.medium == nullptr) ||
            (key.legend.small == nullptr) != (key.legend.large == nullptr))
            return false;
    return true;
}

static_assert(matrix_keys_in_place(), "the matrix keys are written in code order, 8 to a row");
static_assert(names_and_codes_distinct());
static_assert(legends_whole());

} // namespace key_catalogue_detail

} // namespace vexo
