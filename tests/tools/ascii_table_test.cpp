// The characters the line editor types for each key.
#include <gtest/gtest.h>

#include "base/keys.h"
#include "tools/tool_input.h"

namespace vexo {
namespace {

// A typed value of 0 means the key gives no character. Shift wins over caps, as the two 0x5B rows
// for A show. The top bit of the code does not count: A with 0x80 set still types 'a', while 0xFF
// comes down to 0x7F, which types nothing.
TEST(AsciiTables, KeysTypeTheirCharacters) {
    struct test_case {
        uint8_t key;
        bool caps, shift;
        char typed;
    } cases[] = {
        {tool_key::a, false, false, 'a'},
        {tool_key::a, true, false, 'A'},
        {tool_key::a, false, true, 0x5B},
        {tool_key::a, true, true, 0x5B},
        {2, false, false, 'q'},
        {2, false, true, '!'},
        {3, false, true, '"'},
        {8, false, true, '\''},
        {13, false, true, '\\'},
        {15, false, true, '~'},
        {16, false, true, '_'},
        {23, true, false, 'M'},
        {24, false, false, ','},
        {24, false, true, '?'},
        {41, false, true, '='},
        {42, false, false, ';'},
        {42, false, true, ':'},
        {tool_key::i, false, true, '<'},
        {tool_key::o, false, true, '>'},
        {57, false, true, '@'},
        {key_space, false, false, ' '},
        {key_space, false, true, 0},
        {tool_key::digit_0, true, false, '0'},
        {tool_key::digit_1, false, true, 0},
        {tool_key::digit_9, false, false, '9'},
        {37, false, false, '.'},
        {38, false, false, '='},
        {39, false, false, '+'},
        {47, false, false, '-'},
        {55, false, false, '*'},
        {63, false, false, '/'},
        {64, false, false, ')'},
        {69, false, false, '^'},
        {70, false, false, '('},
        {key_return, false, false, 0},
        {key_off, false, false, 0},
        {key_cls, false, false, 0},
        {key_on, false, false, 0},
        {key_several, false, false, 0},
        {0, false, false, 0},
        {tool_key::a | 0x80, false, false, 'a'},
        {0xFF, false, false, 0},
    };
    for (const auto& c : cases) {
        // Names the failing row; the key is cast to int because a uint8_t would print as a
        // character.
        SCOPED_TRACE(testing::Message()
                     << "key " << int(c.key) << " caps " << c.caps << " shift " << c.shift);
        EXPECT_EQ(key_to_ascii(c.key, c.caps, c.shift), c.typed);
    }
}

TEST(AsciiTables, CapsDiffersOnlyInTheLetters) {
    for (int key = 0; key < ascii_table_size; ++key) {
        const char plain = ascii_plain[key];
        const bool letter = plain >= 'a' && plain <= 'z';
        // For 'q' the sum is 113 - 97 + 65 = 81, which is 'Q'. Digits, signs and empty entries
        // must be identical in both tables.
        EXPECT_EQ(ascii_caps[key], letter ? plain - 'a' + 'A' : plain) << key;
    }
    int shifted = 0;
    for (char c : ascii_shift) shifted += c != 0;
    // The cases above name 13 keys with a shifted character, so the total also notices an entry
    // gained or lost among the other eight.
    EXPECT_EQ(shifted, 21);
}

} // namespace
} // namespace vexo
