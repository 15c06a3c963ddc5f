#pragma once
// The LCD memory shared by all models, the state of their LCD controllers, and how long each
// dot of the memory was lit in the last frame.
#include <array>
#include <cstdint>
#include <tuple>

namespace vexo {

struct machine_model; // base/model.h

inline constexpr int lcd_vram_size = 1494;
inline constexpr int lcd_dot_count = lcd_vram_size * 8; // dot b of byte i is dot i * 8 + b

// A dot's share of a frame: 0 dark all through it, 255 lit all through it.
inline constexpr int lcd_share_full = 255;

// The shares of the eight dots of a byte that stood still through a frame, by the byte.
inline constexpr std::array<std::array<uint8_t, 8>, 256> lcd_steady_shares = [] {
    std::array<std::array<uint8_t, 8>, 256> table{};
    for (int value = 0; value < 256; ++value)
        for (int bit = 0; bit < 8; ++bit) table[value][bit] = (value >> bit & 1) ? lcd_share_full : 0;
    return table;
}();

// The time each dot of lcd_vram is lit. A real LCD shows the average of what its memory held
// through a frame, so programs make grey by lighting dots part of the time; a picture taken
// once a frame would show such a dot fully on or off, by the phase of its flicker. The
// controllers' writes, and the native routines' as they draw (lcd_store), note the moment each
// byte changes; the frame's end turns the sums into each dot's share of the frame, for the host
// to shade by.
//
// Moments are T-states from the frame's start, read off what the CPU has left of its slice.
// A dot's sum takes away the moment it goes on and adds the moment it goes off, so a write
// costs eight additions and no search; the frame's end adds the frame's length for the dots
// still lit, and the sums start again from 0.
struct lcd_lit_time {
    int32_t mark = 0; // the CPU's cycles_left at the frame's start
    // lcd_vram as the writes left it. A byte that differs at the frame's end was changed without
    // a write (a status symbol lit by the tools): it is taken as it stands.
    std::array<uint8_t, lcd_vram_size> seen{};
    std::array<uint32_t, lcd_dot_count> lit{}; // dot b of byte i at i * 8 + b
    // The bytes the frame's writes changed, once each (changed_flag), and those whose shares
    // the last frame's end worked out from its writes (partial_flag): the end of the next frame
    // looks at those alone.
    std::array<uint8_t, lcd_vram_size> flags{};
    std::array<uint16_t, lcd_vram_size> changed{};
    int changed_count = 0;
    std::array<uint16_t, lcd_vram_size> partial{};
    int partial_count = 0;
    // The last finished frame: every dot's share of it (lcd_share_full for all of it).
    std::array<uint8_t, lcd_dot_count> share{};
    // Whether anything shades by the record. Two-level shading shows lcd_vram as it stands, so
    // then the writes and the frame's end leave the record alone and cost nothing.
    bool recording = true;
    // How far into the native routine running now its next LCD write comes, in T-states: the
    // CPU's clock stands at the call while the routine draws, and the routine moves this on by
    // what each byte or character costs. 0 outside a routine.
    int32_t routine_offset = 0;

    static constexpr uint8_t changed_flag = 1, partial_flag = 2;
    bool operator==(const lcd_lit_time&) const = default;
};

struct lcd_state {
    std::array<uint8_t, lcd_vram_size> lcd_vram{};
    uint8_t lcd_column = 0;
    uint8_t lcd_page = 0;
    uint8_t lcd_column2 = 0;
    uint8_t lcd_page2 = 0;
    uint8_t lcd_start_page = 0;
    uint8_t lcd_start_line = 0;
    uint8_t lcd_contrast = 0;
    uint8_t lcd_blank = 0;
    uint8_t lcd_all_on = 0;
    uint8_t lcd_reverse = 0;
    uint8_t lcd_boost = 0;
    uint8_t lcd_display_off = 0;
    // A built-in tool's screen is showing: the host shades it in two levels, whatever the
    // configured shading.
    bool tool_screen = false;

    // How the picture was shown, not what the controllers hold: a screen put back after a tool
    // (which saves the LCD state whole) is the same screen, whatever has been lit since.
    lcd_lit_time lit;

    // The picture and every controller setting; lit is not compared.
    auto controllers() const {
        return std::tie(lcd_vram, lcd_column, lcd_page, lcd_column2, lcd_page2, lcd_start_page,
                        lcd_start_line, lcd_contrast, lcd_blank, lcd_all_on, lcd_reverse, lcd_boost,
                        lcd_display_off, tool_screen);
    }
    bool operator==(const lcd_state& other) const { return controllers() == other.controllers(); }
};

// The lit-time record's clock: T-states into the frame at the moment the CPU has cycles_left
// of its slice left, and as far again into the native routine drawing now.
inline int32_t lcd_clock(const lcd_state& lcd, int32_t cycles_left) {
    const int64_t now = int64_t{lcd.lit.mark} - cycles_left + lcd.lit.routine_offset;
    return now < 0 ? 0 : now > INT32_MAX ? INT32_MAX : static_cast<int32_t>(now);
}
// The CPU's slice grew (or shrank) by `added` T-states: the clock reads on from where it was.
void lcd_clock_shift(lcd_state& lcd, int64_t added);
// The frame ends `length` T-states after it began: every dot's share of it is worked out, and
// the next frame begins. A frame of no length (the CPU did not run) shows the picture as it
// stands.
void lcd_frame_finish(lcd_state& lcd, int32_t length);
// The same, with the frame's end read off the CPU's cycles_left.
void lcd_frame_end(lcd_state& lcd, int32_t cycles_left);

// A byte of lcd_vram stored at the moment `now` (lcd_clock), as a controller's write is; an
// index outside the memory is ignored. The native routines draw through these.
void lcd_store(lcd_state& lcd, int index, uint8_t value, int32_t now);
// count bytes from index set to value; the part outside the memory is left out.
void lcd_fill(lcd_state& lcd, int index, int count, uint8_t value, int32_t now);
// count bytes copied as one block from `from` to `to` (they may overlap); the part that would
// leave the memory is left out.
void lcd_move(lcd_state& lcd, int to, int from, int count, int32_t now);

// Status symbols by their place in the model's symbol table.
inline constexpr int symbol_2ndf = 5;
inline constexpr int symbol_caps = 7;
inline constexpr int symbol_kana = 8;

// Lights or puts out a status symbol as the screen shows it now: the bit of lcd_vram that the
// display start line brings to the symbol. A symbol the model lacks is left alone.
void lcd_light_symbol(lcd_state& lcd, const machine_model& model, int symbol, bool lit);

// The byte of lcd_vram that a PC-E200 or PC-G815 controller address shows on the given model.
// The controllers of those two models take the model whose screen they draw into.
int fold_index(const machine_model& model, int column, int page, int start);

// The commands and writes that change lcd_vram take the moment they happen, lcd_clock.
void e200_command(lcd_state& lcd, const machine_model& model, uint8_t value, int32_t now);
void e200_write(lcd_state& lcd, const machine_model& model, uint8_t value, int32_t now);
uint8_t e200_read(lcd_state& lcd, const machine_model& model);

// controller 0 is the first, 1 the second
void g815_command(lcd_state& lcd, const machine_model& model, int controller, uint8_t value, int32_t now);
void g815_write_first(lcd_state& lcd, const machine_model& model, uint8_t value, int32_t now);
void g815_write_second(lcd_state& lcd, const machine_model& model, uint8_t value, int32_t now);
uint8_t g815_read_first(lcd_state& lcd, const machine_model& model);
uint8_t g815_read_second(lcd_state& lcd, const machine_model& model);

void g850_command(lcd_state& lcd, uint8_t value);
void g850_write(lcd_state& lcd, uint8_t value, int32_t now);
uint8_t g850_read(lcd_state& lcd);

} // namespace vexo
