// The browser's key codes as SDL 1.2 key symbols.
#include "frontends/sdl/key_symbols.h"

namespace vexo {

namespace {

constexpr int scan = 1024; // the browser's SDL: a key without a character is its scan code + 1024

struct symbol_pair {
    int web;
    int sdl12;
};

// clang-format off
constexpr symbol_pair symbol_pairs[] = {
    // cursor and editing keys
    {scan + 82, 273}, {scan + 81, 274}, {scan + 79, 275}, {scan + 80, 276},  // up down right left
    {scan + 73, 277}, {scan + 74, 278}, {scan + 77, 279},                    // insert home end
    {scan + 75, 280}, {scan + 78, 281},                                      // page up, page down
    // the keypad: 0 to 9, then . / * - +
    {scan + 98, 256}, {scan + 89, 257}, {scan + 90, 258}, {scan + 91, 259}, {scan + 92, 260},
    {scan + 93, 261}, {scan + 94, 262}, {scan + 95, 263}, {scan + 96, 264}, {scan + 97, 265},
    {scan + 99, 266}, {scan + 84, 267}, {scan + 85, 268}, {scan + 86, 269}, {scan + 87, 270},
    // F1 to F15
    {scan + 58, 282}, {scan + 59, 283}, {scan + 60, 284}, {scan + 61, 285}, {scan + 62, 286},
    {scan + 63, 287}, {scan + 64, 288}, {scan + 65, 289}, {scan + 66, 290}, {scan + 67, 291},
    {scan + 68, 292}, {scan + 69, 293}, {scan + 104, 294}, {scan + 105, 295}, {scan + 106, 296},
    // lock keys: num, caps; scroll lock arrives as the browser's own code
    {scan + 83, 300}, {scan + 57, 301}, {145, 302},
    // modifiers: right and left shift, control, alt, super
    {scan + 229, 303}, {scan + 225, 304}, {scan + 228, 305}, {scan + 224, 306},
    {scan + 230, 307}, {scan + 226, 308}, {scan + 227, 311}, {scan + 231, 312},
    // the application key is SDL 1.2's menu key
    {scan + 101, 319},
    // Chromium's codes for ; = - that the browser's SDL passes on unchanged
    {186, ';'}, {187, '='}, {189, '-'},
};
// clang-format on

} // namespace

int web_host_symbol(int web_symbol) {
    for (const symbol_pair& pair : symbol_pairs)
        if (pair.web == web_symbol) return pair.sdl12;
    // Characters (letters already lower case), and the few keys whose numbers both share:
    // backspace, tab, clear, return, pause, escape, delete, print.
    return web_symbol > 0 && web_symbol < scan ? web_symbol : 0;
}

bool web_host_symbol_reachable(int sdl12) {
    for (const symbol_pair& pair : symbol_pairs)
        if (pair.sdl12 == sdl12) return true;
    // The characters, and print, which the browser's SDL numbers as SDL 1.2 does; no browser
    // reports help, break, power and the others above 255 that the table does not name.
    constexpr int print = 316;
    return (sdl12 > 0 && sdl12 < 128) || sdl12 == print;
}

} // namespace vexo
