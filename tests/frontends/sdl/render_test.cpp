// The two-level and afterglow renderers, drawing into a real surface of the dummy driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "config/settings.h"
#include "frontends/sdl/caption.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/render_state.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/video.h"
#include "host_fixture.h"
#include "hw/lcd.h"
#include "frontends/sdl/program.h"

namespace vexo {
namespace {

int zoom() { return video.layout.zoom; }
int stride() { return video.layout.vram_stride; }

// Every pixel of the dot at (dot column, screen line) of the LCD has this value.
bool dot_is(int x, int line, uint32_t pixel) {
    const int x0 = video.layout.lcd_rect.x + zoom() * x, y0 = video.layout.lcd_rect.y + zoom() * line;
    for (int y = 0; y < zoom(); ++y)
        for (int i = 0; i < zoom(); ++i)
            if (test::read_pixel(x0 + i, y0 + y) != pixel) return false;
    return true;
}

SDL_Rect lcd_area(int x, int line, int w, int h) {
    const int z = zoom();
    return {Sint16(video.layout.lcd_rect.x + z * x), Sint16(video.layout.lcd_rect.y + z * line),
            Uint16(z * w), Uint16(z * h)};
}

std::vector<std::array<int, 4>> rects(const SDL_Rect* list, int count) {
    std::vector<std::array<int, 4>> out;
    for (int i = 0; i < count; ++i) out.push_back({list[i].x, list[i].y, list[i].w, list[i].h});
    return out;
}
std::vector<std::array<int, 4>> two_level_rects() {
    return rects(renderer.two_level_rects.data(), renderer.two_level_count);
}
std::vector<std::array<int, 4>> afterglow_rects() {
    return rects(renderer.afterglow_rects.data(), renderer.afterglow_count);
}
std::array<int, 4> as_array(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }

// The shade step whose image the symbol's rectangle shows, or -1.
int symbol_step_shown(int symbol) {
    const host_rect& r = video.layout.symbol_rect[symbol];
    const std::size_t row = std::size_t{r.w} * video.bytes_per_pixel;
    for (int step = 0; step <= video.grey_levels; ++step) {
        bool same = true;
        for (int y = 0; y < r.h && same; ++y)
            same = std::memcmp(pixel_address(r.x, r.y + y), symbol_image(symbol, step) + y * row, row) == 0;
        if (same) return step;
    }
    return -1;
}

// Each test draws a machine of its own, m.
class Render : public testing::Test {
  protected:
    void TearDown() override { reset_front_end(); }

    uint8_t& vram(int row, int column) { return m.lcd.lcd_vram[row * stride() + column]; }
    uint8_t& status(int row) { return vram(row, video.layout.lcd_width); }

    std::unique_ptr<machine> owned = test::new_machine();
    machine& m = *owned;
};

// A PC-G850 data write to memory row `row`, column `column` at moment `now` of the frame.
void g850_write_at(lcd_state& lcd, int row, int column, uint8_t value, int32_t now) {
    g850_command(lcd, uint8_t(0xB0 | row));
    g850_command(lcd, uint8_t(column & 0x0F));
    g850_command(lcd, uint8_t(0x10 | column >> 4));
    g850_write(lcd, value, now);
}

class TwoLevel : public Render {};

TEST_F(TwoLevel, OpeningDrawsEveryCellAndSymbol) {
    struct case_ {
        int model;
        std::size_t rect_count; // symbols, then the cells: merged per row where they touch
        SDL_Rect first_cell;
    };
    const case_ cases[] = {
        {model_g850, 18 + 6, {54, 6, 432, 24}}, // one rectangle per text row
        {model_g815, 18 + 4, {3, 18, 432, 24}},
        {model_e200, 18 + 96, {3, 18, 15, 21}}, // 5-dot cells 6 apart never touch
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model);
        test::open_window(m, c.model);
        const auto list = two_level_rects();
        ASSERT_EQ(list.size(), c.rect_count);
        EXPECT_EQ(list[18], as_array(c.first_cell));
        EXPECT_TRUE(dot_is(0, 0, test::off_pixel()));
        const int calls = video.update_calls;
        EXPECT_EQ(render_two_level(m.lcd), 0) << "nothing changed since";
        EXPECT_EQ(video.update_calls, calls);
    }
}

TEST_F(TwoLevel, DrawsOnlyTheChangedCell) {
    test::open_window(m, model_g850);
    vram(1, 13) = 0x81; // cell 2 of text row 1, its second column: lines 8 and 15
    ASSERT_EQ(render_two_level(m.lcd), 1);
    EXPECT_EQ(two_level_rects(), (std::vector{as_array(lcd_area(12, 8, 6, 8))}));
    EXPECT_EQ(video.last_update_count, 1);
    EXPECT_TRUE(dot_is(13, 8, test::on_pixel()));
    EXPECT_TRUE(dot_is(13, 15, test::on_pixel()));
    EXPECT_TRUE(dot_is(13, 9, test::off_pixel()));
    EXPECT_TRUE(dot_is(12, 8, test::off_pixel()));
    vram(1, 13) = 0x01;
    ASSERT_EQ(render_two_level(m.lcd), 1);
    EXPECT_TRUE(dot_is(13, 8, test::on_pixel()));
    EXPECT_TRUE(dot_is(13, 15, test::off_pixel()));
}

TEST_F(TwoLevel, NeighbouringCellsShareOneRectangle) {
    struct case_ {
        const char* name;
        std::vector<std::array<int, 2>> bytes; // row, column
        std::vector<SDL_Rect> expected;        // in dots: x, line, w, h
    };
    const case_ cases[] = {
        {"four neighbours in a row", {{2, 18}, {2, 24}, {2, 30}, {2, 41}}, {{18, 16, 24, 8}}},
        {"a gap between them", {{2, 0}, {2, 12}}, {{0, 16, 6, 8}, {12, 16, 6, 8}}},
        {"two rows", {{0, 0}, {1, 6}}, {{0, 0, 6, 8}, {6, 8, 6, 8}}},
        {"last cell of a row and first of the next", {{0, 143}, {1, 0}}, {{138, 0, 6, 8}, {0, 8, 6, 8}}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        test::open_window(m, model_g850);
        for (const auto& b : c.bytes) vram(b[0], b[1]) = 0x10;
        ASSERT_EQ(render_two_level(m.lcd), 1);
        std::vector<std::array<int, 4>> want;
        for (const SDL_Rect& r : c.expected) want.push_back(as_array(lcd_area(r.x, r.y, r.w, r.h)));
        EXPECT_EQ(two_level_rects(), want);
    }
}

TEST_F(TwoLevel, StartLineChangeRedrawsEverythingShifted) {
    test::open_window(m, model_g850);
    vram(0, 0) = 0x03; // memory lines 0 and 1
    vram(6, 0) = 0x01; // memory line 48
    vram(1, 6) = 0x02; // memory line 9
    ASSERT_EQ(render_two_level(m.lcd), 1);
    m.lcd.lcd_start_line = 1;
    ASSERT_EQ(render_two_level(m.lcd), 1);
    const auto list = two_level_rects();
    ASSERT_EQ(list.size(), 18u + 7u);                       // one more text row than the screen has
    EXPECT_EQ(list[18], as_array(lcd_area(0, 0, 144, 7)));  // row 0: the lower 7 lines of memory row 0
    EXPECT_EQ(list[19], as_array(lcd_area(0, 7, 144, 8)));  // whole memory rows, shifted up a line
    EXPECT_EQ(list[24], as_array(lcd_area(0, 47, 144, 1))); // the extra row: 1 line of memory row 6
    EXPECT_TRUE(dot_is(0, 0, test::on_pixel()));            // memory line 1
    EXPECT_TRUE(dot_is(0, 47, test::on_pixel()));           // memory line 48
    EXPECT_TRUE(dot_is(6, 8, test::on_pixel()));            // memory line 9
    EXPECT_TRUE(dot_is(6, 9, test::off_pixel()));
    EXPECT_EQ(render_two_level(m.lcd), 0);
    m.lcd.lcd_start_line = 9;
    ASSERT_EQ(render_two_level(m.lcd), 1);
    EXPECT_TRUE(dot_is(6, 0, test::on_pixel())); // memory line 9 at the top
    EXPECT_TRUE(dot_is(0, 0, test::off_pixel()));
}

TEST_F(TwoLevel, E200CellsAreFiveDotsSixApart) {
    test::open_window(m, model_e200);
    vram(0, 5) = 0x01; // first column of cell 1
    vram(0, 0) = 0x80; // bit 7, below the 7-line cell
    ASSERT_EQ(render_two_level(m.lcd), 1);
    EXPECT_EQ(two_level_rects(),
              (std::vector{as_array(lcd_area(0, 0, 5, 7)), as_array(lcd_area(6, 0, 5, 7))}));
    EXPECT_TRUE(dot_is(6, 0, test::on_pixel()));
    EXPECT_TRUE(dot_is(0, 7, test::on_pixel())); // drawn although the rectangle stops above it
    EXPECT_TRUE(dot_is(5, 0, test::background_pixel())) << "the gap between cells is never drawn";
}

TEST_F(TwoLevel, SymbolsReadTheirBitsThroughTheStartLine) {
    struct case_ {
        int model, start;
        std::vector<std::array<int, 2>> status; // row, value
        int symbol;
        bool lit;
    };
    const case_ cases[] = {
        {model_g850, 0, {{2, 0x01}}, 4, true},
        {model_g850, 8, {{3, 0x01}}, 4, true}, // row 2 of the screen is memory row 3
        {model_g850, 8, {{2, 0x01}}, 4, false},
        {model_g850, 1, {{0, 0x04}}, 0, true},  // shifted right by one: 0x02
        {model_g850, 1, {{4, 0x01}}, 8, true},  // the next row shifted left by seven: 0x80
        {model_g850, 63, {{0, 0x01}}, 0, true}, // row 7 and, shifted left by one, row 0
        {model_g850, 0, {{0, 0xFD}}, 0, false},
        {model_e200, 0, {{0, 0x01}}, 15, true},
        {model_e200, 0, {{7, 0x60}}, 14, true},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "model " << c.model << " start " << c.start << " symbol " << c.symbol);
        test::open_window(m, c.model);
        m.lcd.lcd_start_line = uint8_t(c.start);
        for (const auto& s : c.status) status(s[0]) = uint8_t(s[1]);
        render_two_level(m.lcd);
        EXPECT_EQ(symbol_step_shown(c.symbol), c.lit ? video.grey_levels : 0);
    }
}

TEST_F(TwoLevel, SymbolChangeListsItsRectangle) {
    test::open_window(m, model_g850);
    status(2) = 0x01; // symbol 4
    ASSERT_EQ(render_two_level(m.lcd), 1);
    EXPECT_EQ(two_level_rects(), (std::vector{as_array(to_sdl_rect(video.layout.symbol_rect[4]))}));
    EXPECT_EQ(render_two_level(m.lcd), 0);
    status(2) = 0x00;
    ASSERT_EQ(render_two_level(m.lcd), 1);
    EXPECT_EQ(symbol_step_shown(4), 0);
}

TEST_F(TwoLevel, FailedLockDrawsNothingAndKeepsTheStartLine) {
    test::open_window(m, model_g850);
    vram(0, 0) = 0x01;
    m.lcd.lcd_start_line = 8;
    video.fail_lock = true;
    const int calls = video.update_calls;
    EXPECT_EQ(render_two_level(m.lcd), 0);
    EXPECT_EQ(video.update_calls, calls);
    EXPECT_EQ(renderer.last_start_line, 0);
    EXPECT_EQ(renderer.shadow_vram[0], 0);
    video.fail_lock = false;
    ASSERT_EQ(render_two_level(m.lcd), 1);
    EXPECT_EQ(two_level_rects().size(), 18u + 6u) << "the missed start-line change still redraws everything";
}

class Afterglow : public Render {
  protected:
    void open(int model) {
        test::open_window(m, model);
        settings.machine.lcd_scales = 0;
        settings.machine.refresh = 60;
        palette_rebuild(m.lcd);
        ASSERT_EQ(video.grey_levels, 7);
        ASSERT_EQ(frames, 30) << "half a second";
    }
    // The ring: half a second of frames, at 60 frames a second.
    const int frames = afterglow_frames(60);
    // The step of a dot lit through `lit` frames of the ring: the nearest seventh.
    int step_of(int lit) const { return (2 * lit * 7 + frames) / (2 * frames); }
    // Enough runs for every frame of the ring to hold the picture as it is now.
    void settle() {
        for (int frame = 0; frame < frames; ++frame) render_afterglow(m.lcd);
    }
};

TEST_F(Afterglow, NothingChangedStillUpdates) {
    open(model_g850);
    const int calls = video.update_calls;
    EXPECT_EQ(render_afterglow(m.lcd), 1);
    EXPECT_EQ(video.update_calls, calls + 1);
    EXPECT_EQ(video.last_update_count, 0);
}

TEST_F(Afterglow, ShadeCountsTheFramesInTheRing) {
    open(model_g850);
    vram(0, 0) = 0x01;
    for (int frame = 1; frame <= frames + 2; ++frame) {
        render_afterglow(m.lcd);
        EXPECT_EQ(renderer.dot_counters[symbol_count], lcd_share_full * std::min(frame, frames))
            << "frame " << frame;
        EXPECT_TRUE(dot_is(0, 0, test::shade_pixel(step_of(std::min(frame, frames))))) << "frame " << frame;
    }
    EXPECT_TRUE(dot_is(0, 0, test::shade_pixel(7))) << "on, exactly";
    vram(0, 0) = 0x00;
    for (int frame = 1; frame <= frames + 1; ++frame) {
        render_afterglow(m.lcd);
        EXPECT_EQ(renderer.dot_counters[symbol_count], lcd_share_full * std::max(frames - frame, 0))
            << "dark frame " << frame;
        EXPECT_TRUE(dot_is(0, 0, test::shade_pixel(step_of(std::max(frames - frame, 0)))))
            << "dark frame " << frame;
    }
    EXPECT_TRUE(dot_is(0, 0, test::shade_pixel(0)));
}

TEST_F(Afterglow, ALitFrameLastsAsLongAsTheRing) {
    open(model_g850);
    vram(0, 0) = 0x01;
    render_afterglow(m.lcd);
    vram(0, 0) = 0x00;
    for (int frame = 2; frame <= frames; ++frame) {
        render_afterglow(m.lcd);
        EXPECT_EQ(renderer.dot_counters[symbol_count], lcd_share_full) << "frame " << frame;
    }
    render_afterglow(m.lcd); // the lit frame leaves the ring
    EXPECT_EQ(renderer.dot_counters[symbol_count], 0);
}

// Lit every other frame, or every other two frames: half the ring's frames, at the nearest step
// to half way (three and a half sevenths, rounded), in every frame once the ring is full.
TEST_F(Afterglow, BlinkingDotSettlesHalfway) {
    for (const int period : {2, 4}) {
        SCOPED_TRACE(testing::Message() << "period " << period);
        open(model_g850);
        for (int frame = 0; frame < 3 * frames; ++frame) {
            vram(0, 0) = frame % period < period / 2 ? 0x01 : 0x00;
            render_afterglow(m.lcd);
            if (frame >= frames) {
                const int frames_lit = renderer.dot_counters[symbol_count] / lcd_share_full;
                EXPECT_LE(std::abs(2 * frames_lit - frames), period / 2) << "frame " << frame;
                EXPECT_TRUE(dot_is(0, 0, test::shade_pixel(step_of(frames_lit))));
                EXPECT_TRUE(step_of(frames_lit) == 3 || step_of(frames_lit) == 4) << "frame " << frame;
            }
        }
    }
}

TEST_F(Afterglow, ColumnsMergeIntoRuns) {
    struct case_ {
        int model;
        std::vector<int> columns; // of memory row 0
        std::vector<SDL_Rect> expected;
    };
    const case_ cases[] = {
        {model_g850, {6, 7, 8, 9, 10, 11, 12}, {{6, 0, 7, 8}}}, // across a cell boundary
        {model_g850, {0, 2}, {{0, 0, 1, 8}, {2, 0, 1, 8}}},
        {model_e200, {3, 4, 5, 6}, {{3, 0, 2, 7}, {6, 0, 2, 7}}}, // the cell gap splits them
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model);
        open(c.model);
        for (int column : c.columns) vram(0, column) = 0xFF;
        render_afterglow(m.lcd);
        std::vector<std::array<int, 4>> want;
        for (const SDL_Rect& r : c.expected) want.push_back(as_array(lcd_area(r.x, r.y, r.w, r.h)));
        EXPECT_EQ(afterglow_rects(), want);
    }
}

TEST_F(Afterglow, E200DrawsSevenLines) {
    open(model_e200);
    vram(0, 0) = 0xFF;
    settle();
    for (int line = 0; line < 7; ++line) EXPECT_TRUE(dot_is(0, line, test::shade_pixel(7))) << line;
    EXPECT_TRUE(dot_is(0, 7, test::background_pixel()));
}

TEST_F(Afterglow, FollowsTheStartLine) {
    open(model_g850);
    m.lcd.lcd_start_line = 1;
    vram(0, 0) = 0x02; // memory line 1
    vram(6, 0) = 0x01; // memory line 48: the screen's last line
    settle();
    EXPECT_TRUE(dot_is(0, 0, test::shade_pixel(7)));
    EXPECT_TRUE(dot_is(0, 47, test::shade_pixel(7)));
    EXPECT_TRUE(dot_is(0, 1, test::shade_pixel(0)));
}

// The frames' shares of lit time, averaged over the ring: a dot lit k sevenths of every frame
// settles at shade k of 7, in whatever row and at whatever start line the screen shows it.
TEST_F(Afterglow, ShadeAveragesTheFramesShares) {
    open(model_g850);
    constexpr int32_t length = 7 * 255;
    struct case_ {
        int start;
        int row, column; // the memory byte whose bit 5 is lit, and the screen line showing it
        int line;
    };
    const case_ cases[] = {{0, 0, 0, 5}, {0, 3, 40, 29}, {4, 0, 10, 1}, {4, 1, 20, 9}, {63, 5, 77, 46}};
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", memory row " << c.row);
        open(model_g850);
        m.lcd.lcd_start_line = uint8_t(c.start);
        for (int frame = 0; frame < frames; ++frame) {
            for (int k = 0; k <= 7; ++k) { // column + k lit from 255 k T-states before the end
                if (k == 0) continue;
                g850_write_at(m.lcd, c.row, c.column + k, 0x00, 0);
                g850_write_at(m.lcd, c.row, c.column + k, 0x20, length - 255 * k);
            }
            lcd_frame_finish(m.lcd, length);
            render_afterglow(m.lcd);
        }
        for (int k = 0; k <= 7; ++k) {
            EXPECT_TRUE(dot_is(c.column + k, c.line, test::shade_pixel(k))) << k << " sevenths";
            EXPECT_TRUE(dot_is(c.column + k, c.line - 1, test::shade_pixel(0))) << k << " sevenths";
        }
    }
}

TEST_F(Afterglow, SymbolsShadeBySharesToo) {
    open(model_g850);
    constexpr int32_t length = 7 * 255;
    m.lcd.lcd_start_line = 8; // symbol 4 reads the status byte of memory row 3
    for (int frame = 0; frame < frames; ++frame) {
        g850_write_at(m.lcd, 3, 144, 0x01, 0);
        g850_write_at(m.lcd, 3, 144, 0x00, 3 * 255); // three sevenths of every frame
        lcd_frame_finish(m.lcd, length);
        render_afterglow(m.lcd);
    }
    EXPECT_EQ(symbol_step_shown(4), 3);
}

TEST_F(Afterglow, SymbolsShadeWithTheirCounter) {
    open(model_g850);
    status(2) = 0x01; // symbol 4
    for (int frame = 1; frame <= frames + 1; ++frame) {
        render_afterglow(m.lcd);
        EXPECT_EQ(symbol_step_shown(4), step_of(std::min(frame, frames))) << "frame " << frame;
    }
    EXPECT_EQ(afterglow_rects().size(), 0u) << "settled: nothing left to draw";
}

TEST_F(Afterglow, FailedLockLeavesTheHistory) {
    open(model_g850);
    vram(0, 0) = 0x01;
    video.fail_lock = true;
    EXPECT_EQ(render_afterglow(m.lcd), 0);
    EXPECT_EQ(renderer.ring_position, 0);
    EXPECT_EQ(renderer.dot_counters[symbol_count], 0);
}

class LcdRefresh : public Render {};

TEST_F(LcdRefresh, PicksTheRendererAndRefreshesTheCaption) {
    test::open_window(m, model_g850);
    caption.set_count = 0;
    EXPECT_EQ(lcd_refresh(m), 0);
    EXPECT_EQ(caption.set_count, 1);
    EXPECT_EQ(caption.text, "vexo - PC-G850");
    settings.machine.lcd_scales = 0;
    EXPECT_EQ(lcd_refresh(m), 1);
    EXPECT_EQ(caption.set_count, 1);
    reset_front_end();
    EXPECT_EQ(lcd_refresh(m), 0) << "without a window nothing is drawn";
}

// Whatever zoom, start line and picture: drawing stays inside the surface and its buffers
// (the sanitizer build watches every byte).
class Renderers : public Render {};

TEST_F(Renderers, DrawInsideTheSurfaceAtAnyZoom) {
    for (int model : {model_e200, model_g815, model_g850})
        for (int z : {1, 2, 3, 7, 16}) {
            SCOPED_TRACE(testing::Message() << "model " << model << " zoom " << z);
            test::open_window(m, model, z, true);
            settings.machine.lcd_scales = 3;
            settings.machine.refresh = 360;
            palette_rebuild(m.lcd);
            for (int start : {0, 1, 7, 8, 63}) {
                m.lcd.lcd_start_line = uint8_t(start);
                for (std::size_t i = 0; i < m.lcd.lcd_vram.size(); ++i)
                    m.lcd.lcd_vram[i] = uint8_t(i * 37 + start);
                EXPECT_EQ(render_afterglow(m.lcd), 1);
                EXPECT_EQ(render_two_level(m.lcd), 1);
            }
        }
    reset_front_end();
}

} // namespace
} // namespace vexo
