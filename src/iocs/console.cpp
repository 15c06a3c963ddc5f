// The text console writes glyphs straight into lcd_vram, one cell of cell_width column bytes per
// character, and scrolls the way the machine's own ROM does: it empties the top text row and then
// moves the controller's display start by one 8-dot row through the LCD command port. The
// PC-E200 and PC-G815 controllers answer by moving the picture in lcd_vram; the PC-G850's only
// shows it from another row, so there the console itself finds text rows through the top page.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "iocs/iocs_machine.h"
#include "base/model.h"
#include "hw/ports.h"
#include "iocs/console.h"
#include "iocs/vram.h"

namespace vexo {

namespace {

constexpr int format_limit = 255; // characters of one formatted text

// The formatted text, cut at format_limit characters.
int format_text(char (&text)[format_limit + 1], const char* format, va_list args) {
    std::vsnprintf(text, sizeof text, format, args);
    return static_cast<int>(std::strlen(text));
}

const machine_model& model_of(const iocs_machine& m) { return *m.config.model; }

int row_start(const iocs_machine& m, uint8_t row) { return console_vram_row(m, row) * model_of(m).vram_stride; }

bool newline_within(int rows, uint8_t* col, uint8_t* row) {
    *col = 0;
    if (*row < rows - 1) {
        ++*row;
        return false;
    }
    *row = static_cast<uint8_t>(rows - 1);
    return true;
}

bool advance_within(int columns, int rows, uint8_t* col, uint8_t* row) {
    if (*col < columns - 1) {
        ++*col;
        return false;
    }
    return newline_within(rows, col, row);
}

void back_within(int columns, uint8_t* col, uint8_t* row) {
    if (*col > 0) {
        --*col;
    } else if (*row > 0) {
        *col = static_cast<uint8_t>(columns - 1);
        --*row;
    }
}

} // namespace

uint8_t& console_top_page(iocs_machine& m) { return m.memory[console_top_page_address]; }

int console_vram_row(const iocs_machine& m, uint8_t row) {
    const int top = lcd_scrolls_by_line(model_of(m)) ? m.memory[console_top_page_address] : 0;
    return (row + top) % model_of(m).vram_rows;
}

void console_put_glyph(iocs_machine& m, uint8_t col, uint8_t row, uint8_t code) {
    const machine_model& model = model_of(m);
    if (col >= model.text_columns) return;
    const int at = row_start(m, row) + col * model.cell_width;
    const int width = model.cell_width < 7 ? model.cell_width : 7;
    for (int k = 0; k < width; ++k)
        vram_store(m, at + k, console_font[static_cast<std::size_t>(code * 7 + k)]);
}

void console_clear_row(iocs_machine& m, uint8_t row) {
    vram_fill(m, row_start(m, row), model_of(m).vram_stride - 1, 0);
}

void console_clear(iocs_machine& m) {
    // One call per possible row index: taken modulo vram_rows this reaches every row.
    for (int i = 0; i < model_of(m).iocs_columns; ++i) console_clear_row(m, static_cast<uint8_t>(i));
}

bool console_newline(const iocs_machine& m, uint8_t* col, uint8_t* row) {
    return newline_within(model_of(m).text_rows, col, row);
}

bool console_advance(const iocs_machine& m, uint8_t* col, uint8_t* row) {
    return advance_within(model_of(m).text_columns, model_of(m).text_rows, col, row);
}

void console_back(const iocs_machine& m, uint8_t* col, uint8_t* row) {
    back_within(model_of(m).text_columns, col, row);
}


bool console_put_next(iocs_machine& m, uint8_t* col, uint8_t* row, uint8_t code) {
    const bool scrolled = console_advance(m, col, row);
    if (scrolled) console_scroll_up(m);
    console_put_glyph(m, *col, *row, code);
    return scrolled;
}

void console_scroll_up(iocs_machine& m) {
    // The status symbols must stay put on the screen while the rows move up: turn their bytes the
    // other way first.
    const int stride = model_of(m).vram_stride;
    const int status = lcd_width_of(model_of(m));
    const uint8_t last = vram_load(m.lcd, 7 * stride + status);
    for (int p = 7; p > 0; --p)
        vram_store(m, p * stride + status, vram_load(m.lcd, (p - 1) * stride + status));
    vram_store(m, status, last);

    console_clear_row(m, 0);
    uint8_t& top = console_top_page(m);
    if (!lcd_scrolls_by_line(model_of(m))) {
        top = static_cast<uint8_t>((top + 1) % 8);
        port_out(m, model_of(m).lcd_page_port, static_cast<uint8_t>(0xC0 + 8 * top));
        return;
    }
    // The two rows below the visible six come into view one after the other.
    console_clear_row(m, 6);
    console_clear_row(m, 7);
    top = static_cast<uint8_t>((top + 1) % model_of(m).vram_rows);
    port_out(m, 0x40, static_cast<uint8_t>(0x40 + (8 * top) % (8 * model_of(m).vram_rows)));
}

void console_locate(iocs_machine& m, uint8_t col, uint8_t row) {
    m.console.console_col = col;
    m.console.console_row = row;
}

void console_printf(iocs_machine& m, const char* format, ...) {
    char text[format_limit + 1];
    va_list args;
    va_start(args, format);
    const int length = format_text(text, format, args);
    va_end(args);

    uint8_t& col = m.console.console_col;
    uint8_t& row = m.console.console_row;
    for (int i = 0; i < length; ++i) {
        const auto ch = static_cast<uint8_t>(text[i]);
        if (ch == '\n') {
            if (console_newline(m, &col, &row)) console_scroll_up(m);
        } else if (ch == '\r') {
            col = 0;
        } else {
            console_put_glyph(m, col, row, ch);
            // A text that ends in the bottom-right cell leaves the screen where it is, so that a
            // full-screen layout can be drawn without it moving.
            if (console_advance(m, &col, &row) && i + 1 < length) console_scroll_up(m);
        }
    }
}

void console_print_at(iocs_machine& m, uint8_t col, uint8_t row, const char* format, ...) {
    char text[format_limit + 1];
    va_list args;
    va_start(args, format);
    const int length = format_text(text, format, args);
    va_end(args);

    for (int i = 0; i < length && col + i < model_of(m).text_columns; ++i)
        console_put_glyph(m, static_cast<uint8_t>(col + i), row, static_cast<uint8_t>(text[i]));
}

} // namespace vexo
