#pragma once
// Compile-time pixel fonts and legends. A font is drawn in the source as strips of glyphs side
// by side ('X' lit, '.' dark, one blank column between glyphs); a legend is a short text set
// in one of them, placed in a box, optionally emboldened, stretched to a height or inverted.
// Everything here runs in constant evaluation, so the bitmaps are bytes in the program image.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "frontends/sdl/glyphs.h"

namespace vexo::pixel {

struct font_strip {
    const char* chars;               // the glyphs of the strip, left to right
    std::array<const char*, 8> rows; // the first `height` are used
};

struct font {
    int width;
    int height;
    std::span<const font_strip> strips;
};

constexpr int text_length(const char* text) {
    int n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

// Where a character's glyph sits: its strip and its index in the strip, or none.
struct glyph_place {
    const font_strip* strip = nullptr;
    int index = 0;
};

constexpr glyph_place find_glyph(const font& f, char c) {
    for (const font_strip& strip : f.strips)
        for (int i = 0; strip.chars[i] != '\0'; ++i)
            if (strip.chars[i] == c) return {&strip, i};
    return {};
}

constexpr bool glyph_pixel(const font& f, const glyph_place& place, int x, int y) {
    if (place.strip == nullptr || x < 0 || y < 0 || x >= f.width || y >= f.height) return false;
    return place.strip->rows[y][place.index * (f.width + 1) + x] == 'X';
}

// Every row as long as its strip's glyphs, only 'X' and '.' inside glyphs, blanks between,
// and no character drawn twice.
constexpr bool font_well_formed(const font& f) {
    if (f.height < 1 || f.height > 8) return false;
    for (const font_strip& strip : f.strips) {
        const int count = text_length(strip.chars);
        for (int y = 0; y < f.height; ++y) {
            const char* row = strip.rows[y];
            if (row == nullptr || text_length(row) != count * (f.width + 1) - 1) return false;
            for (int x = 0; row[x] != '\0'; ++x) {
                const bool separator = (x + 1) % (f.width + 1) == 0;
                if (separator ? row[x] != ' ' : (row[x] != 'X' && row[x] != '.')) return false;
            }
        }
        for (int i = 0; i < count; ++i)
            if (find_glyph(f, strip.chars[i]).strip != &strip || find_glyph(f, strip.chars[i]).index != i)
                return false;
    }
    return true;
}

struct legend {
    const char* text;
    int width, height; // the box, in pixels
    const font* face = nullptr;
    int gap = 1;       // blank columns between characters
    int text_rows = 0; // height the font is stretched to (nearest row); 0 keeps the font's
    bool bold = false; // every lit pixel also lights its right neighbour
    bool inverse = false;
    int align = 0; // the text to the left of the box (-1), centred (0) or to the right (1)
    int inset = 0; // columns at each side that stay dark, inverse or not
};

constexpr int legend_text_rows(const legend& l) { return l.text_rows > 0 ? l.text_rows : l.face->height; }
constexpr int legend_advance(const legend& l) { return l.face->width + (l.bold ? 1 : 0) + l.gap; }
constexpr int legend_text_width(const legend& l) {
    const int n = text_length(l.text);
    return n == 0 ? 0 : n * legend_advance(l) - l.gap;
}
constexpr int legend_bytes(const legend& l) { return l.height * ((l.width + 7) / 8); }
constexpr int legend_inner_width(const legend& l) { return l.width - 2 * l.inset; }
// The first column of the text.
constexpr int legend_text_x(const legend& l) {
    const int room = legend_inner_width(l) - legend_text_width(l);
    return l.inset + (l.align < 0 ? 0 : l.align > 0 ? room : room / 2);
}

// The text fits its box and every character has a glyph.
constexpr bool legend_fits(const legend& l) {
    if (text_length(l.text) == 0) return true;
    if (l.face == nullptr || legend_text_width(l) > legend_inner_width(l) || legend_text_rows(l) > l.height)
        return false;
    for (int i = 0; l.text[i] != '\0'; ++i)
        if (find_glyph(*l.face, l.text[i]).strip == nullptr) return false;
    return true;
}

constexpr bool legend_pixel(const legend& l, int x, int y) {
    bool lit = false;
    const int n = text_length(l.text);
    if (n > 0) {
        const int rows = legend_text_rows(l);
        const int x0 = legend_text_x(l);
        const int y0 = (l.height - rows) / 2;
        const int cell = l.face->width + (l.bold ? 1 : 0);
        const int lx = x - x0, ly = y - y0;
        if (lx >= 0 && ly >= 0 && ly < rows && lx / legend_advance(l) < n && lx % legend_advance(l) < cell) {
            const glyph_place place = find_glyph(*l.face, l.text[lx / legend_advance(l)]);
            const int gx = lx % legend_advance(l);
            const int gy = ly * l.face->height / rows;
            lit = glyph_pixel(*l.face, place, gx, gy) || (l.bold && glyph_pixel(*l.face, place, gx - 1, gy));
        }
    }
    const bool inside = x >= l.inset && x < l.width - l.inset;
    return l.inverse ? inside && !lit : lit;
}

template <std::size_t N> constexpr std::size_t pool_bytes(const std::array<legend, N>& legends) {
    std::size_t total = 0;
    for (const legend& l : legends) total += static_cast<std::size_t>(legend_bytes(l));
    return total;
}

template <std::size_t Bytes, std::size_t N>
constexpr std::array<uint8_t, Bytes> build_pool(const std::array<legend, N>& legends) {
    std::array<uint8_t, Bytes> pool{};
    std::size_t at = 0;
    for (const legend& l : legends) {
        const int row_bytes = (l.width + 7) / 8;
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x)
                if (legend_pixel(l, x, y))
                    pool[at + y * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        at += static_cast<std::size_t>(legend_bytes(l));
    }
    return pool;
}

template <std::size_t N, std::size_t Bytes>
constexpr std::array<glyph, N> glyph_table(const std::array<legend, N>& legends,
                                           const std::array<uint8_t, Bytes>& pool) {
    std::array<glyph, N> table{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < N; ++i) {
        table[i] = {legends[i].width, legends[i].height, pool.data() + at};
        at += static_cast<std::size_t>(legend_bytes(legends[i]));
    }
    return table;
}

template <std::size_t N> constexpr bool all_fit(const std::array<legend, N>& legends) {
    for (const legend& l : legends)
        if (!legend_fits(l)) return false;
    return true;
}

} // namespace vexo::pixel
