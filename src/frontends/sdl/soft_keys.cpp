// The soft-key pop-up, drawn over the window. It runs its own event loop while open, as a menu
// does, and restores the pixels under it when it closes.
#include "frontends/sdl/soft_keys.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/sdl/glyphs.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/state_slots.h"
#include "hw/ports.h"
#include "platform/platform.h"
#include "frontends/sdl/window_messages.h"

namespace vexo {

int menu_command_key(uint32_t command) {
    for (const menu_command& c : menu_commands)
        if (c.command == command) return c.key_code;
    return -1;
}

void run_menu_command(uint32_t command) {
    // The state commands act at once, between two frames, as the state keys do.
    if (command >= state_save_command && command < state_save_command + state_slot_count) {
        state_slot_save(program_machine, static_cast<int>(command - state_save_command) + 1);
        return;
    }
    if (command >= state_load_command && command < state_load_command + state_slot_count) {
        state_slot_load(program_machine, static_cast<int>(command - state_load_command) + 1);
        return;
    }
    const int code = menu_command_key(command);
    if (code < 0) return;
    // Two messages, so the key is down for at least one frame before it comes up again.
    post_window_message(key_press_message, static_cast<uint32_t>(code));
    post_window_message(key_release_message, static_cast<uint32_t>(code));
}

const char* menu_item_label(const menu_command& command, bool long_labels) {
    return long_labels && command.long_item != nullptr ? command.long_item : command.item;
}

int popup_box::item_at(int px, int py) const {
    if (!contains(px, py) || item_width <= 0 || item_height <= 0) return -1;
    const int column = (px - x - 1) / item_width, row = (py - y - 1) / item_height;
    if (px - x - 1 < 0 || py - y - 1 < 0 || column >= columns || row >= rows_per_column) return -1;
    const int index = column * rows_per_column + row;
    return index < count ? index : -1;
}

int popup_box::item_x(int index) const { return x + 1 + (index / rows_per_column) * item_width; }
int popup_box::item_y(int index) const { return y + 1 + (index % rows_per_column) * item_height; }

namespace {

constexpr const char* popup_title = "Keys";

// Text grows with the window: 1 pixel per font dot at zoom 1 and 2, 2 at zoom 3 and 4, up to 4.
int text_scale() { return std::clamp(video.layout.zoom * 2 / 3, 1, 4); }

int screen_width() { return video.screen != nullptr ? video.screen->w : 0; }
int screen_height() { return video.screen != nullptr ? video.screen->h : 0; }

// Items in as many columns as the window's height needs, with a one-pixel border.
popup_box make_box(int count, int longest_text) {
    const int s = text_scale();
    popup_box box;
    box.count = count;
    box.item_width = longest_text * 6 * s + 4 * s + 2;
    box.item_height = 7 * s + 4;
    box.rows_per_column = std::clamp((screen_height() - 2) / box.item_height, 1, std::max(count, 1));
    box.columns = (count + box.rows_per_column - 1) / box.rows_per_column;
    box.w = box.columns * box.item_width + 2;
    box.h = std::min(count, box.rows_per_column) * box.item_height + 2;
    return box;
}

int place(int at, int size, int limit) { return std::max(0, std::min(at, limit - size)); }

int longest_item(const menu_group& group, bool long_labels) {
    int longest = 0;
    for (int i = 0; i < group.count; ++i)
        longest = std::max(longest, static_cast<int>(std::strlen(
                                        menu_item_label(menu_commands[group.first + i], long_labels))));
    return longest;
}

int widest_list(bool long_labels) {
    int widest = 0;
    for (const menu_group& group : menu_groups)
        widest = std::max(widest, make_box(group.count, longest_item(group, long_labels)).w);
    return widest;
}

// An entry that opens a list ends in an arrow.
std::string group_label(int group, bool short_titles) {
    const menu_group& g = menu_groups[group];
    return std::string(short_titles ? g.short_title : g.title) + " >";
}

popup_box groups_box(bool short_titles) {
    int longest = static_cast<int>(std::strlen(popup_title));
    for (int g = 0; g < static_cast<int>(menu_groups.size()); ++g)
        longest = std::max(longest, static_cast<int>(group_label(g, short_titles).size()));
    return make_box(1 + static_cast<int>(menu_groups.size()), longest);
}

} // namespace

popup_layout layout_popup(int x, int y, int open_group) {
    popup_layout layout;
    layout.groups = groups_box(false);
    if (layout.groups.w > screen_width()) {
        layout.short_titles = true;
        layout.groups = groups_box(true);
    }
    // The long labels where every list fits beside the groups with them.
    layout.long_labels = layout.groups.w - 1 + widest_list(true) <= screen_width();
    layout.groups.x = place(x, layout.groups.w, screen_width());
    // The groups move left when the widest list would fit beside them on neither side, so
    // that every list opens beside them and they stay put while the pointer goes from one to
    // the next.
    const int widest = widest_list(layout.long_labels);
    const bool fits_right = layout.groups.x + layout.groups.w - 1 + widest <= screen_width();
    const bool fits_left = layout.groups.x - widest + 1 >= 0;
    if (!fits_right && !fits_left)
        layout.groups.x = place(screen_width() - layout.groups.w - widest + 1, layout.groups.w, screen_width());
    layout.groups.y = place(y, layout.groups.h, screen_height());
    if (open_group < 0 || open_group >= static_cast<int>(menu_groups.size())) return layout;

    layout.open_group = open_group;
    const menu_group& group = menu_groups[open_group];
    layout.items = make_box(group.count, longest_item(group, layout.long_labels));
    // Beside the group's entry: to the right when there is room, else to the left, else as far
    // right as the window allows.
    const int right = layout.groups.x + layout.groups.w - 1, left = layout.groups.x - layout.items.w + 1;
    int items_x = right;
    if (right + layout.items.w > screen_width()) items_x = left >= 0 ? left : screen_width() - layout.items.w;
    layout.items.x = place(items_x, layout.items.w, screen_width());
    // Downwards from the entry when there is room, else upwards from its bottom edge.
    const int entry_top = layout.groups.item_y(1 + open_group) - 1;
    const int entry_bottom = entry_top + layout.groups.item_height + 2;
    int items_y = entry_top;
    if (items_y + layout.items.h > screen_height()) items_y = entry_bottom - layout.items.h;
    layout.items.y = place(items_y, layout.items.h, screen_height());
    return layout;
}

namespace {

struct popup_painter {
    int s = text_scale();

    static void fill(int x, int y, int w, int h, uint32_t pixel) {
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + w, screen_width()), y1 = std::min(y + h, screen_height());
        for (int row = y0; row < y1; ++row)
            if (x1 > x0)
                fill_pixels(pixel_address(x0, row), pixel, std::size_t(x1 - x0) * video.bytes_per_pixel);
    }

    void text(int x, int y, const char* str, uint32_t pixel) const {
        for (; *str != '\0'; ++str, x += 6 * s) {
            const glyph& g = text_glyph(*str);
            const int row_bytes = (g.width + 7) / 8;
            for (int r = 0; r < g.rows; ++r)
                for (int c = 0; c < g.width; ++c)
                    if (g.bits[r * row_bytes + c / 8] & (0x80 >> (c % 8)))
                        fill(x + c * s, y + r * s, s, s, pixel);
        }
    }

    void box(const popup_box& b) const {
        fill(b.x, b.y, b.w, b.h, video.pixel_values[0]);
        fill(b.x + 1, b.y + 1, b.w - 2, b.h - 2, video.pixel_values[palette_background]);
    }

    void item(const popup_box& b, int index, const char* label, bool highlighted, bool title) const {
        const int x = b.item_x(index), y = b.item_y(index);
        uint32_t ink = video.pixel_values[0];
        if (title || highlighted) {
            fill(x, y, b.item_width, b.item_height, video.pixel_values[title ? 0 : 1]);
            ink = video.pixel_values[title ? palette_background : 5];
        }
        text(x + 2 * s + 1, y + 2, label, ink);
    }

    void draw(const popup_layout& l, int hovered_item) const {
        box(l.groups);
        item(l.groups, 0, popup_title, false, true);
        for (int g = 0; g < static_cast<int>(menu_groups.size()); ++g)
            item(l.groups, 1 + g, group_label(g, l.short_titles).c_str(), g == l.open_group, false);
        if (l.open_group < 0) return;
        box(l.items);
        const menu_group& group = menu_groups[l.open_group];
        for (int i = 0; i < group.count; ++i)
            item(l.items, i, menu_item_label(menu_commands[group.first + i], l.long_labels), i == hovered_item,
                 false);
    }
};

// The command of an item of the open group's list.
uint32_t item_command(const popup_layout& l, int item) {
    return menu_commands[menu_groups[l.open_group].first + item].command;
}

SDL_Rect box_rect(const popup_box& b) { return {Sint16(b.x), Sint16(b.y), Uint16(b.w), Uint16(b.h)}; }

// The smallest rectangle holding both; an empty one holds nothing.
SDL_Rect join(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w == 0 || a.h == 0) return b;
    if (b.w == 0 || b.h == 0) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {Sint16(x0), Sint16(y0), Uint16(x1 - x0), Uint16(y1 - y0)};
}

SDL_Rect bounds(const popup_layout& l) { return join(box_rect(l.groups), box_rect(l.items)); }

SDL_Rect clip(const SDL_Rect& r) {
    const int x0 = std::clamp<int>(r.x, 0, screen_width()), y0 = std::clamp<int>(r.y, 0, screen_height());
    const int x1 = std::clamp<int>(r.x + r.w, x0, screen_width()),
              y1 = std::clamp<int>(r.y + r.h, y0, screen_height());
    return {Sint16(x0), Sint16(y0), Uint16(x1 - x0), Uint16(y1 - y0)};
}

} // namespace

namespace {

// The open pop-up: where it was opened, what it shows, and the picture under what it covers.
struct popup_state {
    bool open = false;
    int x = 0, y = 0;
    popup_layout layout;
    int hovered = -1;
    std::vector<uint8_t> under; // the whole window as it was when the pop-up opened
    SDL_Rect covered{0, 0, 0, 0};
};
popup_state popup;

// Only the area the pop-up covered before or covers now is restored, drawn and shown.
void popup_paint(bool shown) {
    if (!lock_screen()) return;
    SDL_Rect now{0, 0, 0, 0};
    if (shown) now = bounds(popup.layout);
    const SDL_Rect area = clip(join(popup.covered, now));
    const std::size_t row = static_cast<std::size_t>(area.w) * video.bytes_per_pixel;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const std::size_t at =
            static_cast<std::size_t>(y) * video.pitch + std::size_t{Uint16(area.x)} * video.bytes_per_pixel;
        std::memcpy(static_cast<uint8_t*>(video.screen->pixels) + at, popup.under.data() + at, row);
    }
    if (shown) popup_painter{}.draw(popup.layout, popup.hovered);
    unlock_screen();
    popup.covered = now;
    SDL_Rect update = area;
    if (area.w > 0 && area.h > 0) update_screen_rects(1, &update);
}

// The layout for a pointer at (px, py): hovering over a group opens its list.
void popup_hover(int px, int py) {
    popup_layout next = popup.layout;
    const int entry = popup.layout.groups.item_at(px, py);
    if (entry >= 1) next = layout_popup(popup.x, popup.y, entry - 1);
    const int item = next.items.item_at(px, py);
    if (next.open_group != popup.layout.open_group || item != popup.hovered) {
        popup.layout = next;
        popup.hovered = item;
        popup_paint(true);
    }
}

} // namespace

void popup_open(int x, int y) {
    if (video.screen == nullptr || !lock_screen()) return;
    const std::size_t bytes = static_cast<std::size_t>(video.pitch) * video.screen->h;
    const auto* pixels = static_cast<const uint8_t*>(video.screen->pixels);
    popup.under.assign(pixels, pixels + bytes);
    unlock_screen();
    popup.open = true;
    popup.x = x;
    popup.y = y;
    popup.layout = layout_popup(x, y, -1);
    popup.hovered = -1;
    popup.covered = {0, 0, 0, 0};
    popup_paint(true);
}

bool popup_is_open() { return popup.open; }

void popup_close() {
    if (!popup.open) return;
    popup_paint(false);
    popup = popup_state{};
    // The LCD went on under the pop-up: all of it is drawn afresh at the next refresh.
    lcd_redraw();
}

uint32_t popup_event(const SDL_Event& event) {
    if (!popup.open) return 0;
    uint32_t chosen = 0;
    bool close = false;
    switch (event.type) {
    case SDL_MOUSEMOTION: popup_hover(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN: {
        const int px = event.button.x, py = event.button.y;
        if (const int item = popup.layout.items.item_at(px, py); item >= 0) {
            chosen = item_command(popup.layout, item);
            close = true;
        } else if (popup.layout.groups.contains(px, py)) {
            if (const int entry = popup.layout.groups.item_at(px, py); entry >= 1) {
                popup.layout = layout_popup(popup.x, popup.y, entry - 1);
                popup.hovered = -1;
                popup_paint(true);
            }
        } else if (!popup.layout.items.contains(px, py)) {
            close = true; // a click outside closes
        }
        break;
    }
    case SDL_MOUSEBUTTONUP:
        // Pressing on an entry and letting go over a command chooses it, too.
        if (const int item = popup.layout.items.item_at(event.button.x, event.button.y); item >= 0) {
            chosen = item_command(popup.layout, item);
            close = true;
        }
        break;
    case SDL_KEYDOWN: close = event.key.keysym.sym == SDLK_ESCAPE; break;
    case SDL_QUIT: close = true; break;
    default: break;
    }
    if (close) popup_close();
    return chosen;
}

key_panel_state key_panel{};

bool on_screen_key_down(const port_state& ports, int slot) {
    if (slot == menu_key_slot) return input.pen_key == key_menu;
    if (slot == key_on) return (ports.on_key & 0x80) != 0;
    if (!is_matrix_key(slot)) return false;
    return (ports.key_matrix[matrix_row(slot)] >> matrix_bit(slot) & 1) != 0;
}

void draw_on_screen_key(int slot, bool pressed) {
    if (slot < 0 || slot >= soft_key_slots || video.screen == nullptr) return;
    const host_rect& r = video.layout.key_rect[slot];
    if (r.w == 0 || r.h == 0 || video.key_scratch.size() < std::size_t{r.w} * r.h * video.bytes_per_pixel)
        return;
    const glyph& g = soft_key_glyph(zoom_class_of(video.layout.zoom), slot);
    const uint32_t face = video.pixel_values[face_colour_index[slot]];
    const uint32_t legend = video.pixel_values[label_colour_index[slot]];
    render_glyph(video.key_scratch.data(), r.w, r.h, g.width, g.rows, g.bits, pressed ? legend : face,
                 pressed ? face : legend);
    blit_image(pixel_address(r.x, r.y), video.key_scratch.data(), r.w, r.h);
    key_panel.shown_down[slot] = pressed;
}

void draw_key_panel() {
    if (!lock_screen()) return;
    for (int slot = 0; slot < soft_key_slots; ++slot) draw_on_screen_key(slot, false);
    unlock_screen();
}

int key_panel_refresh(const port_state& ports) {
    if (video.screen == nullptr) return 0;
    std::array<SDL_Rect, soft_key_slots> rects{};
    int count = 0;
    bool locked = false;
    for (int slot = 0; slot < soft_key_slots; ++slot) {
        const host_rect& r = video.layout.key_rect[slot];
        if (r.w == 0 || r.h == 0) continue;
        const bool down = on_screen_key_down(ports, slot);
        if (down == key_panel.shown_down[slot]) continue;
        if (!locked && !(locked = lock_screen())) return 0;
        draw_on_screen_key(slot, down);
        rects[count++] = {Sint16(r.x), Sint16(r.y), Uint16(r.w), Uint16(r.h)};
    }
    if (locked) unlock_screen();
    if (count > 0) update_screen_rects(count, rects.data());
    return count;
}

} // namespace vexo
