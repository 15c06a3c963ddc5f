// Host events into the emulated keyboard: the key map, key actions, lock keys, the pen, quit,
// the scripted queue and the soft-key menu's window messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "frontends/sdl/main_loop.h"
#include "config/settings.h"
#include "cpu/z80.h"
#include "frontends/sdl/caption.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/soft_keys.h"
#include "host_fixture.h"
#include "base/keys.h"
#include "hw/ports.h"
#include "platform/platform.h"
#include "support/drive.h"
#include "tools/menu.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/window_messages.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

// SDL_PushEvent takes a pointer to a non-const event, hence the copy. A failed ASSERT leaves only
// this helper; the test itself goes on.
void push(const SDL_Event& event) {
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 0);
}
// mod: the lock lights after the event, as SDL reports them.
void push_key(Uint8 type, int symbol, int mod = 0) {
    // SDL_Event is a union, so it is zeroed first to keep fields that are not set from holding
    // leftovers.
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(symbol);
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    push(e);
}
// The coordinates are window pixels, the same space as the layout's key rectangles and the
// pop-up's lists.
void push_button(Uint8 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = Uint16(x);
    e.button.y = Uint16(y);
    push(e);
}
void push_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = Uint16(x);
    e.motion.y = Uint16(y);
    push(e);
}
void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
}

// Each test types into a machine of its own, m, shown in the window.
class Input : public testing::Test {
  protected:
    // The soft keys are shown, so the layout has the key rectangles that the pen tests aim at.
    void SetUp() override { test::open_window(m, model_g850, 3, true); }
    void TearDown() override { reset_front_end(); }

    // Matrix codes count from 1, eight to a byte: code 9 is bit 0 of key_matrix[1]. It holds for
    // codes 1 to 80 only; ON, SHIFT and the pins are kept in other fields.
    bool key_down(int code) const { return (m.ports.key_matrix[(code - 1) / 8] >> ((code - 1) % 8)) & 1; }

    // Must stay declared before m, since members are initialised in that order and m refers to
    // what this owns.
    std::unique_ptr<machine> owned = test::new_machine();
    machine& m = *owned;
};

// The table pairs SDL key symbols with emulated key codes; a code of 0 means that the host key is
// not bound.
TEST(DefaultHostKeyMap, BindsTheHostKeyboard) {
    const auto map = default_host_key_map();
    struct case_ {
        int symbol, code;
    };
    // clang-format off
    const case_ cases[] = {
        {'a', 9},    {'q', 2},    {'p', 57},   {'m', 23},   {'l', 41},   {'0', 36},   {'9', 62},
        {256, 36},   {265, 62},   {'+', 39},   {',', 24},   {'-', 47},   {'.', 37},   {'/', 63},
        {';', 42},   {'=', 38},   {266, 37},   {267, 63},   {269, 47},   {270, 39},   {272, 38},
        {'*', 55},   {268, 55},   {'(', 70},   {')', 64},   {'[', 70},   {']', 64},   {'\\', 63},
        {13, 40},    {271, 40},   {' ', 30},   {9, 29},     {8, 58},     {127, 58},   {277, 51},
        {273, 32},   {274, 31},   {275, 34},   {276, 33},   {27, 1},     {320, 1},    {19, 81},
        {318, 81},   {12, 80},    {278, 80},   {303, 256},  {304, 256},  {315, 3072}, {319, 3072},
        {'\'', 0},   {'^', 0},    {'@', 0},    {282, 0},    {300, 0},    {301, 0},    {0, 0},
        {316, 3328}, // print: the screenshot key
        {293, 3072}, // F12: the system menu
        {291, 4352}, // F10: the other machine on the cable
    };
    // clang-format on
    for (const case_& c : cases) EXPECT_EQ(map[c.symbol], c.code) << "symbol " << c.symbol;
    // The cases above name only some of the symbols. Counting the bound ones also catches a
    // binding added or lost elsewhere in the map.
    int bound = 0;
    for (uint16_t code : map) bound += code != 0;
    EXPECT_EQ(bound, 26 + 10 + 10 + 8 + 6 + 5 + 11 + 10 + 3);
}

// cause is what key_press returns: 1 for a matrix key or SHIFT, 2 for ON, and 0 for keys that act
// in another way, such as reset and the pins.
TEST_F(Input, KeyActionsByCode) {
    struct case_ {
        const char* name;
        int code;
        int cause;
        bool (*down)(const machine& m);
    };
    // The checks look at raw state to fix the bit layout: code 80 is the top bit of the tenth
    // matrix byte, and the pin keys lie 256 apart, so pin 8 is key_pin1 + 7 * 256.
    const case_ cases[] = {
        {"first matrix key", 1, 1, [](const machine& m) { return m.ports.key_matrix[0] == 0x01; }},
        {"last matrix key", 80, 1, [](const machine& m) { return m.ports.key_matrix[9] == 0x80; }},
        {"ON", key_on, 2, [](const machine& m) { return m.ports.on_key == 0x80; }},
        {"shift", key_shift, 1, [](const machine& m) { return m.ports.shift_key == 0x01; }},
        {"reset", key_reset, 0, [](const machine& m) { return m.boot.reset_request; }},
        {"pin 1", key_pin1, 0, [](const machine& m) { return m.ports.pin_inputs == 0x01; }},
        {"pin 8", key_pin1 + 7 * 256, 0, [](const machine& m) { return m.ports.pin_inputs == 0x80; }},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from clear state each time, so a bit left by one case cannot satisfy the next.
        m.ports = {};
        m.boot = {};
        EXPECT_EQ(key_press(m, c.code), c.cause);
        EXPECT_TRUE(c.down(m));
        key_release(m, c.code);
        EXPECT_EQ(m.ports.key_matrix, (port_state{}.key_matrix));
        EXPECT_EQ(m.ports.on_key | m.ports.shift_key | m.ports.pin_inputs, 0);
        EXPECT_FALSE(m.boot.reset_request);
    }
    // Codes that are no key: the one below the matrix, those past ON, and values just beside a
    // pin's code. They must change nothing rather than be rounded to a neighbour.
    for (int code : {0, 82, 255, key_pin1 + 1, key_pin1 + 7 * 256 + 1}) {
        SCOPED_TRACE(code);
        m.ports = {};
        EXPECT_EQ(key_press(m, code), 0);
        key_release(m, code);
        EXPECT_EQ(m.ports.key_matrix, (port_state{}.key_matrix));
        EXPECT_EQ(m.ports.pin_inputs, 0);
    }
}

// The press does nothing and the release flips the state, so holding the key cannot toggle it
// repeatedly. The second release, with no press before it, turns it off again.
TEST_F(Input, TraceTogglesOnRelease) {
    EXPECT_EQ(key_press(m, key_trace), 0);
    EXPECT_EQ(m.cpu.trace_on, 0);
    key_release(m, key_trace);
    EXPECT_NE(m.cpu.trace_on, 0);
    key_release(m, key_trace);
    EXPECT_EQ(m.cpu.trace_on, 0);
}

TEST_F(Input, PinKeysShowInTheCaption) {
    m.config.serial_test = 1;
    m.ports.pin_mode = 0;
    caption_refresh(m);
    // The fifth pin, bit 4 of pin_inputs. The caption is worked out from the ports, so it changes
    // at the next refresh and not at the key press.
    key_press(m, key_pin1 + 4 * 256); // Din
    caption_refresh(m);
    EXPECT_EQ(caption.text, window_title(m.config.model->name) + " - 3in 3out [---- ---- --- ---- Din ---]");
    key_release(m, key_pin1 + 4 * 256);
    caption_refresh(m);
    EXPECT_EQ(caption.text, window_title(m.config.model->name) + " - 3in 3out [---- ---- --- ---- --- ---]");
}

TEST_F(Input, MenuReleaseInsideTheMenuDoesNothing) {
    // Two different bytes, before and after opening, show which picture was saved.
    m.lcd.lcd_vram[0] = 0x5A; // the machine's picture, which the menu keeps
    system_menu_open(m);
    m.lcd.lcd_vram[0] = 0xA5; // the menu's own drawing
    EXPECT_EQ(key_press(m, key_menu), 0);
    key_release(m, key_menu);
    EXPECT_TRUE(system_menu_is_open(m)) << "the open menu stays open";
    // Opening again would have saved the menu's own 0xA5 over the machine's 0x5A, and closing
    // could no longer bring the picture back.
    EXPECT_EQ(m.menu_saved.lcd.lcd_vram[0], 0x5A) << "and is not opened again over itself";
}

// poll_input passes on the cause of a press, 1 or 2, and gives 0 for a release, an unbound key or
// an empty queue.
TEST_F(Input, HostKeysThroughTheMap) {
    push_key(SDL_KEYDOWN, 'a');
    EXPECT_EQ(poll_input(m), 1);
    EXPECT_TRUE(key_down(9));
    push_key(SDL_KEYUP, 'a');
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_FALSE(key_down(9));
    push_key(SDL_KEYDOWN, 19); // pause: ON
    EXPECT_EQ(poll_input(m), 2);
    EXPECT_EQ(m.ports.on_key, 0x80);
    push_key(SDL_KEYDOWN, 282); // F1: not bound
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_EQ(poll_input(m), 0) << "empty queue";
}

TEST_F(Input, OneKeyChangePerCallPastSymbolZeroAndMotion) {
    // Symbol 0 stands for no key, so it is passed over without using up the call: the first poll
    // already presses 'q'.
    push_key(SDL_KEYDOWN, 0);
    push_key(SDL_KEYDOWN, 'q');
    push_key(SDL_KEYDOWN, 'w');
    EXPECT_EQ(poll_input(m), 1);
    EXPECT_TRUE(key_down(2));
    EXPECT_FALSE(key_down(3));
    EXPECT_EQ(poll_input(m), 1);
    EXPECT_TRUE(key_down(3));

    // Mouse motion takes no frame of its own: the key behind it comes in the same call, and a
    // queue full of motion never holds a key back.
    for (int i = 0; i < 20; ++i) push_motion(i, 5);
    push_key(SDL_KEYDOWN, 'e');
    push_motion(5, 6);
    push_key(SDL_KEYUP, 'e');
    EXPECT_EQ(poll_input(m), 1) << "past the motion";
    EXPECT_TRUE(key_down(4));
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_FALSE(key_down(4)) << "the release, the next call";
}

TEST_F(Input, LockKeysArePressedForATenthOfASecond) {
    // The default map leaves this symbol unbound, so the test binds it itself.
    input.host_key_map[301] = 27; // capslock -> the emulated CAPS key
    // A tenth of a second at 60 frames is 6 frames. The first poll presses the key, it is still
    // down before each of the next six, and the sixth of them lets it go.
    settings.machine.refresh = 60;
    push_key(SDL_KEYDOWN, 301, KMOD_CAPS); // the light goes on
    EXPECT_EQ(poll_input(m), 1);
    for (int frame = 1; frame <= 6; ++frame) {
        EXPECT_TRUE(key_down(27)) << frame;
        poll_input(m);
    }
    EXPECT_FALSE(key_down(27));
    // The mod is 0 here, so the light has gone out since the press. The emulated key toggles by
    // being pressed, so this release must press it once more.
    push_key(SDL_KEYUP, 301); // and off: a release is one more press
    EXPECT_EQ(poll_input(m), 1);
    EXPECT_TRUE(key_down(27));
    // The countdown for this lock key starts again at the full 6 frames.
    EXPECT_EQ(input.lock_key_countdown[1], 6);
}

// Keys typed while a lock key is held wait until it is up and a frame has passed, then come
// one a frame in the order typed; a lock key among them waits its turn and holds back the
// rest again. An SDL that reports a lock key down and up at each press gives one press.
// Each frame's line shows the watched keys that are down after it.
TEST_F(Input, KeysTypedWhileALockKeyIsHeldComeAfterIt) {
    input.host_key_map[300] = key_kana;     // numlock
    input.host_key_map[301] = key_capslock; // capslock
    // 30 / 10 gives the three frames in which a lock key shows in the tables below.
    settings.machine.refresh = 30;                  // a lock key is held three frames
    struct watched {
        int code;
        char letter;
    };
    // A frame's text lists the keys in this order, so 'C' comes before 'd' whichever of them was
    // pressed first.
    const watched keys[] = {{key_capslock, 'C'}, {key_kana, 'N'}, {key_d, 'd'}, {key_e, 'e'}};
    struct event {
        int frame; // pushed before this frame's poll
        Uint8 type;
        int symbol;
        int mod = 0;
    };
    struct case_ {
        const char* name;
        std::vector<event> events;
        std::vector<std::string> frames;
    };
    // In the first case frames 1 to 3 hold the lock key, frame 4 lets it go, and the waiting
    // events follow one a frame: 'd' down in 5, up in 6, 'e' down in 7. In the third the light is
    // unchanged between down and up, so the up adds no press. In the last the up comes with the
    // light out, so C is pressed again in frame 6, while 'd', never released, stays down to the
    // end.
    const case_ cases[] = {
        {"typed at once",
         {{1, SDL_KEYDOWN, 301, KMOD_CAPS},
          {1, SDL_KEYDOWN, 'd'},
          {1, SDL_KEYUP, 'd'},
          {1, SDL_KEYDOWN, 'e'}},
         {"C", "C", "C", "", "d", "", "e", "e"}},
        {"typed over several frames, and after",
         {{1, SDL_KEYDOWN, 301, KMOD_CAPS},
          {2, SDL_KEYDOWN, 'd'},
          {4, SDL_KEYUP, 'd'},
          {8, SDL_KEYDOWN, 'e'}},
         {"C", "C", "C", "", "d", "", "", "e"}},
        {"a lock key reported down and up",
         {{1, SDL_KEYDOWN, 301, KMOD_CAPS},
          {1, SDL_KEYUP, 301, KMOD_CAPS},
          {1, SDL_KEYDOWN, 'd', KMOD_CAPS},
          {1, SDL_KEYUP, 'd', KMOD_CAPS},
          {7, SDL_KEYDOWN, 301},
          {7, SDL_KEYUP, 301}},
         {"C", "C", "C", "", "d", "", "C", "C", "C", "", ""}},
        {"a second lock key in the queue",
         {{1, SDL_KEYDOWN, 301, KMOD_CAPS},
          {1, SDL_KEYDOWN, 'd'},
          {1, SDL_KEYUP, 301},
          {1, SDL_KEYDOWN, 300, KMOD_NUM},
          {1, SDL_KEYDOWN, 'e'}},
         {"C", "C", "C", "", "d", "Cd", "Cd", "Cd", "d", "Nd", "Nd", "Nd", "d", "de"}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        m.ports = {};
        // This also replaces the key map, which is why the two lock keys are bound again below;
        // 'd' and 'e' need no binding of their own.
        input = {};
        input.host_key_map[300] = key_kana;
        input.host_key_map[301] = key_capslock;
        std::vector<std::string> frames;
        // Frames count from 1, as in the events, and the expected list sets how many are run.
        for (int frame = 1; frame <= static_cast<int>(c.frames.size()); ++frame) {
            for (const event& e : c.events)
                if (e.frame == frame) push_key(e.type, e.symbol, e.mod);
            poll_input(m);
            std::string down;
            for (const watched& k : keys)
                if (key_down(k.code)) down += k.letter;
            frames.push_back(down);
        }
        EXPECT_EQ(frames, c.frames);
        // Nothing may be left waiting, or a key would come out in a later frame that the table
        // does not show.
        EXPECT_TRUE(input.held_keys.empty());
    }
}

// SHIFT let go before the key it shifts goes up with that key, so the key is never seen alone.
TEST_F(Input, ShiftGoesUpWithTheKeyItShifts) {
    // All six are queued at once and taken one a poll. The third, SHIFT up, shows no change
    // because 'd' is still down; the fourth lets both go. The last pair has no other key down, so
    // SHIFT goes up at once.
    const std::pair<Uint8, int> events[] = {{SDL_KEYDOWN, 304}, {SDL_KEYDOWN, 'd'}, {SDL_KEYUP, 304},
                                            {SDL_KEYUP, 'd'},   {SDL_KEYDOWN, 304}, {SDL_KEYUP, 304}};
    for (const auto& [type, symbol] : events) push_key(type, symbol);
    std::vector<std::string> frames;
    for (int frame = 0; frame < 6; ++frame) {
        poll_input(m);
        frames.push_back(std::string(m.ports.shift_key != 0 ? "S" : "") + (key_down(key_d) ? "d" : ""));
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"S", "Sd", "Sd", "", "S", ""}));
}

// At 5 frames a second a tenth of a second is less than one frame. The key must still be down for
// one poll and up at the next, not be missed or stay stuck.
TEST_F(Input, LockKeyIsReleasedEvenAtLowRefresh) {
    input.host_key_map[302] = 27;
    settings.machine.refresh = 5;
    push_key(SDL_KEYDOWN, 302);
    poll_input(m);
    EXPECT_TRUE(key_down(27));
    poll_input(m);
    EXPECT_FALSE(key_down(27));
}

TEST_F(Input, PenOnTheKeyPanel) {
    // Copied while the panel is shown; the last case uses the same place with the panel hidden.
    const host_rect basic = video.layout.key_rect[25], on = video.layout.key_rect[81];
    struct case_ {
        const char* name;
        bool software_key;
        int x, y;
        int cause, pen;
    };
    // A key's rectangle leaves out its right and bottom edges: x + w - 1 still hits ON, and x + w
    // misses it.
    const case_ cases[] = {
        {"BASIC", true, basic.x + 3, basic.y + 3, 1, 25},
        {"ON", true, on.x + on.w - 1, on.y + on.h - 1, 2, 81},
        {"just outside ON", true, on.x + on.w, on.y, 0, 0},
        {"the LCD", true, 60, 20, 0, 0},
        {"panel hidden", false, basic.x + 3, basic.y + 3, 0, 0},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        m.ports = {};
        input.pen_key = 0;
        // Only the setting changes, not the layout, so the hidden panel's rectangles still exist
        // and the setting alone must keep the pen off them.
        settings.software_key = c.software_key;
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.x, c.y);
        EXPECT_EQ(poll_input(m), c.cause);
        EXPECT_EQ(input.pen_key, c.pen);
        push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.x, c.y);
        EXPECT_EQ(poll_input(m), 0);
        // The button's release also ends the pen's hold on the key. With no key under the pen it
        // has to be harmless too.
        EXPECT_EQ(input.pen_key, 0);
        EXPECT_EQ(m.ports.key_matrix, (port_state{}.key_matrix));
        EXPECT_EQ(m.ports.on_key, 0);
    }
}

// With this setting a close request becomes a press of the OFF key, so the machine can switch
// itself off instead of the program ending.
TEST_F(Input, CloseAsOffPressesOff) {
    settings.close_as_off = 1;
    push_quit();
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_TRUE(key_down(key_off));
}

using InputDeathTest = Input;

// The suite's name ends in DeathTest so that GoogleTest runs it before the others.
TEST_F(InputDeathTest, ClosingTheWindowEndsTheProgram) {
    // This style runs the test program anew for the child instead of only forking, which matters
    // because SDL may have threads running by now.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test::open_window(m, model_g850);
            push_quit();
            run_machine(m, run_mode::rom); // the host's loop ends the run at the close, as OFF does
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(Input, ScriptComesFirstOneStepPerCall) {
    push_key(SDL_KEYDOWN, 'w');
    // The wait of 2 takes the second and third calls, so the release comes with the fourth and the
    // host's 'w', queued before the script was set, with the fifth.
    input.script = {{scripted_event::press, 9}, {scripted_event::wait, 2}, {scripted_event::release, 9}};
    EXPECT_EQ(poll_input(m), 1);
    EXPECT_TRUE(key_down(9));
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_TRUE(key_down(9));
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_FALSE(key_down(9));
    EXPECT_FALSE(key_down(3)) << "the host's key waits behind the script";
    EXPECT_EQ(poll_input(m), 1);
    EXPECT_TRUE(key_down(3));
}

// The queue of window messages belongs to the platform layer; until it exists these wait.
bool window_messages_work() {
    // Sends an all-zero message through the queue; the variables below start at 1, so reading 0
    // back shows that they were really written.
    post_window_message(0, 0);
    uint32_t message = 1, wparam = 1;
    return take_window_message(&message, &wparam) && message == 0;
}

TEST_F(Input, MenuCommandPressesInOneFrameAndReleasesInTheNext) {
    if (!window_messages_work()) GTEST_SKIP() << "no window-message queue yet";
    // The command is not carried out in the poll that takes it: that poll presses nothing, the
    // second presses RESET and the third releases it.
    post_window_message(wm_command, 40034); // RESET
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_FALSE(m.boot.reset_request);
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_TRUE(m.boot.reset_request);
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_FALSE(m.boot.reset_request);

    // A code read without the mask would be 65617 and match no key; with it 81 remains, which is
    // ON, hence cause 2.
    post_window_message(key_press_message, 0x10000 | 81); // only the low 16 bits are the code
    EXPECT_EQ(poll_input(m), 2);
    post_window_message(key_release_message, 81);
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_EQ(m.ports.on_key, 0);
    post_window_message(wm_command, 40001); // the menu's own button: nothing
    // Polled twice, because a command's key would be pressed only in the poll after the one that
    // takes it.
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_EQ(poll_input(m), 0);
}

// Two results mean that no key is pressed: key_none for a command that does something else, and -1
// for an id with no command behind it.
TEST(MenuCommands, MapToKeyCodes) {
    EXPECT_EQ(menu_command_key(40009), 25);
    EXPECT_EQ(menu_command_key(40034), 512);
    EXPECT_EQ(menu_command_key(40039), 30);
    EXPECT_EQ(menu_command_key(40040), 3072);
    EXPECT_EQ(menu_command_key(40001), -1);
    EXPECT_EQ(menu_command_key(type_file_command), key_none) << "types a file, presses no key";
    EXPECT_EQ(menu_command_key(state_save_command), key_none) << "saves a state, presses no key";
    EXPECT_EQ(menu_command_key(40050), -1);
    int total = 0;
    // The groups must divide menu_commands without gap or overlap, each starting where the one
    // before it ended.
    for (const menu_group& g : menu_groups) {
        EXPECT_EQ(g.first, total) << g.title;
        total += g.count;
    }
    EXPECT_EQ(total, int(menu_commands.size()));
    // Ids run on from 40009 in table order, so an id and a place in the table can be worked out
    // from each other.
    for (std::size_t i = 0; i < menu_commands.size(); ++i) EXPECT_EQ(menu_commands[i].command, 40009 + i);
}

class Popup : public Input {};

// Opens the pop-up at (x, y) and hands it the queued events, as the window's loop does: the
// command chosen, 0 when it closed without one or is still open.
uint32_t popup_choice(int x, int y) {
    // The events are queued before this call. The loop ends as soon as the pop-up closes, which
    // leaves later events in the queue.
    popup_open(x, y);
    uint32_t chosen = 0;
    SDL_Event event;
    while (popup_is_open() && SDL_PollEvent(&event)) chosen = popup_event(event);
    return chosen;
}

// Clicks at the middle of an entry of the groups list or of the open group's items.
void click_group(int x, int y, int group) {
    // The group index is moved on by one because the list has an entry ahead of the first group.
    // The position must be the one the pop-up opens at, or the click lands elsewhere.
    const popup_layout l = layout_popup(x, y, -1);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, l.groups.item_x(1 + group) + 3,
                l.groups.item_y(1 + group) + 3);
}
void click_item(int x, int y, int group, int item, Uint8 type = SDL_MOUSEBUTTONDOWN) {
    // Where the items lie is asked for with their group open, so the group has to be opened by an
    // earlier event for the click to count.
    const popup_layout l = layout_popup(x, y, group);
    push_button(type, SDL_BUTTON_LEFT, l.items.item_x(item) + 3, l.items.item_y(item) + 3);
}

TEST_F(Popup, ChoosesACommand) {
    struct case_ {
        int group, item;
        uint32_t command;
    };
    // The ids follow from the groups' places in the table: group 4 starts at entry 24, so its item
    // 1 is entry 25 and gives 40009 + 25 = 40034.
    const case_ cases[] = {{0, 0, 40009}, {1, 5, 40020}, {4, 1, 40034}, {4, 6, 40039}, {4, 7, 40040}};
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " item " << c.item);
        click_group(20, 10, c.group);
        click_item(20, 10, c.group, c.item);
        EXPECT_EQ(popup_choice(20, 10), c.command);
    }
}

// The window's loop goes on while the pop-up shows: its frames take no key, and the command
// chosen reaches the machine as the key's press and release in the frames after.
TEST_F(Popup, IsAStateOfTheLoopAndItsCommandReachesTheMachine) {
    // This form of poll_input also hands back the frame's key changes, each with its code and
    // direction, so the order can be checked and not just the final state.
    const auto frame = [this] {
        frame_input in;
        poll_input(m, in);
        return in;
    };
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 10);
    EXPECT_EQ(frame().count, 0);
    ASSERT_TRUE(popup_is_open());
    // The same key would be pressed at once without the pop-up; here it is taken from the queue
    // and dropped.
    push_key(SDL_KEYDOWN, 'a');
    push_motion(30, 20);
    EXPECT_EQ(frame().count, 0) << "a key while the pop-up shows goes nowhere";
    EXPECT_TRUE(popup_is_open());
    click_group(20, 10, 0);
    click_item(20, 10, 0, 0); // BASIC
    frame();
    EXPECT_FALSE(popup_is_open());
    std::vector<std::pair<int, bool>> changes;
    // Four frames leave room for the press and the release, and would show any change beyond those
    // two.
    for (int i = 0; i < 4; ++i) {
        const frame_input in = frame();
        for (int k = 0; k < in.count; ++k) changes.emplace_back(in.changes[k].code, in.changes[k].down);
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{key_basic, true}, {key_basic, false}}));
}

TEST_F(Popup, HoverOpensAGroupAndReleaseChooses) {
    const popup_layout l = layout_popup(20, 10, -1);
    // Entry 3 is group 2, as entry 0 is not a group. Moving over it opens its items without a
    // click, so a menu can be used by dragging and letting go; item 4 of that group is table entry
    // 16, id 40025.
    push_motion(l.groups.item_x(3) + 2, l.groups.item_y(3) + 2); // F3
    click_item(20, 10, 2, 4, SDL_MOUSEBUTTONUP);                 // 1/x
    EXPECT_EQ(popup_choice(20, 10), 40025u);
}

TEST_F(Popup, ClosesWithoutACommandAndRestoresThePicture) {
    // Keeps each byte of the window, row padding included, as it is before the pop-up is drawn.
    const std::vector<uint8_t> before(static_cast<uint8_t*>(video.screen->pixels),
                                      static_cast<uint8_t*>(video.screen->pixels) +
                                          video.pitch * video.screen->h);
    push_key(SDL_KEYDOWN, SDLK_ESCAPE);
    EXPECT_EQ(popup_choice(20, 10), 0u);
    // The far corner lies outside both lists, so the click closes the pop-up without choosing.
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, video.screen->w - 1, video.screen->h - 1);
    EXPECT_EQ(popup_choice(20, 10), 0u);
    const std::vector<uint8_t> after(static_cast<uint8_t*>(video.screen->pixels),
                                     static_cast<uint8_t*>(video.screen->pixels) +
                                         video.pitch * video.screen->h);
    EXPECT_EQ(before, after);
}

TEST_F(Popup, QuitWhileOpenReachesPollInput) {
    // Makes the close visible as a key press, so the test can see it without the program ending.
    settings.close_as_off = 1;
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 10);
    push_quit();
    // One poll opens the pop-up, closes it because of the quit and then handles the quit itself;
    // if the pop-up swallowed it, the user would have to close the window twice.
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_FALSE(popup_is_open());
    EXPECT_TRUE(key_down(key_off)) << "the close goes on as without the pop-up, in the same frame";
}

TEST_F(Popup, RightButtonIsNotThePen) {
    // The click lands on a soft key on purpose: the left button would press it, and the right one
    // must open the pop-up there instead.
    const host_rect basic = video.layout.key_rect[25];
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, basic.x + 2, basic.y + 2);
    // Closes the pop-up within the same poll, so nothing is chosen and no key can come from it.
    push_key(SDL_KEYDOWN, SDLK_ESCAPE);
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_FALSE(key_down(25));
    EXPECT_EQ(input.pen_key, 0);
}

TEST_F(Popup, ChosenCommandPostsPressAndRelease) {
    if (!window_messages_work()) GTEST_SKIP() << "no window-message queue yet";
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 10);
    click_group(20, 10, 0);
    click_item(20, 10, 0, 0); // BASIC
    // The whole choice is made in this poll, but the key is only posted: the next poll presses it
    // and the one after releases it, so the machine sees it down for a frame.
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_FALSE(key_down(25));
    EXPECT_EQ(poll_input(m), 1);
    EXPECT_TRUE(key_down(25));
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_FALSE(key_down(25));
}

TEST_F(Popup, SystemMenuItemOpensTheSystemMenu) {
    if (!window_messages_work()) GTEST_SKIP() << "no window-message queue yet";
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 10);
    click_group(20, 10, 4);
    click_item(20, 10, 4, 7); // the last of the Cursor list
    EXPECT_EQ(poll_input(m), 0);
    EXPECT_FALSE(system_menu_is_open(m));
    // The menu key acts on its release, so after the poll that makes the choice this one only
    // presses it, and the menu opens with the third.
    poll_input(m);
    EXPECT_FALSE(system_menu_is_open(m)) << "pressed";
    poll_input(m);
    EXPECT_TRUE(system_menu_is_open(m)) << "released";
}

TEST_F(Popup, FitsTheWindowAtEveryZoom) {
    for (int model : {model_e200, model_g850})
        for (int z : {1, 2, 3, 4, 8}) {
            SCOPED_TRACE(testing::Message() << "model " << model << " zoom " << z);
            test::open_window(m, model, z);
            const int w = video.screen->w, h = video.screen->h;
            for (int group = 0; group < static_cast<int>(menu_groups.size()); ++group) {
                // The far corner is the hardest place: lists drawn right and down from there would
                // lie wholly outside, so both must be moved back in.
                const popup_layout l = layout_popup(w - 1, h - 1, group);
                for (const popup_box* b : {&l.groups, &l.items}) {
                    EXPECT_GE(b->x, 0);
                    EXPECT_GE(b->y, 0);
                    EXPECT_LE(b->x + b->w, w);
                    EXPECT_LE(b->y + b->h, h);
                }
                const int last = l.items.count - 1;
                // Goes from the last entry to its place and back, which shows that it can still be
                // hit after the list was moved.
                EXPECT_EQ(l.items.item_at(l.items.item_x(last) + 1, l.items.item_y(last) + 1), last);
            }
        }
}

} // namespace
} // namespace vexo
