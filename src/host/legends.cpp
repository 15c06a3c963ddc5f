// The pixel fonts and every legend the front-end draws, as pictures, turned into bytes at
// compile time.
#include <array>

#include "app/model.h"
#include "host/glyphs.h"
#include "host/pixel_font.h"
#include "hw/keys.h"

namespace vexo {
namespace {

using pixel::font;
using pixel::font_strip;
using pixel::legend;

// Characters below 0x20 stand for marks ASCII lacks:
//   \x01 pi   \x02 square root   \x03 superscript 2   \x04 superscript x
//   \x07 \x08 the katakana KA and NA   \x0c superscript -1   \x0e \x0f the kanji "small"

// 5 x 7: the status symbols at two and three pixels per dot, and the pop-up's text.
// clang-format off
constexpr font_strip text_strips[] = {
    {" !\"#$%&'",
     {"..... ..X.. .X.X. .X.X. ..X.. XX... .XX.. ..X..",
      "..... ..X.. .X.X. .X.X. .XXXX XX..X X..X. ..X..",
      "..... ..X.. ..... XXXXX X.X.. ...X. X.X.. .X...",
      "..... ..X.. ..... .X.X. .XXX. ..X.. .X... .....",
      "..... ..X.. ..... XXXXX ..X.X .X... X.X.X .....",
      "..... ..... ..... .X.X. XXXX. X..XX X..X. .....",
      "..... ..X.. ..... .X.X. ..X.. ...XX .XX.X ....."}},
    {"()*+,-./",
     {"...X. .X... ..... ..... ..... ..... ..... .....",
      "..X.. ..X.. ..X.. ..X.. ..... ..... ..... ....X",
      ".X... ...X. X.X.X ..X.. ..... ..... ..... ...X.",
      ".X... ...X. .XXX. XXXXX ..... XXXXX ..... ..X..",
      ".X... ...X. X.X.X ..X.. .XX.. ..... ..... .X...",
      "..X.. ..X.. ..X.. ..X.. ..X.. ..... .XX.. X....",
      "...X. .X... ..... ..... .X... ..... .XX.. ....."}},
    {"01234567",
     {".XXX. ..X.. .XXX. XXXXX ...X. XXXXX ..XX. XXXXX",
      "X...X .XX.. X...X ...X. ..XX. X.... .X... ....X",
      "X..XX ..X.. ....X ..X.. .X.X. XXXX. X.... ...X.",
      "X.X.X ..X.. ...X. ...X. X..X. ....X XXXX. ..X..",
      "XX..X ..X.. ..X.. ....X XXXXX ....X X...X .X...",
      "X...X ..X.. .X... X...X ...X. X...X X...X .X...",
      ".XXX. .XXX. XXXXX .XXX. ...X. .XXX. .XXX. .X..."}},
    {"89:;<=>?",
     {".XXX. .XXX. ..... ..... ...X. ..... .X... .XXX.",
      "X...X X...X .XX.. .XX.. ..X.. ..... ..X.. X...X",
      "X...X X...X .XX.. .XX.. .X... XXXXX ...X. ....X",
      ".XXX. .XXXX ..... ..... X.... ..... ....X ...X.",
      "X...X ....X .XX.. .XX.. .X... XXXXX ...X. ..X..",
      "X...X ...X. .XX.. ..X.. ..X.. ..... ..X.. .....",
      ".XXX. .XX.. ..... .X... ...X. ..... .X... ..X.."}},
    {"@ABCDEFG",
     {".XXX. .XXX. XXXX. .XXX. XXX.. XXXXX XXXXX .XXX.",
      "X...X X...X X...X X...X X..X. X.... X.... X...X",
      "....X X...X X...X X.... X...X X.... X.... X....",
      ".XX.X XXXXX XXXX. X.... X...X XXXX. XXXX. X.XXX",
      "X.X.X X...X X...X X.... X...X X.... X.... X...X",
      "X.X.X X...X X...X X...X X..X. X.... X.... X...X",
      ".XXX. X...X XXXX. .XXX. XXX.. XXXXX X.... .XXXX"}},
    {"HIJKLMNO",
     {"X...X .XXX. ..XXX X...X X.... X...X X...X .XXX.",
      "X...X ..X.. ...X. X..X. X.... XX.XX X...X X...X",
      "X...X ..X.. ...X. X.X.. X.... X.X.X XX..X X...X",
      "XXXXX ..X.. ...X. XX... X.... X.X.X X.X.X X...X",
      "X...X ..X.. ...X. X.X.. X.... X...X X..XX X...X",
      "X...X ..X.. X..X. X..X. X.... X...X X...X X...X",
      "X...X .XXX. .XX.. X...X XXXXX X...X X...X .XXX."}},
    {"PQRSTUVW",
     {"XXXX. .XXX. XXXX. .XXXX XXXXX X...X X...X X...X",
      "X...X X...X X...X X.... ..X.. X...X X...X X...X",
      "X...X X...X X...X X.... ..X.. X...X X...X X...X",
      "XXXX. X...X XXXX. .XXX. ..X.. X...X X...X X.X.X",
      "X.... X.X.X X.X.. ....X ..X.. X...X X...X X.X.X",
      "X.... X..X. X..X. ....X ..X.. X...X .X.X. X.X.X",
      "X.... .XX.X X...X XXXX. ..X.. .XXX. ..X.. .X.X."}},
    {"XYZ[\\]^_",
     {"X...X X...X XXXXX .XXX. ..... .XXX. ..X.. .....",
      "X...X X...X ....X .X... X.... ...X. .X.X. .....",
      ".X.X. .X.X. ...X. .X... .X... ...X. X...X .....",
      "..X.. ..X.. ..X.. .X... ..X.. ...X. ..... .....",
      ".X.X. ..X.. .X... .X... ...X. ...X. ..... .....",
      "X...X ..X.. X.... .X... ....X ...X. ..... .....",
      "X...X ..X.. XXXXX .XXX. ..... .XXX. ..... XXXXX"}},
    {"`abcdefg",
     {".X... ..... X.... ..... ....X ..... ..XX. .....",
      "..X.. ..... X.... ..... ....X ..... .X..X .XXXX",
      "...X. .XXX. X.XX. .XXX. .XX.X .XXX. .X... X...X",
      "..... ....X XX..X X.... X..XX X...X XXX.. X...X",
      "..... .XXXX X...X X.... X...X XXXXX .X... .XXXX",
      "..... X...X X...X X...X X...X X.... .X... ....X",
      "..... .XXXX XXXX. .XXX. .XXXX .XXX. .X... .XXX."}},
    {"hijklmno",
     {"X.... ..X.. ...X. X.... .XX.. ..... ..... .....",
      "X.... ..... ..... X.... ..X.. ..... ..... .....",
      "X.XX. .XX.. ..XX. X..X. ..X.. XX.X. X.XX. .XXX.",
      "XX..X ..X.. ...X. X.X.. ..X.. X.X.X XX..X X...X",
      "X...X ..X.. ...X. XX... ..X.. X.X.X X...X X...X",
      "X...X ..X.. X..X. X.X.. ..X.. X...X X...X X...X",
      "X...X .XXX. .XX.. X..X. .XXX. X...X X...X .XXX."}},
    {"pqrstuvw",
     {"..... ..... ..... ..... .X... ..... ..... .....",
      "..... ..... ..... ..... .X... ..... ..... .....",
      "XXXX. .XX.X X.XX. .XXX. XXX.. X...X X...X X...X",
      "X...X X..XX XX..X X.... .X... X...X X...X X...X",
      "XXXX. .XXXX X.... .XXX. .X... X...X X...X X.X.X",
      "X.... ....X X.... ....X .X..X X..XX .X.X. X.X.X",
      "X.... ....X X.... XXXX. ..XX. .XX.X ..X.. .X.X."}},
    {"xyz{|}~\x01",
     {"..... ..... ..... ...X. ..X.. .X... ..... .....",
      "..... ..... ..... ..X.. ..X.. ..X.. ..... XXXXX",
      "X...X X...X XXXXX ..X.. ..X.. ..X.. .X... .X.X.",
      ".X.X. X...X ...X. .X... ..X.. ...X. X.X.X .X.X.",
      "..X.. .XXXX ..X.. ..X.. ..X.. ..X.. ...X. .X.X.",
      ".X.X. ....X .X... ..X.. ..X.. ..X.. ..... .X.X.",
      "X...X .XXX. XXXXX ...X. ..X.. .X... ..... .X..X"}},
    {"\x02\x03\x04\x07\x08\x0e",
     {"....X .XX.. X..X. .X... ..X.. ..X..",
      "....X X..X. .XX.. XXXXX ..X.. ..X..",
      "...X. ..X.. .XX.. .X..X XXXXX X.X.X",
      "...X. .X... X..X. .X..X ..X.. X.X.X",
      "X.X.. XXXX. ..... .X..X ..X.. ..X..",
      ".XX.. ..... ..... X...X .X... ..X..",
      "..X.. ..... ..... X.XX. X.... .XX.."}}
};
// Covers printable ASCII whole, 0x20 to 0x7E, plus \x01 to \x04, \x07, \x08 and \x0e. There is no
// picture for \x0c or \x0f, so the pop-up shows those two blank. The 5 and 7 are the size of one
// cell in the pictures above, not counting the space between cells.
constexpr font font_5x7{5, 7, text_strips};

// 4 x 7: on-screen key legends at three pixels per dot (five letters fit a 24-pixel key).
constexpr font_strip narrow_strips[] = {
    {"ONFBASICTE",
     {".XX. X..X XXXX XXX. .XX. .XXX XXX. .XX. XXX. XXXX",
      "X..X X..X X... X..X X..X X... .X.. X..X .X.. X...",
      "X..X XX.X X... X..X X..X X... .X.. X... .X.. X...",
      "X..X X.XX XXX. XXX. XXXX .XX. .X.. X... .X.. XXX.",
      "X..X X..X X... X..X X..X ...X .X.. X... .X.. X...",
      "X..X X..X X... X..X X..X ...X .X.. X..X .X.. X...",
      ".XX. X..X X... XXX. X..X XXX. XXX. .XX. .X.. XXXX"}},
    {"X2ndsicota",
     {"X..X .XX. .... ...X .... .X.. .... .... .X.. ....",
      "X..X X..X .... ...X .... .... .... .... .X.. ....",
      "X..X ...X X.X. .XXX .XXX XX.. .XX. .XX. XXX. .XX.",
      ".XX. ..X. XX.X X..X X... .X.. X... X..X .X.. ...X",
      "X..X .X.. X..X X..X .XX. .X.. X... X..X .X.. .XXX",
      "X..X X... X..X X..X ...X .X.. X... X..X .X.. X..X",
      "X..X XXXX X..X .XXX XXX. XXX. .XX. .XX. ..XX .XXX"}},
    {"LPrDGlg1/x",
     {"X... XXX. .... XXX. .XX. XX.. .... .X.. .... ....",
      "X... X..X .... X..X X..X .X.. .XXX XX.. ...X ....",
      "X... X..X X.X. X..X X... .X.. X..X .X.. ...X X..X",
      "X... XXX. XX.X X..X X.XX .X.. X..X .X.. ..X. X..X",
      "X... X... X... X..X X..X .X.. .XXX .X.. .X.. .XX.",
      "X... X... X... X..X X..X .X.. ...X .X.. X... X..X",
      "XXXX X... X... XXX. .XXX XXX. .XX. XXX. X... X..X"}},
    {"My()<->\x01\x02\x03",
     {"X..X .... ..X. .X.. .... .... .... .... ...X .XX.",
      "XXXX .... .X.. ..X. ..X. .... .X.. XXXX ...X ...X",
      "XXXX X..X X... ...X .X.. .... ..X. .X.X ...X ..X.",
      "X..X X..X X... ...X X... XXXX ...X .X.X ..X. .X..",
      "X..X .XXX X... ...X .X.. .... ..X. .X.X X.X. .XXX",
      "X..X ...X .X.. ..X. ..X. .... .X.. .X.X .XX. ....",
      "X..X .XX. ..X. .X.. .... .... .... X..X ..X. ...."}},
    {"\x04",
     {"X.X.",
      ".X..",
      "X.X.",
      "....",
      "....",
      "....",
      "...."}}
};
// Holds only part of the alphabet: it has no H or K, for instance, so a new large legend may need
// its letters drawn first. Its marks differ from the 3 x 5 font's as well: <, > and pi are here,
// \x0c is only there. A spelling that works at one key size therefore cannot simply be reused at
// another.
constexpr font font_4x7{4, 7, narrow_strips};

// 3 x 5: on-screen key legends at one and two pixels per dot.
constexpr font_strip small_strips[] = {
    {"ONFBATXCS2",
     {".X. X.X XXX XX. .X. XXX X.X .XX .XX XX.",
      "X.X XXX X.. X.X X.X .X. X.X X.. X.. ..X",
      "X.X XXX XX. XX. XXX .X. .X. X.. .X. .X.",
      "X.X X.X X.. X.X X.X .X. X.X X.. ..X X..",
      ".X. X.X X.. XX. X.X .X. X.X .XX XX. XXX"}},
    {"sincotadrl",
     {"... .X. ... ... ... .X. ... ..X ... X..",
      ".XX ... ... ... ... XXX ... ..X ... X..",
      "X.. .X. XX. .XX .X. .X. .XX .XX .XX X..",
      "..X .X. X.X X.. X.X .X. X.X X.X X.. X..",
      "XX. .X. X.X .XX .X. ..X .XX .XX X.. XX."}},
    {"gxyELPDGMI",
     {"... ... ... XXX X.. XX. XX. .XX XXX XXX",
      ".XX ... X.X X.. X.. X.X X.X X.. XXX .X.",
      "X.X X.X .XX XX. X.. XX. X.X X.X X.X .X.",
      ".XX .X. ..X X.. X.. X.. X.X X.X X.X .X.",
      "XX. X.X XX. XXX XXX X.. XX. .XX X.X XXX"}},
    {"1/()-\x02\x03\x04\x0c",
     {".X. ..X .X. .X. ... ..X XX. X.X ..X",
      "XX. ..X X.. ..X ... ..X .X. .X. X.X",
      ".X. .X. X.. ..X XXX ..X XXX X.X ..X",
      ".X. X.. X.. ..X ... X.X ... ... ...",
      "XXX X.. .X. .X. ... .X. ... ... ..."}}
};
// Serves two key sizes: the small legends, and the medium ones with its 5 rows stretched to 10. A
// letter changed here changes at both.
constexpr font font_3x5{3, 5, small_strips};

// 3 x 4: the status symbols at one pixel per dot, where letters sit side by side.
constexpr font_strip tiny_strips[] = {
    {"ABCDEFGILMNO",
     {".X. XX. .XX XX. XXX XXX .XX XXX X.. XXX X.X .X.",
      "X.X XXX X.. X.X XX. X.. X.. .X. X.. XXX XXX X.X",
      "XXX X.X X.. X.X X.. XX. X.X .X. X.. X.X XXX X.X",
      "X.X XX. .XX XX. XXX X.. .XX XXX XXX X.X X.X .X."}},
    {"PRSTUXY2dn\x07\x08",
     {"XX. XX. .XX XXX X.X X.X X.X XX. ..X ... .X. .X.",
      "X.X X.X X.. .X. X.X .X. X.X ..X .XX XX. XXX XXX",
      "XX. XX. ..X .X. X.X .X. .X. .X. X.X X.X .XX .X.",
      "X.. X.X XX. .X. XXX X.X .X. XXX .XX X.X X.X X.."}},
    {"\x0e\x0f",
     {"..X ...",
      "X.X .X.",
      "..X ...",
      ".XX ..."}}
};
// Here the kanji "small" takes two cells, \x0e for the left part and \x0f for the right. They join
// only when drawn with no gap: the second rows "X.X" and ".X." make "X.X.X.", the same five dots
// as in the single 5 x 7 picture.
constexpr font font_3x4{3, 4, tiny_strips};
// clang-format on

static_assert(pixel::font_well_formed(font_5x7));
static_assert(pixel::font_well_formed(font_4x7));
static_assert(pixel::font_well_formed(font_3x5));
static_assert(pixel::font_well_formed(font_3x4));

// --- Status symbols -------------------------------------------------------------------------

struct symbol_legend {
    // Used at zoom classes 2 and 3, in the 5 x 7 font. Marks are written as hex escapes, and such
    // an escape swallows any hex digits after it, so a mark followed by a letter from A to F needs
    // the string literal split between them.
    const char* text;
    const char* tiny_text; // at one pixel per dot, where the 3 x 4 font needs its own spelling
    // Width and height of the box in pixels for zoom classes 1, 2 and 3. The box can be larger
    // than its lettering but has to hold it: CONST at class 1 is 5 letters of 3 pixels, exactly
    // its width of 15.
    int w1, h1, w2, h2, w3, h3;
    // Swaps ink and ground over the whole box, so the margin around the letters is inked too.
    bool inverse;
};

// Box sizes per zoom class; M and BATT are white on a black box.
// clang-format off
constexpr symbol_legend symbol_legends[symbol_count] = {
    /*  0 */ {"RUN", "RUN", 9, 4, 18, 9, 27, 14, false},
    /*  1 */ {"PRO", "PRO", 9, 4, 18, 9, 27, 14, false},
    /*  2 */ {"TEXT", "TEXT", 12, 4, 24, 9, 36, 14, false},
    /*  3 */ {"CASL", "CASL", 12, 4, 24, 9, 36, 14, false},
    /*  4 */ {"STAT", "STAT", 12, 4, 24, 9, 36, 14, false},
    /*  5 */ {"2ndF", "2ndF", 12, 4, 24, 9, 36, 14, false},
    /*  6 */ {"M", "M", 6, 4, 12, 9, 18, 15, true},
    /*  7 */ {"CAPS", "CAPS", 12, 4, 24, 9, 36, 14, false},
    /*  8 */ {"\x07\x08", "\x07\x08", 9, 4, 18, 9, 27, 14, false},
    /*  9 */ {"\x0e", "\x0e\x0f", 6, 4, 12, 9, 18, 14, false},
    /* 10 */ {"DE", "DE", 6, 4, 12, 9, 18, 14, false},
    /* 11 */ {"G", "G", 3, 4, 6, 9, 9, 14, false},
    /* 12 */ {"RAD", "RAD", 9, 4, 18, 9, 27, 14, false},
    /* 13 */ {"CONST", "CONST", 15, 4, 30, 9, 45, 14, false},
    /* 14 */ {"PRINT", "PRINT", 15, 4, 30, 9, 45, 14, false},
    /* 15 */ {"BUSY", "BUSY", 12, 4, 24, 9, 36, 14, false},
    /* 16 */ {"BATT", "BATT", 18, 4, 30, 9, 45, 14, true},
    /* 17 */ {"E", "E", 4, 4, 6, 9, 9, 14, false},
};
// clang-format on

constexpr std::array<legend, 3 * symbol_count> symbol_layouts = [] {
    // Three runs of symbol_count entries, one per zoom class, each in symbol order. symbol_glyph
    // computes its index from this arrangement, so the two have to change together.
    std::array<legend, 3 * symbol_count> all{};
    for (int i = 0; i < symbol_count; ++i) {
        const symbol_legend& s = symbol_legends[i];
        const bool kana = i == 8;
        // One pixel per dot: letters abut. Two: the plain font. Three: bold, stretched to 12 rows.
        // Where the box has room (the kana, BATT), a blank column between the letters.
        const bool room = kana || i == 16;
        // With no gap RUN fills its 9 pixels exactly. BATT with gaps takes 4 x 3 + 3 = 15 of its
        // 18. The split kanji (9) must stay out of the room case, or its halves would come apart
        // and need 7 pixels in a box of 6.
        all[i] = {s.tiny_text, s.w1, s.h1, &font_3x4, room ? 1 : 0, 0, false, s.inverse};
        // One blank column between letters: CONST takes 5 x 5 + 4 = 29 of its 30 pixels, so no box
        // at this class has space for a wider gap unless it is enlarged as well.
        all[symbol_count + i] = {s.text, s.w2, s.h2, &font_5x7, 1, 0, false, s.inverse};
        // The gap of 3 leaves space for the bold strokes. Before thickening, CONST takes 5 x 5 + 4
        // x 3 = 37 of its 45 pixels, and the 12 rows sit inside a box of 14, or 15 for M.
        all[2 * symbol_count + i] = {s.text, s.w3, s.h3, &font_5x7, 3, 12, true, s.inverse};
    }
    return all;
}();
// A longer legend or a smaller box that no longer fits stops the build here, before any bytes are
// made from it.
static_assert(pixel::all_fit(symbol_layouts));

// The size is worked out first because an array's length is part of its type: build_pool needs it
// as a template argument before it can fill the array.
constexpr std::size_t symbol_bytes = pixel::pool_bytes(symbol_layouts);
constexpr std::array<uint8_t, symbol_bytes> symbol_pool = pixel::build_pool<symbol_bytes>(symbol_layouts);
// The entries' bits point into symbol_pool, so the pool has to live as long as the table. Both are
// namespace-scope constants and last for the whole run, which is why symbol_glyph can hand out
// references.
constexpr std::array<glyph, 3 * symbol_count> symbol_table = pixel::glyph_table(symbol_layouts, symbol_pool);
static_assert(symbol_table[0].width == 9 && symbol_table[0].rows == 4);
static_assert(symbol_table[symbol_count + 13].width == 30 && symbol_table[symbol_count + 13].rows == 9);
// One sample from each class guards the order of the runs: M at class 3 is entry 2 x 18 + 6 = 42,
// and 15 rows is a height no other symbol has.
static_assert(symbol_table[2 * symbol_count + 6].width == 18 &&
              symbol_table[2 * symbol_count + 6].rows == 15);

// --- On-screen keys -------------------------------------------------------------------------

// The legends are the key catalogue's; every key that has one has a place on the keypad.
constexpr std::size_t on_screen_key_count = [] {
    std::size_t count = 0;
    for (const emulated_key& key : key_catalogue)
        if (has_legend(key)) ++count;
    return count;
}();
// Matches the 24 key codes given colours in face_colour_index and label_colour_index. Giving
// another catalogue key a legend trips this, a reminder that those tables need its code too.
static_assert(on_screen_key_count == 24);

constexpr std::array<legend, 3 * soft_key_slots> key_layouts = [] {
    std::array<legend, 3 * soft_key_slots> all{};
    // Every slot starts as an empty 1 x 1 legend, so codes without an on-screen key still yield a
    // valid glyph with a bitmap behind it.
    for (auto& l : all) l = {"", 1, 1, &font_3x5};
    for (const emulated_key& k : key_catalogue) {
        if (!has_legend(k)) continue;
        // Never thrown at run time: reaching a throw while a constexpr value is computed is a
        // compile error, so a code too large for the table stops the build instead of writing past
        // its run.
        if (k.code >= soft_key_slots) throw "an on-screen key beyond the keypad's codes";
        all[k.code] = {k.legend.small, 8, 6, &font_3x5};
        // Four letters with gaps take 4 x 3 + 3 = 15 of the 16 pixels; five would need 19. Medium
        // spellings are thus limited to four characters.
        all[soft_key_slots + k.code] = {k.legend.medium, 16, 11, &font_3x5, 1, 10};
        // Five letters take 5 x 4 + 4 = 24, the full width of the key, with the 7 rows doubled to
        // 14 of 18.
        all[2 * soft_key_slots + k.code] = {k.legend.large, 24, 18, &font_4x7, 1, 14};
    }
    return all;
}();
static_assert(pixel::all_fit(key_layouts));

constexpr std::size_t key_bytes = pixel::pool_bytes(key_layouts);
constexpr std::array<uint8_t, key_bytes> key_pool = pixel::build_pool<key_bytes>(key_layouts);
constexpr std::array<glyph, 3 * soft_key_slots> key_table = pixel::glyph_table(key_layouts, key_pool);
static_assert(key_table[key_basic].width == 8 && key_table[key_basic].rows == 6);
static_assert(key_table[soft_key_slots + key_basic].width == 16 &&
              key_table[soft_key_slots + key_basic].rows == 11);
static_assert(key_table[2 * soft_key_slots + key_basic].width == 24 &&
              key_table[2 * soft_key_slots + key_basic].rows == 18);
static_assert(key_table[key_q].width == 1 && key_table[key_q].rows == 1); // no on-screen key

// --- Pop-up text ----------------------------------------------------------------------------

constexpr std::array<std::array<char, 2>, 128> single_chars = [] {
    std::array<std::array<char, 2>, 128> all{};
    // A legend keeps a pointer to its text, so each character needs a terminated string that
    // outlives the table's construction. Entry 0 stays the empty string.
    for (int c = 1; c < 128; ++c) all[c] = {static_cast<char>(c), '\0'};
    return all;
}();

constexpr std::array<legend, 128> text_layouts = [] {
    std::array<legend, 128> all{};
    for (int c = 0; c < 128; ++c) {
        const bool drawn = c > 0 && pixel::find_glyph(font_5x7, static_cast<char>(c)).strip != nullptr;
        // A character the font lacks keeps the full 5 x 7 box with nothing in it, so text
        // containing one still lines up.
        all[c] = {drawn ? single_chars[c].data() : "", 5, 7, &font_5x7};
    }
    return all;
}();

constexpr std::size_t text_bytes = pixel::pool_bytes(text_layouts);
constexpr std::array<uint8_t, text_bytes> text_pool = pixel::build_pool<text_bytes>(text_layouts);
constexpr std::array<glyph, 128> text_table = pixel::glyph_table(text_layouts, text_pool);
// A row 5 pixels wide takes one byte, so each character has 7 bytes of its own, blanks included:
// 896 in all.
static_assert(text_bytes == 128 * 7);

constexpr int class_index(int zoom_class) { return zoom_class <= 1 ? 0 : zoom_class == 2 ? 1 : 2; }

} // namespace

const glyph& symbol_glyph(int zoom_class, int symbol) {
    // Static, because the function returns a reference to blank, and blank points at this byte;
    // locals would be gone by the time the caller reads them.
    static constexpr uint8_t nothing = 0;
    static constexpr glyph blank{1, 1, &nothing};
    if (symbol < 0 || symbol >= symbol_count) return blank;
    return symbol_table[class_index(zoom_class) * symbol_count + symbol];
}

const glyph& soft_key_glyph(int zoom_class, int code) {
    // An out-of-range code shares slot 0, which is blank as long as no catalogue key with a legend
    // has code 0.
    if (code < 0 || code >= soft_key_slots) code = 0;
    return key_table[class_index(zoom_class) * soft_key_slots + code];
}

const glyph& text_glyph(char c) {
    // Plain char may be signed, and a byte such as 0xE9 would then index before the table. As
    // unsigned it is 233, beyond 127, and gets entry 0, the blank. A UTF-8 character of two bytes
    // therefore shows as two blanks.
    const auto code = static_cast<unsigned char>(c);
    return text_table[code < 128 ? code : 0];
}

} // namespace vexo
