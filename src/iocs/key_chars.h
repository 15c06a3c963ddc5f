#pragma once
// The machine's character code for each key value of key_scan, plain and with shift (0xFE for
// a key without one), from the key catalogue.
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/keys.h"

namespace vexo {

namespace key_char_detail {

// The matrix keys and ON, from the key catalogue; key_several and every value without a key
// give 0.
constexpr std::array<uint8_t, 256> build_table() {
    std::array<uint8_t, 256> table{};
    for (const emulated_key& key : key_catalogue) {
        if (key.code < 1 || key.code > key_on) continue;
        table[static_cast<std::size_t>(key.code)] = key.character;
        table[static_cast<std::size_t>(key.code) | 0x80u] = key.shifted;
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
    lower[key_caret] = 0x5E;
    return lower;
}();

static_assert(key_char_table[key_a] == 'A' && key_char_table[key_a | 0x80] == '[' &&
              key_char_table[0xD2] == 0);
static_assert(key_char_table[key_several] == 0 && key_char_table[key_several | 0x80] == 0);
static_assert(key_char_lower[key_a] == 'a' && key_char_lower[key_caret] == '^' &&
              key_char_lower[key_equals] == '=');

} // namespace vexo
