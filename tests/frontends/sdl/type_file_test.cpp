// Typing a text from the window: the pop-up's "Type.." chooses a file on the LCD and types it,
// Escape gives up the choice or stops the typing, and a key script's text holds back the
// script's later keys. The machine runs the monitor, whose prompt echoes what is typed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/config_names.h"
#include "machine/frame.h"
#include "config/key_script.h"
#include "machine/machine.h"
#include "support/temp_dir.h"
#include "machine/typing.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/soft_keys.h"
#include "host_fixture.h"
#include "support/front_end.h"
#include "support/lcd_text.h"
#include "tools/menu.h"

namespace vexo {
namespace {

using rows = std::vector<std::string>;

// SDL copies the event into its queue, so the local may go out of scope at once. Nothing reacts
// until a later frame() polls.
void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 0); }

// Only the press is queued, with no release. SDL_Event is a union whose members all begin with the
// type, so one assignment fills both views of it.
void push_button(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    e.button.x = Uint16(x), e.button.y = Uint16(y);
    push(e);
}

// Only the key symbol is filled in; the modifiers and the Unicode value stay zero.
void push_key(Uint8 type, SDLKey symbol) {
    SDL_Event e{};
    e.type = e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = symbol;
    push(e);
}

// Handed to parse_key_script to turn a key's name into its code; -1 stands for a name that is not
// in the table.
int key_named(std::string_view name) {
    for (const config_name& key : emulated_key_names)
        if (same_name(name, key.name)) return key.value;
    return -1;
}

class TypeFile : public testing::Test {
  protected:
    // The working directory moves into the temporary directory so that a bare name typed on the
    // LCD, such as word.txt, is found there. One frame is run after the start, because the tests
    // expect the title and prompt to be on the screen already.
    void SetUp() override {
        test::open_window(m, model_g850, 3);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        machine_start(m, run_mode::monitor);
        frame();
    }
    void TearDown() override {
        std::error_code ignored;
        // Leave the directory before dir_ is destroyed along with the fixture. The error_code
        // overload keeps a failure here from throwing out of the tear-down.
        std::filesystem::current_path(previous_, ignored);
        reset_front_end();
    }

    // One turn of the front-end: queued SDL events and due script events are gathered into the
    // input, then the machine runs a frame with it. Each call also checks that the monitor has not
    // ended.
    void frame() {
        frame_input in;
        poll_input(m, in);
        ASSERT_EQ(machine_frame(m, in).ended, run_end::running);
    }
    // Frames until done() holds; false when it did not within the limit.
    bool frames_until(const std::function<bool()>& done, int limit = 5000) {
        // The condition is tested before each frame, so one that already holds costs no frame; the
        // call after the loop judges the state left by the last frame.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    static void keys(std::string_view script, int gap = 0) {
        const key_script_result r = parse_key_script(script, gap, key_named);
        ASSERT_EQ(r.error, "");
        // Appended, so events still waiting from an earlier call keep their place ahead of the new
        // ones.
        input.script.insert(input.script.end(), r.events.begin(), r.events.end());
    }
    // The right button's pop-up, the Cursor group, its "Type.." item.
    void choose_type_file() {
        // All three clicks are queued before the single frame() below, as the pop-up takes its
        // events from the same queue once the right button opens it. The positions come from
        // layout_popup with the same corner: first with no group open (-1), then with the group's
        // list shown. Groups start at entry 1 of their column, hence 1 + group, and the 3 pixels
        // added put the pointer inside the entry.
        const int x = 20, y = 10, group = 4;
        ASSERT_STREQ(menu_groups[group].title, "Cursor");
        const int item = group_item(type_file_command);
        push_button(x, y, SDL_BUTTON_RIGHT);
        const popup_layout closed = layout_popup(x, y, -1);
        push_button(closed.groups.item_x(1 + group) + 3, closed.groups.item_y(1 + group) + 3);
        const popup_layout open = layout_popup(x, y, group);
        push_button(open.items.item_x(item) + 3, open.items.item_y(item) + 3);
        frame();
    }
    // The result counts from the start of the group, as the pop-up's item list does, and not from
    // the start of menu_commands.
    static int group_item(uint32_t command) {
        for (int i = 0; i < menu_groups[4].count; ++i)
            if (menu_commands[menu_groups[4].first + i].command == command) return i;
        return -1;
    }
    // The rows under the monitor's title.
    rows screen() const {
        rows r = lcd_text_rows(m);
        // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
        // is erased and compares equal to "".
        for (std::string& row : r) row.erase(row.find_last_not_of(' ') + 1);
        return rows(r.begin() + 1, r.begin() + 4);
    }

    std::unique_ptr<machine> owned = test::new_machine();
    // Bound to *owned, so it has to be declared after it: members are initialised in the order of
    // declaration.
    machine& m = *owned;
    testing_support::temp_dir dir_;
    std::filesystem::path previous_;
};

TEST_F(TypeFile, ThePopupChoosesAFileOnTheLcdAndTypesIt) {
    ASSERT_EQ(lcd_text_row(m, 0), "MACHINE LANGUAGE MONITOR");
    ASSERT_EQ(screen(), (rows{"*_", "", ""}));
    dir_.write("word.txt", "aB");
    choose_type_file();
    EXPECT_TRUE(system_menu_is_open(m));
    EXPECT_EQ(lcd_text_row(m, 0).substr(0, 6), "FILE:_");
    EXPECT_EQ(screen(), (rows{"", "", ""}));
    keys("word.txt{return}");
    ASSERT_TRUE(frames_until([&] { return !system_menu_is_open(m); }));
    EXPECT_EQ(screen(), (rows{"*_", "", ""})) << "the monitor's screen is back before the text comes";
    EXPECT_TRUE(typing_busy(m));
    // Closing the menu and finishing the text are waited for separately, which lets the checks in
    // between see the restored prompt while the typing is still pending.
    ASSERT_TRUE(frames_until([&] { return !typing_busy(m); }));
    // a, CAPS (which the monitor's editor takes), B.
    EXPECT_EQ(screen(), (rows{"*aB_", "", ""}));
    EXPECT_TRUE(m.typing.notes.empty());
}

TEST_F(TypeFile, EscapeGivesUpTheChoiceAndAFileThatIsNotThereIsSaid) {
    choose_type_file();
    push_key(SDL_KEYDOWN, SDLK_ESCAPE);
    push_key(SDL_KEYUP, SDLK_ESCAPE);
    ASSERT_TRUE(frames_until([&] { return !system_menu_is_open(m); }));
    EXPECT_FALSE(typing_busy(m));
    EXPECT_EQ(screen(), (rows{"*_", "", ""}));

    choose_type_file();
    keys("gone.txt{return}");
    // A closed menu alone would not do, since the failure is reported through the tools' messages;
    // both are awaited before the note is read.
    ASSERT_TRUE(frames_until([&] { return !system_menu_is_open(m) && !m.tools.messages.empty(); }));
    EXPECT_FALSE(typing_busy(m));
    ASSERT_EQ(m.typing.notes.size(), 1u);
    EXPECT_EQ(m.typing.notes[0], "gone.txt: cannot open: No such file or directory; nothing is typed");
    // The message is queued at this point; a few more frames let it reach the top row of the LCD.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(lcd_text_row(m, 0).substr(0, 21), "!CANNOT READ gone.txt");
}

TEST_F(TypeFile, EscapeStopsTheTypingAndReachesNoFurther) {
    keys("{text \"abcdefghijklmnop\"}");
    // Four characters are the prompt, two letters and the cursor, "*ab_", so Escape arrives with
    // the text begun but far from its end.
    ASSERT_TRUE(frames_until([&] { return screen()[0].size() >= 4; }));
    ASSERT_TRUE(typing_busy(m));
    push_key(SDL_KEYDOWN, SDLK_ESCAPE);
    push_key(SDL_KEYUP, SDLK_ESCAPE);
    ASSERT_TRUE(frames_until([&] { return !typing_busy(m); }, 100));
    const std::string typed = screen()[0];
    // The full line would have 18 characters: the prompt, 16 letters and the cursor. A shorter one
    // shows that the typing was cut off and did not simply finish.
    EXPECT_LT(typed.size(), std::string("*abcdefghijklmnop_").size());
    EXPECT_EQ(typed.back(), '_') << "OFF did not reach the monitor's prompt";
    for (int i = 0; i < 60; ++i) frame(); // and the monitor runs on (frame() checks it)
    EXPECT_EQ(screen()[0], typed);
}

TEST_F(TypeFile, AScriptWaitsForItsText) {
    // Were RETURN pressed before the text was typed, the monitor would answer an empty line.
    keys("{text \"zz\"}{return}{text \"q\"}", 3);
    // Both conditions are needed: before the first frame nothing is being typed yet, and only the
    // script's waiting events keep the loop from ending at once.
    ASSERT_TRUE(frames_until([&] { return input.script.empty() && !typing_busy(m); }));
    EXPECT_EQ(screen(), (rows{"*zz", " SYNTAX ERROR", "*q_"}));
}

} // namespace
} // namespace vexo
