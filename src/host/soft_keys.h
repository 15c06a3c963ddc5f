#pragma once
// The soft-key menu: commands for the keys a host keyboard lacks, and the pop-up that offers
// them (opened with the right mouse button). A chosen command posts a press and then a release
// message to the program's own window, which poll_input takes back one per frame.
#include <array>
#include <cstdint>

#include "hw/keys.h"

namespace vexo {

inline constexpr uint32_t wm_command = 0x0111;
inline constexpr uint32_t key_press_message = 0x464;   // WM_USER + 100
inline constexpr uint32_t key_release_message = 0x465; // WM_USER + 101

struct menu_command {
    uint16_t command;
    const char* item;
    uint16_t key_code;
};

// clang-format off
inline constexpr std::array<menu_command, 32> menu_commands{{
    {40009, "BASIC", key_basic}, {40010, "TEXT", key_text}, {40011, "CONST", key_const}, {40012, "ANS", key_ans},
    {40013, "OFF", key_off},     {40014, "ON", key_on},     {40015, "2ndF", key_2ndf},   {40016, "sin", key_sin},
    {40017, "cos", key_cos},     {40018, "tan", key_tan},   {40019, "F<->E", key_fe},    {40020, "CLS", key_cls},
    {40021, "nPr", key_npr},     {40022, "->DEG", key_deg}, {40023, "ln", key_ln},       {40024, "log", key_log},
    {40025, "1/x", key_rcp},     {40026, "MDF", key_mdf},   {40027, "PI", key_pi},       {40028, "sqr", key_sqr},
    {40029, "squ", key_squ},     {40030, "yx^", key_caret}, {40031, "(", key_open_paren}, {40032, ")", key_close_paren},
    {40033, "Kana", key_kana},   {40034, "RESET", key_reset}, {40035, "Up", key_up},    {40036, "Down", key_down},
    {40037, "Left", key_left},   {40038, "Right", key_right}, {40039, "Space", key_space},
    {40040, "System menu", key_menu},
}};
// clang-format on

struct menu_group {
    const char* title;
    int first; // index into menu_commands
    int count;
};

// clang-format off
// The system menu has a group of its own: its long label would widen the "more" list past
// the smallest windows.
inline constexpr std::array<menu_group, 6> menu_groups{{
    {"F1", 0, 6}, {"F2", 6, 6}, {"F3", 12, 6}, {"F4", 18, 6}, {"more", 24, 7}, {"menu", 31, 1},
}};
// clang-format on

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
    popup_box groups; // the "Keys" title, then F1 .. more
    popup_box items;  // the open group's commands (count 0 when none is open)
    int open_group = -1;
};

popup_layout layout_popup(int x, int y, int open_group);

// Runs the pop-up until a command is chosen (returned) or it is closed (0). Needs the window.
uint32_t soft_key_popup(int x, int y);

} // namespace vexo
