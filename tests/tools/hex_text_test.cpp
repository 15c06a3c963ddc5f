// Hexadecimal text as the tools read it: the field parser and the monitor's arguments.
#include <gtest/gtest.h>

#include "tools/monitor.h"
#include "tools/tool_input.h"

namespace vexo {
namespace {

TEST(HexText, DigitsOfEitherCase) {
    for (char c : std::string("0123456789abcdefABCDEF")) EXPECT_TRUE(is_hex_digit(c)) << c;
    // The length is given so that the closing NUL is tested too. The signs / : @ ` and the letters
    // g G sit directly beside the ranges of valid digits.
    for (char c : std::string("gG/:@`xX \0", 10)) EXPECT_FALSE(is_hex_digit(c)) << c;
    EXPECT_EQ(parse_hex("7fF"), 0x7FF);
    EXPECT_EQ(parse_hex("FFFF"), 0xFFFF);
    // Reading stops at the first character that is no digit, so the 4 after the z is not used.
    EXPECT_EQ(parse_hex("12z4"), 0x12);
    EXPECT_EQ(parse_hex(""), 0);
    // However many digits are typed the value stays a non-negative int.
    EXPECT_EQ(parse_hex("123456789ABCDEF0123456789ABCDEF"), 0x89ABCDEF & 0x7FFFFFFF);
}

// Empty text or a leading comma is a valid missing value, -1 with nothing consumed; any other
// non-digit in front is refused with a null pointer.
TEST(HexText, Token) {
    struct test_case {
        const char* text;
        int value;
        int consumed; // -1: invalid
    } cases[] = {
        {"", -1, 0},       {",5", -1, 0}, {"100", 0x100, 3}, {"100XYZ", 0x100, 3},
        {"1a,2", 0x1A, 2}, {"X", -1, -1}, {" 100", -1, -1},  {"-1", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects 12345, so a value that was never written shows up.
        int value = 12345;
        const char* rest = parse_hex_token(c.text, &value);
        if (c.consumed < 0) {
            EXPECT_EQ(rest, nullptr);
            continue;
        }
        // Stops the test here on null, since the subtraction below needs a pointer into the text.
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(rest - c.text, c.consumed);
        EXPECT_EQ(value, c.value);
    }
}

// The number is how many characters to skip: 1 passes the D, 4 uses up USER and leaves an empty
// argument, read as -1.
TEST(HexText, ArgumentAndPair) {
    int value = 0;
    EXPECT_TRUE(parse_hex_arg("D100", 1, &value));
    EXPECT_EQ(value, 0x100);
    EXPECT_TRUE(parse_hex_arg("USER", 4, &value));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(parse_hex_arg("DX", 1, &value));
    EXPECT_TRUE(parse_hex_arg("U", 40, &value)) << "a skip past the end reads an empty argument";

    int first = 0, second = 0;
    EXPECT_TRUE(parse_hex_pair("W100,200", 1, &first, &second));
    EXPECT_EQ(first, 0x100);
    EXPECT_EQ(second, 0x200);
    EXPECT_TRUE(parse_hex_pair("W,", 1, &first, &second));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    // The comma is required and must directly follow the first number: in "W100 ,200" the token
    // ends at the space.
    EXPECT_FALSE(parse_hex_pair("W100", 1, &first, &second));
    EXPECT_FALSE(parse_hex_pair("W100 ,200", 1, &first, &second));
    EXPECT_FALSE(parse_hex_pair("W100,Z", 1, &first, &second));
}

} // namespace
} // namespace vexo
