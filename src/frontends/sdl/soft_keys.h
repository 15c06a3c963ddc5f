#pragma once
// The soft-key menu: commands for the keys a host keyboard lacks, and the pop-up that offers
// them (opened with the right mouse button). A chosen command posts a press and then a release
// message to the program's own window, which poll_input takes back one per frame.
#include <array>
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "base/model.h"
#include "base/keys.h"

namespace vexo {

struct port_state; // hw/ports.h

inline constexpr uint32_t wm_command = 0x0111;
inline constexpr uint32_t key_press_message = 0x464;   // WM_USER + 100
inline constexpr uint32_t key_release_message = 0x465; // WM_USER + 101

struct menu_command {
    uint16_t command;
    const char* item; // as the pop-up shows it; characters below 0x20 are marks of its font
    uint16_t key_code;
    const char* long_item = nullptr; // shown instead where the window has room for its list
};

// One item a line, in the order of their command codes: a new item goes at the end of its
// group, with the next free code, and the group's count grows by one.
// \x01 pi   \x02 square root   \x03 superscript 2   \x04 superscript x
// clang-format off
inline constexpr auto menu_commands = std::to_array<menu_command>({
    // Modes and power
    {40009, "BASIC",   key_basic},
    {40010, "TEXT",    key_text},
    {40011, "CONST",   key_const},
    {40012, "ANS",     key_ans},
    {40013, "OFF",     key_off},
    {40014, "ON",      key_on},
    // 2ndF, trigonometry, the display
    {40015, "2ndF",    key_2ndf},
    {40016, "sin",     key_sin},
    {40017, "cos",     key_cos},
    {40018, "tan",     key_tan},
    {40019, "F<->E",   key_fe},
    {40020, "CLS",     key_cls},
    // Functions, angles
    {40021, "nPr",     key_npr},
    {40022, "->DEG",   key_deg},
    {40023, "ln",      key_ln},
    {40024, "log",     key_log},
    {40025, "1/x",     key_rcp},
    {40026, "MDF",     key_mdf},
    // Powers and brackets
    {40027, "\x01",    key_pi},
    {40028, "\x02x",   key_sqr},
    {40029, "x\x03",   key_squ},
    {40030, "y\x04",   key_caret},
    {40031, "(",       key_open_paren},
    {40032, ")",       key_close_paren},
    // Cursor and the rest
    {40033, "Kana",    key_kana},
    {40034, "RESET",   key_reset},
    {40035, "Up",      key_up},
    {40036, "Down",    key_down},
    {40037, "Left",    key_left},
    {40038, "Right",   key_right},
    {40039, "Space",   key_space},
    {40040, "Menu",    key_menu}, // the system menu; a short label keeps the list in small windows
    // No key: a text file chosen on the LCD is typed (machine/typing.h). The short label is for the
    // narrowest windows, where the list's three columns must fit in 145 pixels.
    {40041, "Type..",  key_none, "Type a text file..."},
    // No key: the machine's state into a slot, and back (frontends/sdl/state_slots.h); short labels
    // for the narrowest windows again.
    {40042, "Sv1",     key_none, "Save 1"},
    {40043, "Sv2",     key_none, "Save 2"},
    {40044, "Sv3",     key_none, "Save 3"},
    {40045, "Sv4",     key_none, "Save 4"},
    {40046, "Ld1",     key_none, "Load 1"},
    {40047, "Ld2",     key_none, "Load 2"},
    {40048, "Ld3",     key_none, "Load 3"},
    {40049, "Ld4",     key_none, "Load 4"},
});
// clang-format on

struct menu_group {
    const char* title;
    int first; // index into menu_commands
    int count;
    const char* short_title; // where the window is too narrow for the titles' columns
};

// clang-format off
// Short titles: at one pixel per dot the window is 145 pixels wide; shorter ones still where
// that window's height puts the groups in three columns.
inline constexpr auto menu_groups = std::to_array<menu_group>({
    {"Modes",    0, 6, "Mode"},
    {"sin cos",  6, 6, "sin"},
    {"Math",    12, 6, "Math"},
    {"Powers",  18, 6, "Pow"},
    {"Cursor",  24, 9, "Cur"},
    {"State",   33, 8, "Stat"},
});
// clang-format on

// The groups cover the items in order, each once.
constexpr bool menu_groups_cover_commands() {
    int next = 0;
    for (const menu_group& g : menu_groups) {
        if (g.first != next || g.count < 1) return false;
        next += g.count;
    }
    return next == static_cast<int>(menu_commands.size());
}
static_assert(menu_groups_cover_commands());

// The command that opens the chooser of a text file to type, rather than pressing a key.
inline constexpr uint32_t type_file_command = 40041;
// The commands that save the state into slots 1 to 4, and those that load it.
inline constexpr uint32_t state_save_command = 40042;
inline constexpr uint32_t state_load_command = 40046;

// The key code of a menu command; -1 when the command is not in the menu.
int menu_command_key(uint32_t command);
// As a menu command arriving at the window: posts the press and the release of its key.
void run_menu_command(uint32_t command);

// Where the pop-up puts its boxes and items, opened at (x, y) with a group's list shown.
struct popup_box {
    int x = 0, y = 0, w = 0, h = 0;
    int columns = 1, rows_per_column = 1;
    int item_width = 0, item_height = 0;
    int count = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    // The item at a point, or -1.
    int item_at(int px, int py) const;
    // Top left corner of an item.
    int item_x(int index) const;
    int item_y(int index) const;
};

struct popup_layout {
    popup_box groups; // the "Keys" title, then one entry per group
    popup_box items;  // the open group's commands (count 0 when none is open)
    int open_group = -1;
    bool long_labels = false; // the window has room for every list with its long labels
    bool short_titles = false; // the window has no room for the groups' titles in full
};

// The label an item shows in a layout.
const char* menu_item_label(const menu_command& command, bool long_labels);

popup_layout layout_popup(int x, int y, int open_group);

// The pop-up is a state of the window's one loop, not a loop of its own: opened at (x, y), it
// takes the mouse and Escape while the frames, the pseudo-terminal and the debugger go on; the
// picture under it stands still until it closes. Needs the window.
void popup_open(int x, int y);
bool popup_is_open();
// One host event while the pop-up is open: the command chosen (which closes it), or 0 while it
// stays open or when the event closed it without a choice.
uint32_t popup_event(const SDL_Event& event);
// Closes it, giving the window its picture back.
void popup_close();

// The panel of on-screen keys. A key held down, by the pen, the keyboard or a menu command, is
// drawn pressed: its face and legend colours swapped.
struct key_panel_state {
    std::array<bool, soft_key_slots> shown_down{}; // as each key was last drawn
};
extern key_panel_state key_panel;

// Whether the machine has the key of an on-screen key's slot down; the menu's key, which is
// no key of the machine, is down while the pen holds it.
bool on_screen_key_down(const port_state& ports, int slot);
// Draws one key, pressed or not, into the window (no SDL update).
void draw_on_screen_key(int slot, bool pressed);
// Draws every key as let go (no SDL update).
void draw_key_panel();
// Redraws the keys that went down or came up since they were drawn and hands SDL their
// rectangles; the number redrawn.
int key_panel_refresh(const port_state& ports);

} // namespace vexo
