// The console's built-in font: 256 glyphs of 5 x 7 dots, drawn below as pictures and turned into
// column bytes at compile time.
#include <array>
#include <cstddef>
#include <cstdint>

#include "iocs/console.h"

namespace vexo {

namespace {

inline constexpr int glyph_columns = 5;
inline constexpr int glyph_lines = 7;
inline constexpr int glyph_bytes = 7; // the table keeps two more, always empty, columns per glyph

// Codes that show something; every other code is a blank cell.
constexpr bool code_has_glyph(int code) {
    return (code >= 0x10 && code <= 0x1F) || (code >= 0x21 && code <= 0x5F) ||
           (code >= 0x61 && code <= 0x7E) || (code >= 0x81 && code <= 0x9F) || (code >= 0xA1 && code <= 0xF8);
}

struct glyph_picture {
    uint8_t code;
    const char* dots; // 7 lines of 5 dots, top line first; 'X' dark, '.' clear
};

// Letters, digits and signs; block and line graphics at 0x10-0x1F, 0x81-0x9F and 0xE0-0xF8;
// half-width katakana at 0xA1-0xDF.
// clang-format off
constexpr glyph_picture glyph_pictures[] = {
    {0x10, // cursor: full block
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"},
    {0x11, // shaded block
     "X.X.X"
     ".X.X."
     "X.X.X"
     ".X.X."
     "X.X.X"
     ".X.X."
     "X.X.X"},
    {0x12, // outlined block
     "XXXXX"
     "X...X"
     "X...X"
     "X...X"
     "X...X"
     "X...X"
     "XXXXX"},
    {0x13, // selection mark: triangle pointing right
     "X...."
     "XX..."
     "XXX.."
     "XXXX."
     "XXX.."
     "XX..."
     "X...."},
    {0x14, // triangle pointing left
     "....X"
     "...XX"
     "..XXX"
     ".XXXX"
     "..XXX"
     "...XX"
     "....X"},
    {0x15, // triangle pointing up
     "....."
     "..X.."
     "..X.."
     ".XXX."
     ".XXX."
     "XXXXX"
     "....."},
    {0x16, // triangle pointing down
     "....."
     "XXXXX"
     ".XXX."
     ".XXX."
     "..X.."
     "..X.."
     "....."},
    {0x17, // small square
     "....."
     "....."
     ".XXX."
     ".X.X."
     ".XXX."
     "....."
     "....."},
    {0x18, // small filled square
     "....."
     "....."
     ".XXX."
     ".XXX."
     ".XXX."
     "....."
     "....."},
    {0x19, // outlined diamond
     "....."
     "..X.."
     ".X.X."
     "X...X"
     ".X.X."
     "..X.."
     "....."},
    {0x1A, // check mark
     "....."
     "....X"
     "....X"
     "...X."
     "X.X.."
     ".X..."
     "....."},
    {0x1B, // return arrow
     "....."
     "....X"
     ".X..X"
     "XXXXX"
     ".X..."
     "....."
     "....."},
    {0x1C, // arrow right
     "....."
     "..X.."
     "...X."
     "XXXXX"
     "...X."
     "..X.."
     "....."},
    {0x1D, // arrow left
     "....."
     "..X.."
     ".X..."
     "XXXXX"
     ".X..."
     "..X.."
     "....."},
    {0x1E, // arrow up
     "..X.."
     ".XXX."
     "X.X.X"
     "..X.."
     "..X.."
     "..X.."
     "..X.."},
    {0x1F, // arrow down
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "X.X.X"
     ".XXX."
     "..X.."},
    {0x21, // "!"
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "....."
     "..X.."},
    {0x22, // double quote
     ".X.X."
     ".X.X."
     ".X.X."
     "....."
     "....."
     "....."
     "....."},
    {0x23, // "#"
     ".X.X."
     ".X.X."
     "XXXXX"
     ".X.X."
     "XXXXX"
     ".X.X."
     ".X.X."},
    {0x24, // "$"
     "..X.."
     ".XXXX"
     "X.X.."
     ".XXX."
     "..X.X"
     "XXXX."
     "..X.."},
    {0x25, // "%"
     "XX..."
     "XX..X"
     "...X."
     "..X.."
     ".X..."
     "X..XX"
     "...XX"},
    {0x26, // "&"
     ".XX.."
     "X..X."
     "X.X.."
     ".X..."
     "X.X.X"
     "X..X."
     ".XX.X"},
    {0x27, // "'"
     "..X.."
     "..X.."
     ".X..."
     "....."
     "....."
     "....."
     "....."},
    {0x28, // "("
     "...X."
     "..X.."
     ".X..."
     ".X..."
     ".X..."
     "..X.."
     "...X."},
    {0x29, // ")"
     ".X..."
     "..X.."
     "...X."
     "...X."
     "...X."
     "..X.."
     ".X..."},
    {0x2A, // "*"
     "....."
     "..X.."
     "X.X.X"
     ".XXX."
     "X.X.X"
     "..X.."
     "....."},
    {0x2B, // "+"
     "....."
     "..X.."
     "..X.."
     "XXXXX"
     "..X.."
     "..X.."
     "....."},
    {0x2C, // ","
     "....."
     "....."
     "....."
     "....."
     ".XX.."
     "..X.."
     ".X..."},
    {0x2D, // "-"
     "....."
     "....."
     "....."
     "XXXXX"
     "....."
     "....."
     "....."},
    {0x2E, // "."
     "....."
     "....."
     "....."
     "....."
     "....."
     ".XX.."
     ".XX.."},
    {0x2F, // "/"
     "....."
     "....X"
     "...X."
     "..X.."
     ".X..."
     "X...."
     "....."},
    {0x30, // "0"
     ".XXX."
     "X...X"
     "X..XX"
     "X.X.X"
     "XX..X"
     "X...X"
     ".XXX."},
    {0x31, // "1"
     "..X.."
     ".XX.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     ".XXX."},
    {0x32, // "2"
     ".XXX."
     "X...X"
     "....X"
     "...X."
     "..X.."
     ".X..."
     "XXXXX"},
    {0x33, // "3"
     "XXXXX"
     "...X."
     "..X.."
     "...X."
     "....X"
     "X...X"
     ".XXX."},
    {0x34, // "4"
     "...X."
     "..XX."
     ".X.X."
     "X..X."
     "XXXXX"
     "...X."
     "...X."},
    {0x35, // "5"
     "XXXXX"
     "X...."
     "XXXX."
     "....X"
     "....X"
     "X...X"
     ".XXX."},
    {0x36, // "6"
     "..XX."
     ".X..."
     "X...."
     "XXXX."
     "X...X"
     "X...X"
     ".XXX."},
    {0x37, // "7"
     "XXXXX"
     "....X"
     "...X."
     "..X.."
     ".X..."
     ".X..."
     ".X..."},
    {0x38, // "8"
     ".XXX."
     "X...X"
     "X...X"
     ".XXX."
     "X...X"
     "X...X"
     ".XXX."},
    {0x39, // "9"
     ".XXX."
     "X...X"
     "X...X"
     ".XXXX"
     "....X"
     "...X."
     ".XX.."},
    {0x3A, // ":"
     "....."
     ".XX.."
     ".XX.."
     "....."
     ".XX.."
     ".XX.."
     "....."},
    {0x3B, // ";"
     "....."
     ".XX.."
     ".XX.."
     "....."
     ".XX.."
     "..X.."
     ".X..."},
    {0x3C, // "<"
     "...X."
     "..X.."
     ".X..."
     "X...."
     ".X..."
     "..X.."
     "...X."},
    {0x3D, // "="
     "....."
     "....."
     "XXXXX"
     "....."
     "XXXXX"
     "....."
     "....."},
    {0x3E, // ">"
     ".X..."
     "..X.."
     "...X."
     "....X"
     "...X."
     "..X.."
     ".X..."},
    {0x3F, // "?"
     ".XXX."
     "X...X"
     "....X"
     "...X."
     "..X.."
     "....."
     "..X.."},
    {0x40, // "@"
     ".XXX."
     "X...X"
     "X.XXX"
     "X.X.X"
     "X.XXX"
     "X...."
     ".XXX."},
    {0x41, // "A"
     "..X.."
     "..X.."
     ".X.X."
     ".X.X."
     ".XXX."
     "X...X"
     "X...X"},
    {0x42, // "B"
     "XXXX."
     "X...X"
     "X...X"
     "XXXX."
     "X...X"
     "X...X"
     "XXXX."},
    {0x43, // "C"
     ".XXX."
     "X...X"
     "X...."
     "X...."
     "X...."
     "X...X"
     ".XXX."},
    {0x44, // "D"
     "XXX.."
     "X..X."
     "X...X"
     "X...X"
     "X...X"
     "X..X."
     "XXX.."},
    {0x45, // "E"
     "XXXXX"
     "X...."
     "X...."
     "XXXX."
     "X...."
     "X...."
     "XXXXX"},
    {0x46, // "F"
     "XXXXX"
     "X...."
     "X...."
     "XXXX."
     "X...."
     "X...."
     "X...."},
    {0x47, // "G"
     ".XXX."
     "X...X"
     "X...."
     "X.XXX"
     "X...X"
     "X...X"
     ".XXXX"},
    {0x48, // "H"
     "X...X"
     "X...X"
     "X...X"
     "XXXXX"
     "X...X"
     "X...X"
     "X...X"},
    {0x49, // "I"
     ".XXX."
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     ".XXX."},
    {0x4A, // "J"
     "..XXX"
     "...X."
     "...X."
     "...X."
     "...X."
     "X..X."
     ".XX.."},
    {0x4B, // "K"
     "X...X"
     "X..X."
     "X.X.."
     "XX..."
     "X.X.."
     "X..X."
     "X...X"},
    {0x4C, // "L"
     "X...."
     "X...."
     "X...."
     "X...."
     "X...."
     "X...."
     "XXXXX"},
    {0x4D, // "M"
     "X...X"
     "XX.XX"
     "X.X.X"
     "X.X.X"
     "X...X"
     "X...X"
     "X...X"},
    {0x4E, // "N"
     "X...X"
     "X...X"
     "XX..X"
     "X.X.X"
     "X..XX"
     "X...X"
     "X...X"},
    {0x4F, // "O"
     ".XXX."
     "X...X"
     "X...X"
     "X...X"
     "X...X"
     "X...X"
     ".XXX."},
    {0x50, // "P"
     "XXXX."
     "X...X"
     "X...X"
     "XXXX."
     "X...."
     "X...."
     "X...."},
    {0x51, // "Q"
     ".XXX."
     "X...X"
     "X...X"
     "X...X"
     "X.X.X"
     "X..X."
     ".XX.X"},
    {0x52, // "R"
     "XXXX."
     "X...X"
     "X...X"
     "XXXX."
     "X.X.."
     "X..X."
     "X...X"},
    {0x53, // "S"
     ".XXXX"
     "X...."
     "X...."
     ".XXX."
     "....X"
     "....X"
     "XXXX."},
    {0x54, // "T"
     "XXXXX"
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."},
    {0x55, // "U"
     "X...X"
     "X...X"
     "X...X"
     "X...X"
     "X...X"
     "X...X"
     ".XXX."},
    {0x56, // "V"
     "X...X"
     "X...X"
     "X...X"
     "X...X"
     ".X.X."
     ".X.X."
     "..X.."},
    {0x57, // "W"
     "X...X"
     "X...X"
     "X...X"
     "X.X.X"
     "X.X.X"
     "X.X.X"
     ".X.X."},
    {0x58, // "X"
     "X...X"
     "X...X"
     ".X.X."
     "..X.."
     ".X.X."
     "X...X"
     "X...X"},
    {0x59, // "Y"
     "X...X"
     "X...X"
     ".X.X."
     "..X.."
     "..X.."
     "..X.."
     "..X.."},
    {0x5A, // "Z"
     "XXXXX"
     "....X"
     "...X."
     "..X.."
     ".X..."
     "X...."
     "XXXXX"},
    {0x5B, // "["
     ".XXX."
     ".X..."
     ".X..."
     ".X..."
     ".X..."
     ".X..."
     ".XXX."},
    {0x5C, // backslash
     "....."
     "X...."
     ".X..."
     "..X.."
     "...X."
     "....X"
     "....."},
    {0x5D, // "]"
     ".XXX."
     "...X."
     "...X."
     "...X."
     "...X."
     "...X."
     ".XXX."},
    {0x5E, // "^"
     "..X.."
     ".X.X."
     "X...X"
     "....."
     "....."
     "....."
     "....."},
    {0x5F, // "_"
     "....."
     "....."
     "....."
     "....."
     "....."
     "....."
     "XXXXX"},
    {0x61, // "a"
     "....."
     "....."
     "..XX."
     "....X"
     "..XXX"
     ".X..X"
     "..XXX"},
    {0x62, // "b"
     ".X..."
     ".X..."
     ".XXX."
     ".X..X"
     ".X..X"
     ".X..X"
     ".XXX."},
    {0x63, // "c"
     "....."
     "....."
     "..XXX"
     ".X..."
     ".X..."
     ".X..."
     "..XXX"},
    {0x64, // "d"
     "....X"
     "....X"
     "..XXX"
     ".X..X"
     ".X..X"
     ".X..X"
     "..XXX"},
    {0x65, // "e"
     "....."
     "....."
     "..XX."
     ".X..X"
     ".XXXX"
     ".X..."
     "..XXX"},
    {0x66, // "f"
     "...XX"
     "..X.."
     ".XXXX"
     "..X.."
     "..X.."
     "..X.."
     "..X.."},
    {0x67, // "g"
     "....."
     "..XXX"
     ".X..X"
     ".X..X"
     "..XXX"
     "....X"
     "..XX."},
    {0x68, // "h"
     ".X..."
     ".X..."
     ".XXX."
     ".X..X"
     ".X..X"
     ".X..X"
     ".X..X"},
    {0x69, // "i"
     "..X.."
     "....."
     ".XX.."
     "..X.."
     "..X.."
     "..X.."
     ".XXX."},
    {0x6A, // "j"
     "...X."
     "....."
     "..XX."
     "...X."
     "...X."
     ".X.X."
     "..X.."},
    {0x6B, // "k"
     ".X..."
     ".X..."
     ".X..X"
     ".X.X."
     ".XX.."
     ".X.X."
     ".X..X"},
    {0x6C, // "l"
     ".XX.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     ".XXX."},
    {0x6D, // "m"
     "....."
     "....."
     "XX.X."
     "X.X.X"
     "X.X.X"
     "X.X.X"
     "X.X.X"},
    {0x6E, // "n"
     "....."
     "....."
     ".XXX."
     ".X..X"
     ".X..X"
     ".X..X"
     ".X..X"},
    {0x6F, // "o"
     "....."
     "....."
     "..XX."
     ".X..X"
     ".X..X"
     ".X..X"
     "..XX."},
    {0x70, // "p"
     "....."
     ".XXX."
     ".X..X"
     ".X..X"
     ".XXX."
     ".X..."
     ".X..."},
    {0x71, // "q"
     "....."
     "..XXX"
     ".X..X"
     ".X..X"
     "..XXX"
     "....X"
     "....X"},
    {0x72, // "r"
     "....."
     "....."
     ".X.XX"
     ".XX.."
     ".X..."
     ".X..."
     ".X..."},
    {0x73, // "s"
     "....."
     "....."
     "..XXX"
     ".X..."
     "..XX."
     "....X"
     ".XXX."},
    {0x74, // "t"
     "..X.."
     "..X.."
     ".XXXX"
     "..X.."
     "..X.."
     "..X.."
     "...XX"},
    {0x75, // "u"
     "....."
     "....."
     ".X..X"
     ".X..X"
     ".X..X"
     ".X..X"
     "..XXX"},
    {0x76, // "v"
     "....."
     "....."
     "X...X"
     "X...X"
     "X...X"
     ".X.X."
     "..X.."},
    {0x77, // "w"
     "....."
     "....."
     "X...X"
     "X...X"
     "X.X.X"
     "X.X.X"
     ".X.X."},
    {0x78, // "x"
     "....."
     "....."
     "X...X"
     ".X.X."
     "..X.."
     ".X.X."
     "X...X"},
    {0x79, // "y"
     "....."
     ".X..X"
     ".X..X"
     ".X..X"
     "..XXX"
     "....X"
     "..XX."},
    {0x7A, // "z"
     "....."
     "....."
     "XXXXX"
     "...X."
     "..X.."
     ".X..."
     "XXXXX"},
    {0x7B, // "{"
     "...X."
     "..X.."
     "..X.."
     ".X..."
     "..X.."
     "..X.."
     "...X."},
    {0x7C, // "|"
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."},
    {0x7D, // "}"
     ".X..."
     "..X.."
     "..X.."
     "...X."
     "..X.."
     "..X.."
     ".X..."},
    {0x7E, // "~"
     "....."
     "....."
     ".X..."
     "X.X.X"
     "...X."
     "....."
     "....."},
    {0x81, // lower block, one line
     "....."
     "....."
     "....."
     "....."
     "....."
     "....."
     "XXXXX"},
    {0x82, // lower block, two lines
     "....."
     "....."
     "....."
     "....."
     "....."
     "XXXXX"
     "XXXXX"},
    {0x83, // lower block, three lines
     "....."
     "....."
     "....."
     "....."
     "XXXXX"
     "XXXXX"
     "XXXXX"},
    {0x84, // lower block, four lines
     "....."
     "....."
     "....."
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"},
    {0x85, // lower block, five lines
     "....."
     "....."
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"},
    {0x86, // lower block, six lines
     "....."
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"},
    {0x87, // full block
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "XXXXX"},
    {0x88, // left block, one column
     "X...."
     "X...."
     "X...."
     "X...."
     "X...."
     "X...."
     "X...."},
    {0x89, // left block, two columns
     "XX..."
     "XX..."
     "XX..."
     "XX..."
     "XX..."
     "XX..."
     "XX..."},
    {0x8A, // left block, three columns
     "XXX.."
     "XXX.."
     "XXX.."
     "XXX.."
     "XXX.."
     "XXX.."
     "XXX.."},
    {0x8B, // left block, four columns
     "XXXX."
     "XXXX."
     "XXXX."
     "XXXX."
     "XXXX."
     "XXXX."
     "XXXX."},
    {0x8C, // line cross
     "..X.."
     "..X.."
     "..X.."
     "XXXXX"
     "..X.."
     "..X.."
     "..X.."},
    {0x8D, // line tee up
     "..X.."
     "..X.."
     "..X.."
     "XXXXX"
     "....."
     "....."
     "....."},
    {0x8E, // line tee down
     "....."
     "....."
     "....."
     "XXXXX"
     "..X.."
     "..X.."
     "..X.."},
    {0x8F, // line tee left
     "..X.."
     "..X.."
     "..X.."
     "XXX.."
     "..X.."
     "..X.."
     "..X.."},
    {0x90, // line tee right
     "..X.."
     "..X.."
     "..X.."
     "..XXX"
     "..X.."
     "..X.."
     "..X.."},
    {0x91, // upper bar
     "XXXXX"
     "....."
     "....."
     "....."
     "....."
     "....."
     "....."},
    {0x92, // horizontal line
     "....."
     "....."
     "....."
     "XXXXX"
     "....."
     "....."
     "....."},
    {0x93, // vertical line
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "..X.."},
    {0x94, // right bar
     "....X"
     "....X"
     "....X"
     "....X"
     "....X"
     "....X"
     "....X"},
    {0x95, // line corner down and right
     "....."
     "....."
     "....."
     "..XXX"
     "..X.."
     "..X.."
     "..X.."},
    {0x96, // line corner down and left
     "....."
     "....."
     "....."
     "XXX.."
     "..X.."
     "..X.."
     "..X.."},
    {0x97, // line corner up and right
     "..X.."
     "..X.."
     "..X.."
     "..XXX"
     "....."
     "....."
     "....."},
    {0x98, // line corner up and left
     "..X.."
     "..X.."
     "..X.."
     "XXX.."
     "....."
     "....."
     "....."},
    {0x99, // round corner down and right
     "....."
     "....."
     "....."
     "...XX"
     "..X.."
     "..X.."
     "..X.."},
    {0x9A, // round corner down and left
     "....."
     "....."
     "....."
     "XX..."
     "..X.."
     "..X.."
     "..X.."},
    {0x9B, // round corner up and right
     "..X.."
     "..X.."
     "..X.."
     "...XX"
     "....."
     "....."
     "....."},
    {0x9C, // round corner up and left
     "..X.."
     "..X.."
     "..X.."
     "XX..."
     "....."
     "....."
     "....."},
    {0x9D, // upper block, three lines
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "....."
     "....."
     "....."
     "....."},
    {0x9E, // right block, two columns
     "...XX"
     "...XX"
     "...XX"
     "...XX"
     "...XX"
     "...XX"
     "...XX"},
    {0x9F, // light shade
     "X...X"
     "..X.."
     "X...X"
     "..X.."
     "X...X"
     "..X.."
     "X...X"},
    {0xA1, // ｡ katakana full stop
     "....."
     "....."
     "....."
     "....."
     "XXX.."
     "X.X.."
     "XXX.."},
    {0xA2, // ｢ katakana opening bracket
     ".XXX."
     ".X..."
     ".X..."
     ".X..."
     "....."
     "....."
     "....."},
    {0xA3, // ｣ katakana closing bracket
     "....."
     "....."
     "....."
     "...X."
     "...X."
     "...X."
     ".XXX."},
    {0xA4, // ､ katakana comma
     "....."
     "....."
     "....."
     "....."
     "X...."
     ".X..."
     "..X.."},
    {0xA5, // ･ katakana middle dot
     "....."
     "....."
     ".XX.."
     ".XX.."
     "....."
     "....."
     "....."},
    {0xA6, // ｦ katakana wo
     "XXXXX"
     "....X"
     ".XXXX"
     "....X"
     "...X."
     "..X.."
     "XX..."},
    {0xA7, // ｧ katakana small a
     "....."
     "....."
     "XXXXX"
     "....X"
     "..XX."
     "..X.."
     ".X..."},
    {0xA8, // ｨ katakana small i
     "....."
     "....."
     "....X"
     "...X."
     "..XX."
     ".X.X."
     "...X."},
    {0xA9, // ｩ katakana small u
     "....."
     "....."
     "..X.."
     "XXXXX"
     "X...X"
     "...X."
     "..X.."},
    {0xAA, // ｪ katakana small e
     "....."
     "....."
     ".XXX."
     "..X.."
     "..X.."
     "..X.."
     "XXXXX"},
    {0xAB, // ｫ katakana small o
     "....."
     "....."
     "...X."
     "XXXXX"
     "..XX."
     ".X.X."
     "X..X."},
    {0xAC, // ｬ katakana small ya
     "....."
     "....."
     ".X..."
     "XXXXX"
     ".X..X"
     ".X.X."
     ".X..."},
    {0xAD, // ｭ katakana small yu
     "....."
     "....."
     "....."
     ".XXX."
     "...X."
     "...X."
     "XXXXX"},
    {0xAE, // ｮ katakana small yo
     "....."
     "....."
     "XXXX."
     "...X."
     "XXXX."
     "...X."
     "XXXX."},
    {0xAF, // ｯ katakana small tsu
     "....."
     "....."
     "....."
     "X.X.X"
     "X.X.X"
     "....X"
     "..XX."},
    {0xB0, // ｰ prolonged sound mark
     "....."
     "....."
     "XXXXX"
     "....."
     "....."
     "....."
     "....."},
    {0xB1, // ｱ katakana a
     "XXXXX"
     "....X"
     "..X.X"
     "..XX."
     "..X.."
     "..X.."
     ".X..."},
    {0xB2, // ｲ katakana i
     "....X"
     "...X."
     "..X.."
     ".XX.."
     "X.X.."
     "..X.."
     "..X.."},
    {0xB3, // ｳ katakana u
     "..X.."
     "XXXXX"
     "X...X"
     "X...X"
     "....X"
     "...X."
     "..X.."},
    {0xB4, // ｴ katakana e
     "....."
     "XXXXX"
     "..X.."
     "..X.."
     "..X.."
     "..X.."
     "XXXXX"},
    {0xB5, // ｵ katakana o
     "...X."
     "XXXXX"
     "...X."
     "..XX."
     ".X.X."
     "X..X."
     "...X."},
    {0xB6, // ｶ katakana ka
     "..X.."
     "XXXXX"
     "..X.X"
     "..X.X"
     ".X..X"
     ".X..X"
     "X..X."},
    {0xB7, // ｷ katakana ki
     "..X.."
     "XXXXX"
     "..X.."
     "XXXXX"
     "..X.."
     "..X.."
     "..X.."},
    {0xB8, // ｸ katakana ku
     ".XXXX"
     ".X..X"
     "X...X"
     "....X"
     "...X."
     "..X.."
     "XX..."},
    {0xB9, // ｹ katakana ke
     ".X..."
     ".XXXX"
     "X..X."
     "...X."
     "...X."
     "..X.."
     ".X..."},
    {0xBA, // ｺ katakana ko
     "....."
     "XXXXX"
     "....X"
     "....X"
     "....X"
     "....X"
     "XXXXX"},
    {0xBB, // ｻ katakana sa
     ".X.X."
     "XXXXX"
     ".X.X."
     ".X.X."
     "...X."
     "..X.."
     ".X..."},
    {0xBC, // ｼ katakana shi
     "XX..."
     "....X"
     "XX..X"
     "....X"
     "...X."
     "..X.."
     "XX..."},
    {0xBD, // ｽ katakana su
     "....."
     "XXXXX"
     "....X"
     "...X."
     "..X.."
     ".X.X."
     "X...X"},
    {0xBE, // ｾ katakana se
     ".X..."
     ".X..."
     "XXXXX"
     ".X..X"
     ".X.X."
     ".X..."
     ".XXXX"},
    {0xBF, // ｿ katakana so
     "X...X"
     "X...X"
     "....X"
     "....X"
     "...X."
     "..X.."
     "XX..."},
    {0xC0, // ﾀ katakana ta
     ".XXXX"
     ".X..X"
     "X.X.X"
     "...X."
     "...X."
     "..X.."
     "XX..."},
    {0xC1, // ﾁ katakana chi
     "...XX"
     "XXX.."
     "..X.."
     "XXXXX"
     "..X.."
     "..X.."
     ".X..."},
    {0xC2, // ﾂ katakana tsu
     "....."
     "X.X.X"
     "X.X.X"
     "....X"
     "....X"
     "...X."
     "..X.."},
    {0xC3, // ﾃ katakana te
     ".XXX."
     "....."
     "XXXXX"
     "..X.."
     "..X.."
     "..X.."
     ".X..."},
    {0xC4, // ﾄ katakana to
     ".X..."
     ".X..."
     ".X..."
     ".XX.."
     ".X.X."
     ".X..."
     ".X..."},
    {0xC5, // ﾅ katakana na
     "..X.."
     "..X.."
     "XXXXX"
     "..X.."
     "..X.."
     "..X.."
     ".X..."},
    {0xC6, // ﾆ katakana ni
     "....."
     ".XXX."
     "....."
     "....."
     "....."
     "XXXXX"
     "....."},
    {0xC7, // ﾇ katakana nu
     "....."
     "XXXXX"
     "....X"
     ".X.X."
     "..X.."
     ".X.X."
     "X...."},
    {0xC8, // ﾈ katakana ne
     "..X.."
     "XXXXX"
     "...X."
     "..X.."
     ".XXX."
     "X.X.X"
     "..X.."},
    {0xC9, // ﾉ katakana no
     "....X"
     "....X"
     "....X"
     "...X."
     "..X.."
     ".X..."
     "X...."},
    {0xCA, // ﾊ katakana ha
     "....."
     ".X.X."
     ".X.X."
     "X...X"
     "X...X"
     "X...X"
     "....."},
    {0xCB, // ﾋ katakana hi
     "X...."
     "X..XX"
     "XXX.."
     "X...."
     "X...."
     "X...."
     ".XXXX"},
    {0xCC, // ﾌ katakana fu
     "....."
     "XXXXX"
     "....X"
     "....X"
     "...X."
     "..X.."
     "XX..."},
    {0xCD, // ﾍ katakana he
     "....."
     ".X..."
     "X.X.."
     "...X."
     "....X"
     "....."
     "....."},
    {0xCE, // ﾎ katakana ho
     "..X.."
     "XXXXX"
     "..X.."
     "X.X.X"
     "X.X.X"
     "..X.."
     "..X.."},
    {0xCF, // ﾏ katakana ma
     "XXXXX"
     "....X"
     "...X."
     "X.X.."
     ".X..."
     "..X.."
     "....."},
    {0xD0, // ﾐ katakana mi
     ".XXX."
     "....X"
     ".XXX."
     "....X"
     ".XXX."
     "....X"
     "....."},
    {0xD1, // ﾑ katakana mu
     "..X.."
     "..X.."
     ".X..."
     ".X.X."
     "X...X"
     "XXXXX"
     "....."},
    {0xD2, // ﾒ katakana me
     "....X"
     "....X"
     ".X.X."
     "..X.."
     ".X.X."
     "X...."
     "....."},
    {0xD3, // ﾓ katakana mo
     ".XXX."
     "..X.."
     "XXXXX"
     "..X.."
     "..X.."
     "..X.."
     "...XX"},
    {0xD4, // ﾔ katakana ya
     ".X..."
     "XXXXX"
     ".X..X"
     ".X.X."
     ".X..."
     ".X..."
     ".X..."},
    {0xD5, // ﾕ katakana yu
     "....."
     ".XXX."
     "...X."
     "...X."
     "...X."
     "XXXXX"
     "....."},
    {0xD6, // ﾖ katakana yo
     "XXXXX"
     "....X"
     "XXXXX"
     "....X"
     "....X"
     "XXXXX"
     "....."},
    {0xD7, // ﾗ katakana ra
     ".XXX."
     "....."
     "XXXXX"
     "....X"
     "...X."
     "..X.."
     "XX..."},
    {0xD8, // ﾘ katakana ri
     "X..X."
     "X..X."
     "X..X."
     "X..X."
     "...X."
     "..X.."
     ".X..."},
    {0xD9, // ﾙ katakana ru
     ".X.X."
     ".X.X."
     ".X.X."
     ".X.X."
     ".X.X."
     ".X.XX"
     "X..X."},
    {0xDA, // ﾚ katakana re
     "X...."
     "X...."
     "X...."
     "X...X"
     "X..X."
     "X.X.."
     "XX..."},
    {0xDB, // ﾛ katakana ro
     "....."
     "XXXXX"
     "X...X"
     "X...X"
     "X...X"
     "XXXXX"
     "....."},
    {0xDC, // ﾜ katakana wa
     "XXXXX"
     "X...X"
     "X...X"
     "....X"
     "...X."
     "..X.."
     "XX..."},
    {0xDD, // ﾝ katakana n
     "X...."
     ".X..X"
     "....X"
     "....X"
     "...X."
     "..X.."
     "XX..."},
    {0xDE, // ﾞ voiced sound mark
     "X.X.."
     "X.X.."
     "....."
     "....."
     "....."
     "....."
     "....."},
    {0xDF, // ﾟ semi-voiced sound mark
     "XXX.."
     "X.X.."
     "XXX.."
     "....."
     "....."
     "....."
     "....."},
    {0xE0, // double horizontal line
     "....."
     "....."
     "XXXXX"
     "....."
     "XXXXX"
     "....."
     "....."},
    {0xE1, // double line tee right
     "..X.."
     "..X.."
     "..XXX"
     "..X.."
     "..XXX"
     "..X.."
     "..X.."},
    {0xE2, // double line cross
     "..X.."
     "..X.."
     "XXXXX"
     "..X.."
     "XXXXX"
     "..X.."
     "..X.."},
    {0xE3, // double line tee left
     "..X.."
     "..X.."
     "XXX.."
     "..X.."
     "XXX.."
     "..X.."
     "..X.."},
    {0xE4, // triangle lower right
     "....X"
     "...XX"
     "...XX"
     "..XXX"
     ".XXXX"
     ".XXXX"
     "XXXXX"},
    {0xE5, // triangle lower left
     "X...."
     "XX..."
     "XX..."
     "XXX.."
     "XXXX."
     "XXXX."
     "XXXXX"},
    {0xE6, // triangle upper right
     "XXXXX"
     ".XXXX"
     ".XXXX"
     "..XXX"
     "...XX"
     "...XX"
     "....X"},
    {0xE7, // triangle upper left
     "XXXXX"
     "XXXX."
     "XXXX."
     "XXX.."
     "XX..."
     "XX..."
     "X...."},
    {0xE8, // spade
     "..X.."
     ".XXX."
     "XXXXX"
     "XXXXX"
     "XXXXX"
     "..X.."
     ".XXX."},
    {0xE9, // heart
     "....."
     ".X.X."
     "XXXXX"
     "XXXXX"
     ".XXX."
     "..X.."
     "....."},
    {0xEA, // diamond
     "....."
     "..X.."
     ".XXX."
     "XXXXX"
     ".XXX."
     "..X.."
     "....."},
    {0xEB, // club
     "..X.."
     ".XXX."
     "X.X.X"
     "XXXXX"
     "X.X.X"
     "..X.."
     ".XXX."},
    {0xEC, // filled circle
     "....."
     ".XXX."
     "XXXXX"
     "XXXXX"
     "XXXXX"
     ".XXX."
     "....."},
    {0xED, // circle
     "....."
     ".XXX."
     "X...X"
     "X...X"
     "X...X"
     ".XXX."
     "....."},
    {0xEE, // diagonal rising
     "....X"
     "...X."
     "...X."
     "..X.."
     ".X..."
     ".X..."
     "X...."},
    {0xEF, // diagonal falling
     "X...."
     ".X..."
     ".X..."
     "..X.."
     "...X."
     "...X."
     "....X"},
    {0xF0, // diagonal cross
     "X...X"
     ".X.X."
     ".X.X."
     "..X.."
     ".X.X."
     ".X.X."
     "X...X"},
    {0xF1, // quadrant lower left
     "....."
     "....."
     "....."
     "XXX.."
     "XXX.."
     "XXX.."
     "XXX.."},
    {0xF2, // quadrant lower right
     "....."
     "....."
     "....."
     "...XX"
     "...XX"
     "...XX"
     "...XX"},
    {0xF3, // quadrant upper left
     "XXX.."
     "XXX.."
     "XXX.."
     "....."
     "....."
     "....."
     "....."},
    {0xF4, // quadrant upper right
     "...XX"
     "...XX"
     "...XX"
     "....."
     "....."
     "....."
     "....."},
    {0xF5, // quadrants upper right and lower left
     "...XX"
     "...XX"
     "...XX"
     "XXX.."
     "XXX.."
     "XXX.."
     "XXX.."},
    {0xF6, // quadrants upper left and lower right
     "XXX.."
     "XXX.."
     "XXX.."
     "...XX"
     "...XX"
     "...XX"
     "...XX"},
    {0xF7, // arrow up and down
     "..X.."
     ".XXX."
     "X.X.X"
     "..X.."
     "X.X.X"
     ".XXX."
     "..X.."},
    {0xF8, // musical note
     "..X.."
     "..XX."
     "..X.X"
     "..X.."
     "XXX.."
     "XXX.."
     "....."},
};
// clang-format on

constexpr bool picture_is_well_formed(const char* dots) {
    for (int i = 0; i < glyph_columns * glyph_lines; ++i)
        if (dots[i] != 'X' && dots[i] != '.') return false;
    return dots[glyph_columns * glyph_lines] == '\0';
}

constexpr bool pictures_are_well_formed() {
    int count = 0;
    int previous = -1;
    for (const glyph_picture& picture : glyph_pictures) {
        if (picture.code <= previous || !code_has_glyph(picture.code)) return false;
        if (!picture_is_well_formed(picture.dots)) return false;
        previous = picture.code;
        ++count;
    }
    int expected = 0;
    for (int code = 0; code < 256; ++code)
        expected += code_has_glyph(code) ? 1 : 0;
    return count == expected;
}
static_assert(pictures_are_well_formed(), "one 5 x 7 picture for each code with a glyph, in ascending order");

constexpr std::array<uint8_t, 256 * glyph_bytes> build_font() {
    std::array<uint8_t, 256 * glyph_bytes> font{};
    for (const glyph_picture& picture : glyph_pictures) {
        for (int column = 0; column < glyph_columns; ++column) {
            uint8_t byte = 0;
            for (int line = 0; line < glyph_lines; ++line)
                if (picture.dots[line * glyph_columns + column] == 'X')
                    byte |= static_cast<uint8_t>(1u << line);
            font[static_cast<std::size_t>(picture.code * glyph_bytes + column)] = byte;
        }
    }
    return font;
}

constexpr std::array<uint8_t, 256 * glyph_bytes> font_bytes = build_font();

constexpr bool glyph_is(int code, std::array<uint8_t, glyph_columns> columns) {
    for (int column = 0; column < glyph_columns; ++column)
        if (font_bytes[static_cast<std::size_t>(code * glyph_bytes + column)] != columns[column])
            return false;
    return true;
}
// The shapes other programs and documents rely on.
static_assert(glyph_is(0x21, {0x00, 0x00, 0x5F, 0x00, 0x00}));
static_assert(glyph_is(0x30, {0x3E, 0x51, 0x49, 0x45, 0x3E}));
static_assert(glyph_is(0x31, {0x00, 0x42, 0x7F, 0x40, 0x00}));
static_assert(glyph_is(0x41, {0x60, 0x1C, 0x13, 0x1C, 0x60}));
static_assert(glyph_is(0x61, {0x00, 0x20, 0x54, 0x54, 0x78}));
static_assert(glyph_is(0xE0, {0x14, 0x14, 0x14, 0x14, 0x14}));

} // namespace

const std::array<uint8_t, 256 * 7> console_font = font_bytes;

} // namespace vexo
