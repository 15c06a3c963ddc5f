// What a person sees: the pop-up inside the window, its labels, the status legends apart from
// each other, the key legends inside their buttons, the pressed keys, the caption.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <set>
#include <string>

#include "machine/frame.h"
#include "base/model.h"
#include "config/settings.h"
#include "frontends/sdl/caption.h"
#include "frontends/sdl/glyphs.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/soft_keys.h"
#include "host_fixture.h"
#include "base/keys.h"
#include "support/front_end.h"
#include "tools/menu.h"

namespace vexo {
namespace {

// Rows are packed into whole bytes with the leftmost pixel in the top bit. At width 12 a row takes
// 2 bytes, so x 9, y 1 reads bit 6 of byte 3. Coordinates outside the glyph count as unlit, so
// callers need not clip.
bool glyph_lit(const glyph& g, int x, int y) {
    return x >= 0 && y >= 0 && x < g.width && y < g.rows &&
           ((g.bits[y * ((g.width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1);
}

// The lit pixels of a legend drawn in its rectangle, as a box in window pixels; empty when none.
struct ink {
    // The box starts inside out, so the first lit pixel sets both edges through min and max. A box
    // that never met a lit pixel keeps x1 below x0, which is how empty() knows it.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1; // x1, y1 inclusive
    bool empty() const { return x1 < x0; }
};

ink ink_of(const glyph& g, const host_rect& r) {
    ink box;
    // Only pixels that fall inside the rectangle are counted; the part of a glyph beyond its width
    // or height adds nothing to the box.
    for (int y = 0; y < std::min<int>(g.rows, r.h); ++y)
        for (int x = 0; x < std::min<int>(g.width, r.w); ++x)
            if (glyph_lit(g, x, y)) {
                box.x0 = std::min(box.x0, r.x + x), box.x1 = std::max(box.x1, r.x + x);
                box.y0 = std::min(box.y0, r.y + y), box.y1 = std::max(box.y1, r.y + y);
            }
    return box;
}

// Two boxes touch when no blank column or row lies between them.
bool touch(const ink& a, const ink& b) {
    // The edges are inclusive, hence the + 1: columns 0..4 and 5..9 touch, 0..4 and 6..9 do not.
    // Boxes that meet only at a corner touch as well.
    return a.x0 <= b.x1 + 1 && b.x0 <= a.x1 + 1 && a.y0 <= b.y1 + 1 && b.y0 <= a.y1 + 1;
}

// Gives each test a new machine and resets the front end's shared state afterwards, so a window or
// caption left by one test does not reach the next. owned must stay declared before m, because
// members are initialised in that order and m refers to what owned holds.
class Look : public testing::Test {
  protected:
    void TearDown() override { reset_front_end(); }
    std::unique_ptr<machine> owned = test::new_machine();
    machine& m = *owned;
};

// Opens the pop-up at the corners, the bottom edge and an inner point, with each group in turn,
// since the room left for the second list depends on both the pen's position and the group's
// entry.
TEST_F(Look, PopupStaysInsideTheWindow) {
    for (int model : {model_e200, model_g815, model_g850})
        for (int zoom : {1, 2, 3, 4, 8})
            for (bool keys : {false, true}) {
                test::open_window(m, model, zoom, keys);
                const int w = video.screen->w, h = video.screen->h;
                const int points[][2] = {{0, 0}, {w - 1, h - 1}, {w / 2, h - 1}, {w - 1, 0}, {w / 3, h / 2}};
                for (const auto& p : points)
                    for (int group = 0; group < int(menu_groups.size()); ++group) {
                        SCOPED_TRACE(testing::Message()
                                     << "model " << model << " zoom " << zoom << " keys " << keys << " at "
                                     << p[0] << "," << p[1] << " group " << group);
                        const popup_layout l = layout_popup(p[0], p[1], group);
                        for (const popup_box* b : {&l.groups, &l.items}) {
                            EXPECT_GE(b->x, 0);
                            EXPECT_GE(b->y, 0);
                            // x + w is one past the last column, so a box may end exactly at w;
                            // the same goes for the height below.
                            EXPECT_LE(b->x + b->w, w);
                            EXPECT_LE(b->y + b->h, h);
                        }
                        // An assertion and not an expectation: the loop below walks l.items.count
                        // entries and means little if that count is wrong.
                        ASSERT_EQ(l.items.count, menu_groups[group].count);
                        // Hit testing must undo the layout: a point one pixel inside the top left
                        // corner of entry i has to come back as i.
                        for (int i = 0; i < l.items.count; ++i)
                            EXPECT_EQ(l.items.item_at(l.items.item_x(i) + 1, l.items.item_y(i) + 1), i);
                        // Where the window is wide enough, the list sits beside the groups.
                        if (w >= l.groups.w + l.items.w) {
                            // The two boxes may share one column of border. With groups at x 10
                            // and 50 wide, a list to the right may start at 59, and one to the
                            // left may end at 11, counted one past its last column.
                            EXPECT_TRUE(l.items.x >= l.groups.x + l.groups.w - 1 ||
                                        l.items.x + l.items.w <= l.groups.x + 1);
                        }
                    }
            }
}

// The typing item's full label where the window has room for it, its short one in the
// narrowest windows; either way the lists stay inside (above).
TEST_F(Look, LongLabelsWhereTheyFit) {
    struct case_ {
        int model, zoom;
        const char* shown;
    };
    const case_ cases[] = {{model_e200, 1, "Type.."},
                           {model_g850, 1, "Type.."},
                           {model_g850, 2, "Type a text file..."},
                           {model_e200, 4, "Type a text file..."},
                           {model_g815, 8, "Type a text file..."}};
    // The table is indexed by command number less 40009, so its entries have to stay in number
    // order without gaps.
    const menu_command& type = menu_commands[type_file_command - 40009];
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " zoom " << c.zoom);
        test::open_window(m, c.model, c.zoom, false);
        // The layout decides between long and short labels for the list it lays out, here that of
        // the last group; the label is then looked up with that decision.
        const popup_layout l = layout_popup(0, 0, int(menu_groups.size()) - 1);
        EXPECT_STREQ(menu_item_label(type, l.long_labels), c.shown);
    }
}

TEST_F(Look, ListOpensUpwardsNearTheBottom) {
    test::open_window(m, model_g850, 4, true);
    const int w = video.screen->w, h = video.screen->h;
    const int last = int(menu_groups.size()) - 1;
    const popup_layout l = layout_popup(w - 1, h - 1, last);
    // Group n is entry n + 1 of the first list, hence 1 + last. The - 1 steps from the entry's
    // text area up to its border row.
    const int entry_top = l.groups.item_y(1 + last) - 1;
    // Checks the setup first: if the list fitted below the entry, the test would not show that it
    // opens upwards.
    EXPECT_GT(entry_top + l.items.h, h) << "the fixture must leave no room below";
    // The entry spans its height plus a border row above and below. With item_y at 100 and a
    // height of 10, entry_top is 99 and both bottoms are at 111.
    EXPECT_EQ(l.items.y + l.items.h, entry_top + l.groups.item_height + 2) << "bottom edges meet";
    EXPECT_LT(l.items.x, l.groups.x) << "no room at the right: to the left";
}

TEST(PopupLabels, UniqueAndDrawnInTheFont) {
    std::set<std::string> seen;
    // Group titles, short labels and long labels go into the same set, so a long label may not
    // repeat a title or another command's short label either.
    auto check = [&](const std::string& label) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(label.empty());
        EXPECT_TRUE(seen.insert(label).second) << "twice";
        EXPECT_EQ(label.find("yx^"), std::string::npos);
        for (char c : label) {
            // A space has no lit pixels by nature and would fail the test below.
            if (c == ' ') continue;
            const glyph& g = text_glyph(c);
            bool lit = false;
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.width; ++x) lit = lit || glyph_lit(g, x, y);
            EXPECT_TRUE(lit) << "no glyph for character " << int(static_cast<unsigned char>(c));
        }
    };
    for (const menu_group& g : menu_groups) check(g.title);
    for (const menu_command& c : menu_commands) {
        check(c.item);
        if (c.long_item != nullptr) check(c.long_item);
    }
    EXPECT_EQ(menu_command_key(40030), key_caret);
    // Character 4 stands for the raised x in the font. The loop above has already checked that it
    // has a glyph, because this label went through check too.
    EXPECT_STREQ(menu_commands[40030 - 40009].item, "y\x04") << "y to the power x";
}

// DE, G and RAD are one word: the machine lights DE and G for DEG, G and RAD for GRAD.
bool one_word(int a, int b) {
    // Both symbols must be among 10, 11 and 12 for the pair to be excused; 12 beside 13 is still
    // tested.
    auto angle = [](int s) { return s == 10 || s == 11 || s == 12; };
    return angle(a) && angle(b);
}

TEST_F(Look, StatusLegendsKeepApart) {
    for (int model : {model_e200, model_g815, model_g850})
        for (int zoom : {1, 2, 3, 4}) {
            test::open_window(m, model, zoom);
            std::array<ink, symbol_count> boxes{};
            for (int i = 0; i < symbol_count; ++i)
                boxes[i] = ink_of(symbol_glyph(zoom_class_of(zoom), i, model), video.layout.symbol_rect[i]);
            for (int a = 0; a < symbol_count; ++a)
                for (int b = a + 1; b < symbol_count; ++b) {
                    // A symbol with no ink in its rectangle on this model cannot collide with
                    // anything.
                    if (boxes[a].empty() || boxes[b].empty() || one_word(a, b)) continue;
                    // At one pixel per dot the PC-G850's rows of symbols are 4 or 5 pixels apart
                    // and its letters 4 tall: rows may meet there, columns may not.
                    const bool rows_meet = model == model_g850 && zoom == 1 &&
                                           (boxes[a].y1 + 1 == boxes[b].y0 || boxes[b].y1 + 1 == boxes[a].y0);
                    // Only rows that are exactly adjacent are excused, such as one box ending at
                    // row 7 and the other starting at 8. If the rows overlap, the pair goes on to
                    // the test, and touching columns fail it.
                    if (rows_meet) continue;
                    EXPECT_FALSE(touch(boxes[a], boxes[b]))
                        << "model " << model << " zoom " << zoom << ": symbols " << a << " and " << b;
                }
        }
}

TEST(KeyLegends, InsideTheirMargins) {
    struct case_ {
        int zoom_class, margin_x, margin_y, button_w, button_h;
    };
    // Class 2 leaves columns 1..14 and rows 1..10 of a 16 by 12 button for ink; class 3 leaves
    // columns 2..21 and rows 2..15 of 24 by 18.
    const case_ cases[] = {{2, 1, 1, 16, 12}, {3, 2, 2, 24, 18}};
    for (const case_& c : cases)
        for (const emulated_key& k : key_catalogue) {
            if (!has_legend(k)) continue;
            SCOPED_TRACE(testing::Message() << k.name << " class " << c.zoom_class);
            const glyph& g = soft_key_glyph(c.zoom_class, soft_key_slot(k.code));
            // The rectangle sits at 0, 0, so the box comes out relative to the button and compares
            // directly with the margins.
            const ink box = ink_of(g, {0, 0, uint16_t(c.button_w), uint16_t(c.button_h)});
            // Needed before the margin checks: an empty box, with its huge x0 and y0 and its x1
            // and y1 of -1, would pass all four of them.
            ASSERT_FALSE(box.empty());
            EXPECT_GE(box.x0, c.margin_x);
            EXPECT_LE(box.x1, c.button_w - 1 - c.margin_x);
            EXPECT_GE(box.y0, c.margin_y);
            EXPECT_LE(box.y1, c.button_h - 1 - c.margin_y);
        }
}

TEST_F(Look, HeldKeysAreDrawnPressed) {
    for (int zoom : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        test::open_window(m, model_g850, zoom, true);
        for (int code : {key_basic, key_on, key_cls}) {
            SCOPED_TRACE(code);
            const host_rect r = video.layout.key_rect[code];
            // A pressed button is filled with its label colour, so one background pixel is enough
            // to tell the two states apart.
            const uint32_t face = video.pixel_values[face_colour_index[code]];
            const uint32_t legend = video.pixel_values[label_colour_index[code]];
            // The bottom right pixel is face: legends keep away from it at every size.
            const int x = r.x + r.w - 1, y = r.y + r.h - 1;
            ASSERT_EQ(test::read_pixel(x, y), face);
            // Taken before the press, so that the later comparison shows the refresh passed the
            // change on to the window and did not only draw it on the surface.
            const int updates = video.update_calls;
            key_press(m, code);
            lcd_refresh(m);
            EXPECT_EQ(test::read_pixel(x, y), legend);
            EXPECT_GT(video.update_calls, updates);
            lcd_refresh(m);
            EXPECT_EQ(test::read_pixel(x, y), legend) << "stays pressed while held";
            key_release(m, code);
            lcd_refresh(m);
            EXPECT_EQ(test::read_pixel(x, y), face);
        }
        // A key without a button is not drawn anywhere.
        key_press(m, key_q);
        EXPECT_EQ(key_panel_refresh(m.ports), 0);
    }
}

// A key of the machine, and the system menu's key, which opens the menu once let go.
TEST_F(Look, PenHoldsTheKeyPressedUntilLetGo) {
    struct case_ {
        int model, slot;
        bool opens_menu;
    };
    const case_ cases[] = {
        {model_e200, key_sin, false}, {model_e200, menu_key_slot, true}, {model_g850, menu_key_slot, true}};
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " slot " << c.slot);
        // The menu opened by the second case would otherwise still be open when the third expects
        // it closed.
        m.tools = {};
        test::open_window(m, c.model, 2, true);
        const host_rect r = video.layout.key_rect[c.slot];
        // A slot without a button on this model would leave the pen nothing to hit.
        ASSERT_GT(r.w, 0);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = Uint16(r.x + r.w / 2), e.button.y = Uint16(r.y + r.h / 2);
        // SDL copies the event into its queue, so e can be reused for the release with only its
        // type changed; button and position stay the same.
        SDL_PushEvent(&e);
        frame_input in;
        // The order matters: polling turns the queued event into this frame's input, the frame
        // acts on it, and the refresh draws the result.
        poll_input(m, in);
        machine_frame(m, in);
        lcd_refresh(m);
        EXPECT_TRUE(key_panel.shown_down[c.slot]);
        EXPECT_EQ(test::read_pixel(r.x + r.w - 1, r.y + r.h - 1),
                  video.pixel_values[label_colour_index[c.slot]]);
        EXPECT_FALSE(system_menu_is_open(m));
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        // A fresh input, so nothing recorded for the press carries over into the release frame.
        frame_input up;
        poll_input(m, up);
        machine_frame(m, up);
        lcd_refresh(m);
        EXPECT_FALSE(key_panel.shown_down[c.slot]);
        EXPECT_EQ(test::read_pixel(r.x + r.w - 1, r.y + r.h - 1),
                  video.pixel_values[face_colour_index[c.slot]]);
        EXPECT_EQ(system_menu_is_open(m), c.opens_menu);
    }
}

TEST_F(Look, TitleNamesTheProgramAndTheModel) {
    struct case_ {
        int model;
        const char* title;
    };
    const case_ cases[] = {{model_e200, "vexo - PC-E200"},
                           {model_g815, "vexo - PC-G815"},
                           {model_g850, "vexo - PC-G850"}};
    for (const case_& c : cases) {
        test::open_window(m, c.model, 2);
        // Opening the window already composes the text; the title SDL holds is compared only after
        // caption_refresh.
        EXPECT_EQ(caption.text, c.title);
        caption_refresh(m);
        char* shown = nullptr;
        char* icon = nullptr;
        // SDL hands out pointers to its own strings, which are not to be freed here.
        SDL_WM_GetCaption(&shown, &icon);
        EXPECT_STREQ(shown, c.title);
    }
}

TEST_F(Look, NoticeStaysItsTimeThenTheCaptionComesBack) {
    test::open_window(m, model_g850, 2);
    caption_refresh(m);
    // A minute is far longer than the test runs, so the notice cannot run out by itself between
    // the checks.
    caption_notice("screenshot vexo-20240101-120000.png", 60000);
    const std::string shown = window_title("PC-G850") + " - screenshot vexo-20240101-120000.png";
    EXPECT_EQ(caption.text, shown);
    // Sets up an outgoing transfer, which has a caption of its own to show and so competes with
    // the notice.
    m.sio.sio_mode = 2;
    m.sio.sio_out_path = "/tmp/o.txt";
    caption_refresh(m);
    EXPECT_EQ(caption.text, shown) << "a transfer waits for the notice";
    caption.notice_ms = 0; // its time is up
    caption_refresh(m);
    // The transfer's caption appears now, with a count of 0 because nothing has been sent.
    EXPECT_EQ(caption.text, window_title("PC-G850") + " - OUT:0bytes /tmp/o.txt");
    EXPECT_TRUE(caption.notice.empty());
}

} // namespace
} // namespace vexo
