// Key input with auto-repeat, the line editor and the hexadecimal field, driven by keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine/machine.h"
#include "base/model.h"
#include "config/settings.h"
#include "cpu/z80.h"
#include "frontends/sdl/input.h"
#include "base/keys.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "iocs/console.h"
#include "support/drive.h"
#include "tools/tool_input.h"
#include "tools_fixture.h"
#include "frontends/sdl/program.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

class ToolInput : public ToolsFixture {
  protected:
    // Types the keys into an emptied line; returns the text, the ending key in *ended.
    std::string edited(const std::string& keys, uint8_t* ended = nullptr) {
        type(keys);
        char text[256];
        // text is uninitialised on purpose: line_input has to start the line empty by itself,
        // unlike line_edit, which goes on from what the buffer holds.
        const uint8_t key = line_input(m, text);
        if (ended) *ended = key;
        return text;
    }
};

TEST_F(ToolInput, HeldKeyRepeatsAfterTheDelayThenAtTheRate) {
    // The first character comes at once and is not part of the count. Held for 40 frames at 60 a
    // second, the key repeats at frames 19, 26, 33 and 40, which makes five letters; at 18 the
    // first repeat is still one frame away.
    struct test_case {
        int refresh;
        int held; // frames the key stays down after the one it went down in
        const char* typed;
    } cases[] = {
        // At 60 frames a second: at once, 19 frames later, then every 7 frames.
        {60, 18, "a"},
        {60, 19, "aa"},
        {60, 25, "aa"},
        {60, 26, "aaa"},
        {60, 40, "aaaaa"},
        // At 30: delay 6 and rate 3, so 10 frames and then every 4.
        {30, 9, "a"},
        {30, 10, "aa"},
        {30, 13, "aa"},
        {30, 14, "aaa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "refresh " << c.refresh << ", held " << c.held);
        m.config.refresh = c.refresh;
        reset_keys();
        EXPECT_EQ(edited("{+a}{wait " + std::to_string(c.held) + "}{-a}{return}"), c.typed);
    }
}

TEST_F(ToolInput, SeveralKeysTogetherTypeNothingUntilOneIsReleased) {
    // Held alone for 40 frames at 60 a second, a would come out five times. With s down as well it
    // comes once, and s follows when a is released; the 3 frames after that are too few for a
    // repeat.
    EXPECT_EQ(edited("{+a}{+s}{wait 40}{-a}{wait 3}{-s}{return}"), "as");
}

TEST_F(ToolInput, EditingKeys) {
    // Left and backspace delete the last character while there is one, and on an empty line they
    // end the editing. So in the third case two lefts remove b and a, and the third left is the
    // key returned.
    struct test_case {
        const char* keys;
        const char* text;
        uint8_t ended;
    } cases[] = {
        {"ab{backspace}c{return}", "ac", key_return},
        {"abc{cls}d{return}", "d", key_return},
        {"ab{left}{left}{left}", "", key_left},
        {"{backspace}", "", key_backspace},
        {"{left}", "", key_left},
        {"ab{tab}", "ab", key_tab},
        {"x{off}", "x", key_off},
        {"x{on}", "x", key_on},
        {"{capslock}a{capslock}b{return}", "Ab", key_return},
        {"{+shift}a1p{-shift}{return}", "[@", key_return},
        {"{down}{up}{right}{text}2{return}", "2", key_return},
        {"{space}1,.=+;-*/()^{return}", " 1,.=+;-*/()^", key_return},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        reset_keys();
        // reset_keys leaves RAM alone, and caps lock is kept there, so each case switches it off
        // for itself.
        m.memory[caps_flags_address] = 0;
        uint8_t ended = 0;
        EXPECT_EQ(edited(c.keys, &ended), c.text);
        EXPECT_EQ(ended, c.ended);
    }
}

TEST_F(ToolInput, CapsLockLivesInRam) {
    m.memory[caps_flags_address] = 0x81;
    EXPECT_EQ(edited("{capslock}q{return}"), "Q");
    // The key flips bit 0x02 alone; the other bits of the byte, here 0x81, must come through
    // unchanged.
    EXPECT_EQ(m.memory[caps_flags_address], 0x83);
}

TEST_F(ToolInput, TheLineHoldsOneScreenfulAtMost) {
    // The limits are rows times 24 columns: 4 rows give 96 and 6 rows give 144. The 10 keys beyond
    // the limit are dropped, and RETURN still ends the line.
    struct test_case {
        int model;
        std::size_t limit;
    } cases[] = {{model_e200, 96}, {model_g815, 96}, {model_g850, 144}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        use_model(c.model);
        reset_keys();
        console_locate(m, 0, 0);
        EXPECT_EQ(edited(std::string(c.limit + 10, 'k') + "{return}"), std::string(c.limit, 'k'));
    }
}

TEST_F(ToolInput, EchoCursorMarkAndWrapOnScreen) {
    tool_clear(m);
    console_print_at(m, 0, 0, "PROMPT");
    console_locate(m, 6, 0);
    // line_edit starts from this text: d is added, the two backspaces take d and c, and e makes
    // abe.
    char text[256] = "abc";
    type("d{backspace}{backspace}e");
    // The menu opens in mid-edit and keeps the picture it covers, so the cursor mark can be
    // checked after line_edit has returned and removed it.
    type(take_snapshot);
    type("{return}");
    EXPECT_EQ(line_edit(m, text), key_return);
    EXPECT_STREQ(text, "abe");
    EXPECT_EQ(snapshot()[0], "PROMPTabe_");
    EXPECT_EQ(screen()[0], "PROMPTabe") << "the mark goes when the editing ends";
    EXPECT_EQ(m.console.console_col, 0);
    EXPECT_EQ(m.console.console_row, 1);

    // At the end of the bottom row the text wraps and the screen scrolls at once.
    console_locate(m, 20, 5);
    EXPECT_EQ(edited("abcdef{return}"), "abcdef");
    const auto rows = screen();
    // Columns 20 to 23 take abcd and ef wraps, which scrolls row 5 up to row 4. RETURN on the
    // bottom row scrolls once more, so the text ends up on rows 3 and 4.
    EXPECT_EQ(rows[3], "                    abcd");
    EXPECT_EQ(rows[4], "ef");
    EXPECT_EQ(rows[5], "");
}

TEST_F(ToolInput, HexField) {
    // The result is -1 for an empty field, a fifth digit, a character that is not a hexadecimal
    // digit, or an end by a key other than RETURN. 0 is a valid entry, so it cannot stand for
    // failure.
    struct test_case {
        const char* keys;
        int value;
    } cases[] = {
        {"12345{return}", -1},    {"7f{capslock}f{return}", 0x7FF},
        {"1{tab}", -1},           {"{return}", -1},
        {"g{return}", -1},        {"0{return}", 0},
        {"ffff{return}", 0xFFFF}, {"12{off}", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        reset_keys();
        // The 7f case leaves caps lock on, which would carry over into the cases after it.
        m.memory[caps_flags_address] = 0;
        type(c.keys);
        EXPECT_EQ(hex_field_input(m, 0, 4, "START:"), c.value);
    }

    // The field blanks its row from its column on and starts after the label.
    tool_clear(m);
    console_print_at(m, 0, 4, "XXXXXXXXXXXXXXXXXXXXXXXX");
    type("7ff{return}");
    EXPECT_EQ(hex_field_input(m, 10, 4, "END:"), 0x7FF);
    EXPECT_EQ(screen()[4], "XXXXXXXXXXEND:7ff");
}

TEST_F(ToolInput, ToolClearEmptiesTheScreenAndResetsTheStart) {
    struct test_case {
        int model;
    } cases[] = {{model_e200}, {model_g815}, {model_g850}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const auto owned = own_machine();
        // This m hides the fixture's, so the calls below must name the machine: use_model and
        // screen without one would still work on the fixture's.
        machine& m = *owned;
        use_model(m, c.model);
        m.lcd.lcd_vram.fill(0xFF);
        // The byte just right of the visible columns in a row of display memory holds status
        // symbols, which tool_clear must keep while it empties the text. Each row gets its own
        // value, 1 to 8, so a swapped row shows up too.
        const auto status_index = [&m](int row) {
            return row * m.config.model->vram_stride + lcd_width_of(*m.config.model);
        };
        std::vector<uint8_t> symbols;
        for (int row = 0; row < 8; ++row) {
            const int at = status_index(row);
            m.lcd.lcd_vram[at] = static_cast<uint8_t>(row + 1);
            symbols.push_back(static_cast<uint8_t>(row + 1));
        }
        // A screen scrolled five times: the controller's start agrees with the console's page.
        console_top_page(m) = 5;
        if (c.model == model_g850) {
            m.lcd.lcd_start_line = 5 * 8;
        } else {
            m.lcd.lcd_start_page = 5;
        }
        tool_clear(m);
        EXPECT_EQ(console_top_page(m), 0);
        EXPECT_EQ(m.lcd.lcd_start_line, 0);
        EXPECT_EQ(m.lcd.lcd_start_page, 0);
        EXPECT_EQ(m.console.console_col, 0);
        EXPECT_EQ(m.console.console_row, 0);
        for (const auto& row : screen(m)) EXPECT_EQ(row, "");
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(m.lcd.lcd_vram[status_index(row)], symbols[row]) << row;
    }
}

TEST_F(ToolInput, WaitKeyReleaseAndShiftedKeys) {
    key_press(m, tool_key::a);
    type("{wait 5}{-a}{b}");
    wait_key_release(m);
    // What remains is the press and the release of b: the wait must not swallow keys typed after
    // the release it waits for.
    EXPECT_EQ(input.script.size(), 2u) << "returns as soon as the key is up";

    reset_keys();
    type("{+shift}{+a}");
    EXPECT_EQ(tool_get_key(m), 0x89);
}

} // namespace
} // namespace vexo
