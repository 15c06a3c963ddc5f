// The pixel fonts and every legend the front-end draws, as pictures, turned into bytes at
// compile time.
#include <array>

#include "base/model.h"
#include "frontends/sdl/glyphs.h"
#include "frontends/sdl/pixel_font.h"
#include "base/keys.h"

namespace vexo {
namespace {

using pixel::font;
using pixel::font_strip;
using pixel::legend;

// Characters below 0x20 stand for marks ASCII lacks:
//   \x01 pi   \x02 square root   \x03 superscript 2   \x04 superscript x
//   \x07 \x08 the katakana KA and NA   \x0c superscript -1   \x0d three bars (the menu)
//   \x0e \x0f the kanji "small"

// 5 x 7: the status symbols at three pixels per dot, the kana ones at two, and the pop-up's text.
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
constexpr font font_5x7{5, 7, text_strips};

// 4 x 7: on-screen key legends at three pixels per dot, and the status symbols at two.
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
    {"\x04RUY",
     {"X.X. XXX. X..X X..X",
      ".X.. X..X X..X X..X",
      "X.X. X..X X..X .XX.",
      ".... XXX. X..X ..X.",
      ".... X.X. X..X ..X.",
      ".... X..X X..X ..X.",
      ".... X..X .XX. ..X."}}
};
constexpr font font_4x7{4, 7, narrow_strips};

// 3 x 5: on-screen key legends at one and two pixels per dot, and the five-letter ones at three.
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
    {"1/()-\x02\x03\x04\x0c<>\x0d",
     {".X. ..X .X. .X. ... ..X XX. X.X ..X ..X X.. XXX",
      "XX. ..X X.. ..X ... ..X .X. .X. X.X .X. .X. ...",
      ".X. .X. X.. ..X XXX ..X XXX X.X ..X X.. ..X XXX",
      ".X. X.. X.. ..X ... X.X ... ... ... .X. .X. ...",
      "XXX X.. .X. .X. ... .X. ... ... ... ..X X.. XXX"}}
};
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
constexpr font font_3x4{3, 4, tiny_strips};
// clang-format on

static_assert(pixel::font_well_formed(font_5x7));
static_assert(pixel::font_well_formed(font_4x7));
static_assert(pixel::font_well_formed(font_3x5));
static_assert(pixel::font_well_formed(font_3x4));

// --- Status symbols -------------------------------------------------------------------------

// Each symbol's box is its rectangle at one, two and three pixels per dot. Where two boxes meet,
// the texts keep a blank column or more between them, except DE, G and RAD, which the machine
// lights together as DEG and GRAD and so are set as one word. At one pixel per dot the 3 x 4
// letters fill most boxes, so a text that meets a neighbour there has a shorter spelling, per
// model, since the models place their symbols differently.
struct symbol_legend {
    const char* text;
    const char* tiny_e200; // at one pixel per dot on the PC-E200 and PC-G815
    const char* tiny_g850; // and on the PC-G850
    int w1, h1, w2, h2, w3, h3;
    bool inverse;
    int align; // DE to the right, RAD to the left: the DEG and GRAD words
};

// M and BATT are light on a dark box.
// clang-format off
constexpr symbol_legend symbol_legends[symbol_count] = {
    //             text     E200/G815  G850
    /*  0 */ {"RUN",    "RUN",   "RUN",   9, 4, 18, 9, 27, 14, false,  0},
    /*  1 */ {"PRO",    "PRO",   "PR",    9, 4, 18, 9, 27, 14, false,  0},
    /*  2 */ {"TEXT",   "TEXT",  "TEXT", 12, 4, 24, 9, 36, 14, false,  0},
    /*  3 */ {"CASL",   "CASL",  "CASL", 12, 4, 24, 9, 36, 14, false,  0},
    /*  4 */ {"STAT",   "STAT",  "STAT", 12, 4, 24, 9, 36, 14, false,  0},
    /*  5 */ {"2ndF",   "2nd",   "2nd",  12, 4, 24, 9, 36, 14, false,  0},
    /*  6 */ {"M",      "M",     "M",     6, 4, 12, 9, 18, 15, true,   0},
    /*  7 */ {"CAPS",   "CAPS",  "CAPS", 12, 4, 24, 9, 36, 14, false,  0},
    /*  8 */ {"\x07\x08", "\x07\x08", "\x07\x08", 9, 4, 18, 9, 27, 14, false, 0},
    /*  9 */ {"\x0e",   "\x0e\x0f", "\x0e\x0f", 6, 4, 12, 9, 18, 14, false, 0},
    /* 10 */ {"DE",     "DE",    "DE",    6, 4, 12, 9, 18, 14, false,  1},
    /* 11 */ {"G",      "G",     "G",     3, 4,  6, 9,  9, 14, false,  0},
    /* 12 */ {"RAD",    "RAD",   "RAD",   9, 4, 18, 9, 27, 14, false, -1},
    /* 13 */ {"CONST",  "CNST",  "CONST",15, 4, 30, 9, 45, 14, false,  0},
    /* 14 */ {"PRINT",  "PRNT",  "PRINT",15, 4, 30, 9, 45, 14, false,  0},
    /* 15 */ {"BUSY",   "BUSY",  "BUSY", 12, 4, 24, 9, 36, 14, false,  0},
    /* 16 */ {"BATT",   "BATT",  "BATT", 15, 4, 30, 9, 45, 14, true,   0},
    /* 17 */ {"E",      "E",     "",      3, 4,  6, 9,  9, 14, false,  0},
};
// clang-format on

constexpr bool is_kana(int symbol) { return symbol == 8 || symbol == 9; }

// Four sets: one pixel per dot for the PC-E200 and PC-G815, the same for the PC-G850, then two
// and three pixels per dot, which all models share.
constexpr int symbol_sets = 4;

constexpr int symbol_set(int model, int zoom_class) {
    if (zoom_class <= 1) return model == model_g850 ? 1 : 0;
    return zoom_class == 2 ? 2 : 3;
}

constexpr std::array<legend, symbol_sets * symbol_count> symbol_layouts = [] {
    std::array<legend, symbol_sets * symbol_count> all{};
    for (int i = 0; i < symbol_count; ++i) {
        const symbol_legend& s = symbol_legends[i];
        // One pixel per dot: letters abut, with a blank column where the box has room for it;
        // the dark box of BATT keeps clear of the E beside it.
        for (int model : {model_e200, model_g850}) {
            legend tiny{model == model_g850 ? s.tiny_g850 : s.tiny_e200, s.w1, s.h1, &font_3x4, 0};
            tiny.inverse = s.inverse;
            tiny.align = s.align;
            if (s.inverse && i == 16) tiny.inset = 1;
            if (pixel::legend_text_width({tiny.text, 0, 0, &font_3x4, 1}) <= s.w1 - 2 && i != 10 && i != 12)
                tiny.gap = 1;
            all[symbol_set(model, 1) * symbol_count + i] = tiny;
        }
        // Two: the narrow font, which leaves two blank columns or more at each side.
        legend two{s.text, s.w2, s.h2, is_kana(i) ? &font_5x7 : &font_4x7, 1};
        two.inverse = s.inverse;
        two.align = s.align;
        all[2 * symbol_count + i] = two;
        // Three: bold, stretched to 12 rows, letters one column apart, so that the room in the
        // box goes between the words.
        legend three{s.text, s.w3, s.h3, &font_5x7, 1, 12, true, s.inverse};
        three.align = s.align;
        all[3 * symbol_count + i] = three;
    }
    return all;
}();
static_assert(pixel::all_fit(symbol_layouts));

constexpr std::size_t symbol_bytes = pixel::pool_bytes(symbol_layouts);
constexpr std::array<uint8_t, symbol_bytes> symbol_pool = pixel::build_pool<symbol_bytes>(symbol_layouts);
constexpr std::array<glyph, symbol_sets * symbol_count> symbol_table =
    pixel::glyph_table(symbol_layouts, symbol_pool);
static_assert(symbol_table[0].width == 9 && symbol_table[0].rows == 4);
static_assert(symbol_table[2 * symbol_count + 13].width == 30 && symbol_table[2 * symbol_count + 13].rows == 9);
static_assert(symbol_table[3 * symbol_count + 6].width == 18 && symbol_table[3 * symbol_count + 6].rows == 15);

// --- On-screen keys -------------------------------------------------------------------------

// The legends are the key catalogue's; every key that has one has a place on the keypad.
constexpr std::size_t on_screen_key_count = [] {
    std::size_t count = 0;
    for (const emulated_key& key : key_catalogue)
        if (has_legend(key)) ++count;
    return count;
}();
static_assert(on_screen_key_count == 25);

// Each legend keeps clear of its button's edges: one column at two pixels per dot, two at
// three, where a five-letter legend takes the 3 x 5 font at twice its height to fit.
constexpr legend large_key_legend(const char* text) {
    legend l = pixel::text_length(text) <= 4 ? legend{text, 24, 18, &font_4x7, 1, 14}
                                             : legend{text, 24, 18, &font_3x5, 1, 10};
    l.inset = 2;
    return l;
}

constexpr std::array<legend, 3 * soft_key_slots> key_layouts = [] {
    std::array<legend, 3 * soft_key_slots> all{};
    for (auto& l : all) l = {"", 1, 1, &font_3x5};
    for (const emulated_key& k : key_catalogue) {
        if (!has_legend(k)) continue;
        const int slot = soft_key_slot(k.code);
        if (slot < 1 || slot >= soft_key_slots) throw "an on-screen key without a slot on the keypad";
        all[slot] = {k.legend.small, 8, 6, &font_3x5};
        legend medium{k.legend.medium, 16, 12, &font_3x5, 1, 10};
        medium.inset = 1;
        all[soft_key_slots + slot] = medium;
        all[2 * soft_key_slots + slot] = large_key_legend(k.legend.large);
    }
    return all;
}();
static_assert(pixel::all_fit(key_layouts));

constexpr std::size_t key_bytes = pixel::pool_bytes(key_layouts);
constexpr std::array<uint8_t, key_bytes> key_pool = pixel::build_pool<key_bytes>(key_layouts);
constexpr std::array<glyph, 3 * soft_key_slots> key_table = pixel::glyph_table(key_layouts, key_pool);
static_assert(key_table[key_basic].width == 8 && key_table[key_basic].rows == 6);
static_assert(key_table[soft_key_slots + key_basic].width == 16 &&
              key_table[soft_key_slots + key_basic].rows == 12);
static_assert(key_table[2 * soft_key_slots + key_basic].width == 24 &&
              key_table[2 * soft_key_slots + key_basic].rows == 18);
static_assert(key_table[key_q].width == 1 && key_table[key_q].rows == 1); // no on-screen key

// --- Pop-up text ----------------------------------------------------------------------------

constexpr std::array<std::array<char, 2>, 128> single_chars = [] {
    std::array<std::array<char, 2>, 128> all{};
    for (int c = 1; c < 128; ++c) all[c] = {static_cast<char>(c), '\0'};
    return all;
}();

constexpr std::array<legend, 128> text_layouts = [] {
    std::array<legend, 128> all{};
    for (int c = 0; c < 128; ++c) {
        const bool drawn = c > 0 && pixel::find_glyph(font_5x7, static_cast<char>(c)).strip != nullptr;
        all[c] = {drawn ? single_chars[c].data() : "", 5, 7, &font_5x7};
    }
    return all;
}();

constexpr std::size_t text_bytes = pixel::pool_bytes(text_layouts);
constexpr std::array<uint8_t, text_bytes> text_pool = pixel::build_pool<text_bytes>(text_layouts);
constexpr std::array<glyph, 128> text_table = pixel::glyph_table(text_layouts, text_pool);
static_assert(text_bytes == 128 * 7);

constexpr int class_index(int zoom_class) { return zoom_class <= 1 ? 0 : zoom_class == 2 ? 1 : 2; }

} // namespace

const glyph& symbol_glyph(int zoom_class, int symbol, int model) {
    static constexpr uint8_t nothing = 0;
    static constexpr glyph blank{1, 1, &nothing};
    if (symbol < 0 || symbol >= symbol_count) return blank;
    return symbol_table[symbol_set(model, class_index(zoom_class) + 1) * symbol_count + symbol];
}

const glyph& soft_key_glyph(int zoom_class, int slot) {
    if (slot < 0 || slot >= soft_key_slots) slot = 0;
    return key_table[class_index(zoom_class) * soft_key_slots + slot];
}

const glyph& text_glyph(char c) {
    const auto code = static_cast<unsigned char>(c);
    return text_table[code < 128 ? code : 0];
}

} // namespace vexo
