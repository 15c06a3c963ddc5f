// The LCD controllers of the three models, all drawing into one picture memory, lcd_vram,
// laid out as the screen is seen: eight rows of vram_stride bytes, each byte eight dots
// stacked downwards (bit 0 on top), and after the lcd_width dot columns of a row its status
// byte, whose bits light the symbols round the dot matrix.
#include "hw/lcd.h"

#include <algorithm>
#include <cstring>

#include "base/model.h"

namespace vexo {

namespace {

// A byte of the picture changes at `now`: the dots that go on or off note the moment.
void note_change(lcd_lit_time& t, int index, uint8_t value, int32_t now) {
    if (!t.recording) return;
    const auto i = static_cast<std::size_t>(index);
    const unsigned before = t.seen[i];
    if (before == value) return;
    t.seen[i] = value;
    if ((t.flags[i] & lcd_lit_time::changed_flag) == 0) {
        t.flags[i] |= lcd_lit_time::changed_flag;
        t.changed[static_cast<std::size_t>(t.changed_count++)] = static_cast<uint16_t>(index);
    }
    // All eight sums at once, without a branch: +now for a dot going off, -now for one going on.
    // The sums wrap rather than overflow; read back as signed they are right whenever the
    // frame's moments came in order.
    const unsigned on = value & ~before, off = before & ~value;
    const auto moment = static_cast<uint32_t>(now);
    uint32_t* lit = &t.lit[i * 8];
    for (int bit = 0; bit < 8; ++bit) lit[bit] += (off >> bit & 1) * moment - (on >> bit & 1) * moment;
}

void vram_store(lcd_state& lcd, int index, uint8_t value, int32_t now) {
    if (index < 0 || index >= lcd_vram_size) return;
    lcd.lcd_vram[static_cast<std::size_t>(index)] = value;
    note_change(lcd.lit, index, value, now);
}

// The native services light the status symbols outside the controllers' writes, at no moment
// the record knows: the frame's end takes the byte as it stands.
void vram_store_untimed(lcd_state& lcd, int index, uint8_t value) {
    if (index >= 0 && index < lcd_vram_size) lcd.lcd_vram[static_cast<std::size_t>(index)] = value;
}

uint8_t vram_load(const lcd_state& lcd, int index) {
    if (index >= 0 && index < lcd_vram_size) return lcd.lcd_vram[static_cast<std::size_t>(index)];
    return 0;
}

} // namespace

void lcd_store(lcd_state& lcd, int index, uint8_t value, int32_t now) { vram_store(lcd, index, value, now); }

void lcd_fill(lcd_state& lcd, int index, int count, uint8_t value, int32_t now) {
    const auto end = std::min<int64_t>(int64_t{index} + std::max(count, 0), lcd_vram_size);
    for (int64_t i = std::max(index, 0); i < end; ++i) vram_store(lcd, static_cast<int>(i), value, now);
}

void lcd_move(lcd_state& lcd, int to, int from, int count, int32_t now) {
    if (to < 0 || from < 0 || count <= 0) return;
    count = std::min({count, lcd_vram_size - to, lcd_vram_size - from});
    if (count <= 0) return;
    // Through a copy, so that an overlapping move reads every byte before it is replaced.
    std::array<uint8_t, lcd_vram_size> moved;
    std::memcpy(moved.data(), lcd.lcd_vram.data() + from, static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) vram_store(lcd, to + k, moved[static_cast<std::size_t>(k)], now);
}

namespace {

int last_column(const machine_model& model) { return model.lcd_status_column; }

// The status bit that the screen shows as bit `bit` of a symbol row: the start line moves the
// status bytes as it moves the dots, so the bit may come from the next row's byte.
struct status_bit {
    int index;
    uint8_t mask;
};
status_bit shown_status_bit(const lcd_state& lcd, const machine_model& model, int row, int bit) {
    const int line = row * 8 + bit + lcd.lcd_start_line % 64;
    return {line / 8 % 8 * model.vram_stride + lcd_width_of(model), static_cast<uint8_t>(1 << line % 8)};
}

} // namespace

void lcd_light_symbol(lcd_state& lcd, const machine_model& model, int symbol, bool lit) {
    if (symbol < 0 || symbol >= symbol_count) return;
    const uint8_t mask = model.symbol_mask[static_cast<std::size_t>(symbol)];
    for (int bit = 0; bit < 8; ++bit) {
        if ((mask >> bit & 1) == 0) continue;
        const status_bit at =
            shown_status_bit(lcd, model, model.symbol_row[static_cast<std::size_t>(symbol)], bit);
        const uint8_t byte = vram_load(lcd, at.index);
        vram_store_untimed(lcd, at.index, static_cast<uint8_t>(lit ? byte | at.mask : byte & ~at.mask));
    }
}

// The PC-E200 controller and the PC-G815 pair address 8 pages of columns (61 on the PC-E200;
// 73 on the PC-G815, 60 in the second controller and 13 in the first). The screen shows four
// of the pages as rows 0-3 from the left edge; the other four pages come back as the right
// half of the same rows, drawn from the right edge inwards, so column c of such a page lands
// at x = lcd_width - 1 - c. The last column of every page is wired to the status symbols.
// The display start page rotates which page appears as row 0.
int fold_index(const machine_model& model, int column, int page, int start) {
    const int stride = model.vram_stride;
    const int width = lcd_width_of(model);
    const int row = ((page - start) % 8 + 8) % 8;
    if (column == last_column(model)) return row * stride + width;
    if (row < 4) return row * stride + column;
    return (row - 4) * stride + (width - 1 - column);
}

namespace {

// A new start page moves the picture so that every controller address keeps its byte.
// On the screen the picture moves at that moment, so every byte that changes is a write.
void start_page_change(lcd_state& lcd, const machine_model& model, int new_start, int32_t now) {
    const auto before = lcd.lcd_vram;
    const int old_start = lcd.lcd_start_page;
    const int columns = last_column(model);
    for (int page = 0; page < 8; ++page) {
        for (int column = 0; column <= columns; ++column) {
            const int from = fold_index(model, column, page, old_start);
            if (from >= 0 && from < lcd_vram_size)
                vram_store(lcd, fold_index(model, column, page, new_start),
                           before[static_cast<std::size_t>(from)], now);
        }
    }
    lcd.lcd_start_page = static_cast<uint8_t>(new_start);
}

void fold_command(lcd_state& lcd, const machine_model& model, uint8_t value, uint8_t& column, uint8_t& page,
                  int32_t now) {
    if (value < 0x40) return;
    if (value < 0x80)
        column = value & 0x3F;
    else if (value < 0xC0)
        page = value & 7;
    else
        start_page_change(lcd, model, (value / 8) & 7, now);
}

} // namespace

void e200_command(lcd_state& lcd, const machine_model& model, uint8_t value, int32_t now) {
    fold_command(lcd, model, value, lcd.lcd_column, lcd.lcd_page, now);
}

void e200_write(lcd_state& lcd, const machine_model& model, uint8_t value, int32_t now) {
    if (lcd.lcd_column >= 61 || lcd.lcd_page >= 8) return;
    vram_store(lcd, fold_index(model, lcd.lcd_column, lcd.lcd_page, lcd.lcd_start_page), value, now);
    ++lcd.lcd_column;
}

// Reads run one column behind the column register.
uint8_t e200_read(lcd_state& lcd, const machine_model& model) {
    if (lcd.lcd_column == 0 || lcd.lcd_column >= 61 || lcd.lcd_page >= 8) return 0;
    const uint8_t value =
        vram_load(lcd, fold_index(model, lcd.lcd_column - 1, lcd.lcd_page, lcd.lcd_start_page));
    ++lcd.lcd_column;
    return value;
}

// The PC-G815's second controller drives columns 0-59, its first controller columns 60-72
// (the right edge of the left half, then the status column). Both share the start page.
void g815_command(lcd_state& lcd, const machine_model& model, int controller, uint8_t value, int32_t now) {
    if (controller == 0)
        fold_command(lcd, model, value, lcd.lcd_column, lcd.lcd_page, now);
    else
        fold_command(lcd, model, value, lcd.lcd_column2, lcd.lcd_page2, now);
}

void g815_write_second(lcd_state& lcd, const machine_model& model, uint8_t value, int32_t now) {
    if (lcd.lcd_column2 >= 60 || lcd.lcd_page2 >= 8) return;
    vram_store(lcd, fold_index(model, lcd.lcd_column2, lcd.lcd_page2, lcd.lcd_start_page), value, now);
    ++lcd.lcd_column2;
}

uint8_t g815_read_second(lcd_state& lcd, const machine_model& model) {
    if (lcd.lcd_column2 == 0 || lcd.lcd_column2 >= 61 || lcd.lcd_page2 >= 8) return 0;
    const uint8_t value =
        vram_load(lcd, fold_index(model, lcd.lcd_column2 - 1, lcd.lcd_page2, lcd.lcd_start_page));
    ++lcd.lcd_column2;
    return value;
}

void g815_write_first(lcd_state& lcd, const machine_model& model, uint8_t value, int32_t now) {
    if (lcd.lcd_column >= 13 || lcd.lcd_page >= 8) return;
    vram_store(lcd, fold_index(model, lcd.lcd_column + 60, lcd.lcd_page, lcd.lcd_start_page), value, now);
    ++lcd.lcd_column;
}

// One behind as well: at column 0 the first controller hands back the second's last column.
uint8_t g815_read_first(lcd_state& lcd, const machine_model& model) {
    if (lcd.lcd_column >= 14 || lcd.lcd_page >= 8) return 0;
    const uint8_t value =
        vram_load(lcd, fold_index(model, lcd.lcd_column + 59, lcd.lcd_page, lcd.lcd_start_page));
    ++lcd.lcd_column;
    return value;
}

// The PC-G850 controller addresses its memory straight: page p, column c is byte
// p * 145 + c, so columns 0-143 are the dots, 144 the status byte, and columns 145-165 run on
// into the first bytes of the next row. Eight pages hold 64 dot lines, of which the display
// shows 48 from the start line on. Contrast and the display modes are commands that only set
// the controller's state; the host reads the colours from it once per frame.
void g850_command(lcd_state& lcd, uint8_t value) {
    if (value < 0x10) {
        lcd.lcd_column = static_cast<uint8_t>((lcd.lcd_column & 0xF0) | (value & 0x0F));
    } else if (value < 0x20) {
        lcd.lcd_column = static_cast<uint8_t>((lcd.lcd_column & 0x0F) | (value & 0x0F) << 4);
    } else if (value < 0x30) {
        if (value == 0x24) lcd.lcd_blank = 1;
        if (value == 0x25) lcd.lcd_blank = 0;
    } else if (value < 0x40) {
        // not a command of this controller
    } else if (value < 0x80) {
        lcd.lcd_start_line = value - 0x40;
    } else if (value < 0xA0) {
        lcd.lcd_contrast = value - 0x80;
    } else if (value < 0xB0) {
        switch (value) {
        case 0xA4: lcd.lcd_all_on = 0; break;
        case 0xA5: lcd.lcd_all_on = 1; break;
        case 0xA6: lcd.lcd_reverse = 0; break;
        case 0xA7: lcd.lcd_reverse = 1; break;
        case 0xA8: lcd.lcd_boost = 1; break;
        case 0xA9: lcd.lcd_boost = 0; break;
        case 0xAE: lcd.lcd_display_off = 1; break;
        case 0xAF: lcd.lcd_display_off = 0; break;
        default: break;
        }
    } else if (value < 0xC0) {
        lcd.lcd_page = value & 0x0F; // pages 8-15 leave data accesses inert
    } else if (value == 0xE2) {
        lcd.lcd_contrast = 0;
    }
}

void g850_write(lcd_state& lcd, uint8_t value, int32_t now) {
    if (lcd.lcd_column >= 166 || lcd.lcd_page >= 8) return;
    vram_store(lcd, lcd.lcd_page * 145 + lcd.lcd_column, value, now);
    ++lcd.lcd_column;
}

// The first read after a column is set is a dummy that yields 0x10.
uint8_t g850_read(lcd_state& lcd) {
    if (lcd.lcd_column == 0) {
        lcd.lcd_column = 1;
        return 0x10;
    }
    if (lcd.lcd_page >= 8 || lcd.lcd_column >= 165) return 0xFF;
    const uint8_t value = vram_load(lcd, lcd.lcd_page * 145 + lcd.lcd_column - 1);
    ++lcd.lcd_column;
    return value;
}

void lcd_clock_shift(lcd_state& lcd, int64_t added) {
    const int64_t mark = int64_t{lcd.lit.mark} + added;
    lcd.lit.mark = static_cast<int32_t>(std::clamp<int64_t>(mark, INT32_MIN, INT32_MAX));
}

namespace {

void steady_shares(lcd_lit_time& t, std::size_t index, uint8_t value) {
    std::memcpy(&t.share[index * 8], lcd_steady_shares[value].data(), 8);
}

} // namespace

void lcd_frame_finish(lcd_state& lcd, int32_t length) {
    lcd_lit_time& t = lcd.lit;
    if (!t.recording) return;
    // The bytes the last frame's writes shaded stood still through this one, unless written again.
    for (int k = 0; k < t.partial_count; ++k) {
        const std::size_t i = t.partial[static_cast<std::size_t>(k)];
        t.flags[i] &= static_cast<uint8_t>(~lcd_lit_time::partial_flag);
        if ((t.flags[i] & lcd_lit_time::changed_flag) == 0) steady_shares(t, i, t.seen[i]);
    }
    t.partial_count = 0;
    // share = lit * 255 / length, rounded, as a multiplication by a fixed-point reciprocal.
    const uint64_t scale = length > 0 ? (uint64_t{lcd_share_full} << 32) / static_cast<uint64_t>(length) : 0;
    for (int k = 0; k < t.changed_count; ++k) {
        const std::size_t i = t.changed[static_cast<std::size_t>(k)];
        t.flags[i] = lcd_lit_time::partial_flag;
        t.partial[static_cast<std::size_t>(t.partial_count++)] = static_cast<uint16_t>(i);
        const uint8_t value = t.seen[i];
        uint32_t* lit = &t.lit[i * 8];
        uint8_t* share = &t.share[i * 8];
        for (int bit = 0; bit < 8; ++bit) {
            if (length <= 0) {
                share[bit] = lcd_steady_shares[value][static_cast<std::size_t>(bit)];
            } else {
                // A moment read past the frame's end (a reset sets the CPU's slice back) or
                // before its start counts as the end or the start.
                const int64_t sum =
                    int64_t{static_cast<int32_t>(lit[bit])} + ((value >> bit & 1) ? length : 0);
                const auto lit_for = static_cast<uint64_t>(std::clamp<int64_t>(sum, 0, length));
                share[bit] = static_cast<uint8_t>((lit_for * scale + (uint64_t{1} << 31)) >> 32);
            }
            lit[bit] = 0;
        }
    }
    t.changed_count = 0;
    // Bytes changed without a write show as they stand, for the whole frame.
    if (std::memcmp(t.seen.data(), lcd.lcd_vram.data(), t.seen.size()) != 0) {
        for (std::size_t i = 0; i < t.seen.size(); ++i) {
            if (t.seen[i] == lcd.lcd_vram[i]) continue;
            t.seen[i] = lcd.lcd_vram[i];
            steady_shares(t, i, t.seen[i]);
        }
    }
}

void lcd_frame_end(lcd_state& lcd, int32_t cycles_left) {
    lcd_frame_finish(lcd, lcd_clock(lcd, cycles_left));
    lcd.lit.mark = cycles_left;
}

} // namespace vexo
