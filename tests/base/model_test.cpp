/*
 * Checks the table of three calculator models and how a machine is pointed at one of its records.
 * The table tests go through machine_model_get and look at the geometry, names, soft keys and
 * status symbols that a record holds. The selection tests then pass an index and a clock request
 * to select_model and read the result back from the machine_config. Rectangles are kept in tenths
 * of a pixel at zoom 1, so a size becomes pixels only after scaling. Table entries are identified
 * by address as well as by value, since a configuration keeps a pointer to its record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>

#include "machine/machine.h"
#include "base/model.h"
#include "config/settings.h"
#include "frontends/sdl/program.h"

namespace vexo {
namespace {

// Multiplies before dividing, so the fraction is cut only once: 1470 tenths at zoom 3 give 4410 /
// 10 = 441.
int scaled(int32_t tenths, int zoom) { return tenths * zoom / 10; }

// Shared edges count as inside. An empty rectangle passes too if its corner lies within, so
// callers check the size separately.
bool inside(const model_rect& inner, const model_rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

TEST(ModelTable, E200GeometryAtZoomThree) {
    const machine_model& m = machine_model_get(model_e200);
    EXPECT_EQ(scaled(m.lcd_rect.x, 3), 3);
    EXPECT_EQ(scaled(m.lcd_rect.y, 3), 18);
    // 432 is 144 per zoom step, although this model's LCD has 120 columns; the rectangle's width
    // is not columns times zoom.
    EXPECT_EQ(scaled(m.lcd_rect.w, 3), 432);
    EXPECT_EQ(scaled(m.lcd_rect.h, 3), 96);
    // The sum is scaled as a whole; scaling x and w apart could cut two fractions and lose a
    // pixel.
    const int width = scaled(m.window_rect.x + m.window_rect.w, 3);
    EXPECT_EQ(width, 435);
    EXPECT_EQ(scaled(m.window_rect.y + m.window_rect.h, 3), 132);
    EXPECT_EQ(width + scaled(m.keypad_rect.w, 3), 711);
}

TEST(ModelTable, RecordsKnowTheirOwnIndexAndName) {
    const char* names[] = {"PC-E200", "PC-G815", "PC-G850"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(machine_model_get(i).index, i);
        EXPECT_STREQ(machine_model_get(i).name, names[i]);
    }
    // An index that cannot occur still gives a record, never a stray reference.
    EXPECT_EQ(machine_model_get(7).index, model_g850);
    EXPECT_EQ(machine_model_get(-1).index, model_g850);
}

TEST(ModelTable, SoftKeysAreTheTwentyFiveButtonsInsideTheKeypad) {
    const int expected_codes[] = {1,  25, 26, 35, 43, 59, 64, 65, 66, 67, 68, 69,
                                  70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, menu_key_slot};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const machine_model& m = machine_model_get(index);
        int buttons = 0;
        // Walks the slots rather than the expected list, so a rectangle under an unlisted code
        // fails as well.
        for (int code = 0; code < soft_key_slots; ++code) {
            const model_rect& r = m.key_rect[code];
            // An unused slot is all zeros. One nonzero field makes it a button, so a half-filled
            // record reaches the size checks below.
            const bool is_button = r.w != 0 || r.h != 0 || r.x != 0 || r.y != 0;
            const bool expected = std::find(std::begin(expected_codes), std::end(expected_codes), code) !=
                                  std::end(expected_codes);
            EXPECT_EQ(is_button, expected) << "code " << code;
            if (!is_button) continue;
            ++buttons;
            EXPECT_EQ(r.w, 80);
            EXPECT_EQ(r.h, 60);
            EXPECT_TRUE(inside(r, m.keypad_rect)) << "code " << code;
        }
        // The loop sees only codes below soft_key_slots; the total also fails if an expected code
        // lies beyond that.
        EXPECT_EQ(buttons, 25);
    }
    // Spot checks against the layouts: OFF top right on the G850, ON top left on the others.
    EXPECT_EQ(machine_model_get(model_g850).key_rect[1].x, 2240);
    EXPECT_EQ(machine_model_get(model_g850).key_rect[1].y, 40);
    EXPECT_EQ(machine_model_get(model_e200).key_rect[81].x, 1470);
    EXPECT_EQ(machine_model_get(model_g815).key_rect[81].x, 1480);
    EXPECT_EQ(machine_model_get(model_g850).key_rect[64].x, 2340); // ")"
    EXPECT_EQ(machine_model_get(model_g850).key_rect[70].x, 2240); // "("
    // The system menu's key: next to ON, or right of it at the G850's top right.
    EXPECT_EQ(machine_model_get(model_e200).key_rect[menu_key_slot].x, 1570);
    EXPECT_EQ(machine_model_get(model_g850).key_rect[menu_key_slot].x, 2440);
    EXPECT_EQ(machine_model_get(model_g850).key_rect[menu_key_slot].y, 40);
}

TEST(ModelTable, StatusSymbolsLightOneBitAndSitInTheWindow) {
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const machine_model& m = machine_model_get(index);
        for (int i = 0; i < symbol_count; ++i) {
            SCOPED_TRACE(i);
            // This entry has an empty mask and rectangle, which would fail the checks below; its
            // zeros are checked after the loop.
            if (index == model_g850 && i == 17) continue;
            // Exactly one set bit: 0x20 passes, while 0 or 0x30 would not.
            EXPECT_EQ(std::popcount(m.symbol_mask[i]), 1);
            EXPECT_GT(m.symbol_rect[i].w, 0);
            EXPECT_TRUE(inside(m.symbol_rect[i], m.window_rect));
        }
    }
    // The E200 and the G815 share their symbol data; the G850's last symbol is never shown.
    const machine_model& e200 = machine_model_get(model_e200);
    const machine_model& g815 = machine_model_get(model_g815);
    const machine_model& g850 = machine_model_get(model_g850);
    EXPECT_EQ(e200.symbol_row, g815.symbol_row);
    EXPECT_EQ(e200.symbol_mask, g815.symbol_mask);
    EXPECT_EQ(g850.symbol_mask[17], 0);
    EXPECT_EQ(g850.symbol_rect[17].w, 0);
    EXPECT_EQ(g850.symbol_rect[17].h, 0);
    EXPECT_EQ(e200.symbol_row[4], 7);
    EXPECT_EQ(e200.symbol_mask[4], 0x20);
    EXPECT_EQ(g850.symbol_row[16], 5);
    EXPECT_EQ(g850.symbol_mask[16], 0x80);
}

TEST(ModelSelection, PointsTheMachineAtTheModelAndSetsItsClock) {
    struct model_case {
        int index;
        // The clock request in kHz. Zero or less selects the model's own clock; a positive figure
        // replaces it, so 6000 gives 6000000 Hz on either model.
        int clock_khz;
        int clock_hz, lcd_width, lcd_height, vram_stride, vram_rows, key_hold_cycles, cell_width;
    } cases[] = {
        {model_e200, 0, 4000000, 120, 32, 121, 4, 480, 5},
        {model_g815, 0, 4000000, 144, 32, 145, 4, 480, 6},
        {model_g850, 0, 9000000, 144, 48, 145, 8, 130, 6},
        {model_e200, 6000, 6000000, 120, 32, 121, 4, 480, 5},
        {model_g850, 6000, 6000000, 144, 48, 145, 8, 130, 6},
        {model_g850, -5, 9000000, 144, 48, 145, 8, 130, 6},
        // Hz must still fit: an absurd kHz figure stops below the int limit instead of overflowing.
        {model_g850, 2000000000, 2147483000, 144, 48, 145, 8, 130, 6},
    };
    for (const model_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.index << " clock " << c.clock_khz);
        // A fresh configuration for each case, so that no clock or model carries over from the one
        // before.
        machine_config config;
        select_model(config, c.index, c.clock_khz);
        const machine_model& model = *config.model;
        EXPECT_EQ(&model, &machine_model_get(c.index)) << "the table's own record, not a copy";
        EXPECT_EQ(config.clock_hz, c.clock_hz);
        EXPECT_EQ(lcd_width_of(model), c.lcd_width);
        EXPECT_EQ(lcd_height_of(model), c.lcd_height);
        EXPECT_EQ(model.vram_stride, c.vram_stride);
        // A row in memory is one longer than the visible width, for example 121 for 120 columns,
        // so row offsets must use the stride.
        EXPECT_EQ(model.vram_stride, lcd_width_of(model) + 1);
        EXPECT_EQ(model.vram_rows, c.vram_rows);
        // Belongs to the model and does not follow the clock: the E200 keeps 480 at both 4 and 6
        // MHz.
        EXPECT_EQ(model.key_hold_cycles, c.key_hold_cycles);
        EXPECT_EQ(model.cell_width, c.cell_width);
    }
}

TEST(ModelSelection, AMachineStartsAsAPcG850AtItsOwnClock) {
    const auto m = std::make_unique<machine>();
    // No select_model call comes first: a new machine must already hold the record and clock that
    // selecting the G850 with request 0 would give.
    EXPECT_EQ(m->config.model, &machine_model_get(model_g850));
    EXPECT_EQ(m->config.clock_hz, 9000000);
    EXPECT_EQ(m->config.refresh, 60);
    EXPECT_FALSE(m->config.rom_present);
}

} // namespace
} // namespace vexo
