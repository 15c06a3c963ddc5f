// The "FILE:" prompt, the directory browser behind its TAB key and the two-column pick list.
#include "tools/file_chooser.h"

#include <array>
#include <cstring>
#include <vector>

#include "app/machine.h"
#include "app/settings.h"
#include "hw/keys.h"
#include "iocs/console.h"
#include "tools/tool_input.h"

namespace vexo {

namespace {

// Appends text to the path unless that would make it longer than the chooser holds.
bool append_within_limit(char* path, const char* text) {
    const std::size_t length = std::strlen(path);
    const std::size_t extra = std::strlen(text);
    if (length + extra > tool_path_limit) return false;
    std::memcpy(path + length, text, extra + 1);
    return true;
}

} // namespace

uint8_t pick_name(machine& m, const char** chosen, const char* list) {
    std::vector<const char*> names;
    for (const char* name = list; *name != '\0' && names.size() < pick_list_limit;
         name += std::strlen(name) + 1)
        names.push_back(name);
    const int count = static_cast<int>(names.size());
    const int rows = settings.text_rows;
    const auto name_at = [&](int index) { return index < count ? names[index] : ""; };

    int top = 0;
    int cur = 0;
    for (;;) {
        // The left column is the page to choose from, the right one a preview of the next page.
        tool_clear(m);
        for (int j = 0; j < rows; ++j) {
            console_locate(m, 1, static_cast<uint8_t>(j));
            console_printf(m, "%.12s", name_at(top + j));
        }
        for (int j = 0; j < rows; ++j) {
            console_locate(m, 14, static_cast<uint8_t>(j));
            console_printf(m, "%.10s", name_at(top + rows + j));
        }
        console_locate(m, 0, static_cast<uint8_t>(cur));
        console_printf(m, "\x13");

        const uint8_t key = tool_get_key(m);
        switch (key) {
        case key_down:
            if (top + cur + 1 < count) {
                if (cur < rows - 1) {
                    ++cur;
                } else if (top + rows < count) {
                    top += rows;
                    cur = 0;
                }
            }
            break;
        case key_up:
            if (cur > 0) {
                --cur;
            } else if (top > 0) {
                top -= rows;
                cur = rows - 1;
            }
            break;
        case key_left:
            if (top > 0) top -= rows;
            break;
        case key_right:
            if (top + cur + rows < count) top += rows;
            break;
        case key_space:
        case key_return: *chosen = top + cur < count ? names[top + cur] : nullptr; return key;
        case key_off:
        case key_tab:
        case key_cls:
        case key_on: *chosen = nullptr; return key;
        default: break;
        }
    }
}

uint8_t browse_dir(machine& m, char* text) {
    std::vector<char> list(name_list_size);
    for (;;) {
        if (list_dir(list.data(), name_list_size, text[0] == '\0' ? "./" : text) <= 0) return key_tab;
        const char* chosen = nullptr;
        const uint8_t key = pick_name(m, &chosen, list.data());
        if (key == key_off || key == key_tab) return key;
        if (key == key_cls) {
            text[0] = '\0';
            return key;
        }
        if (chosen == nullptr) return key;
        if (std::strcmp(chosen, "../") == 0) {
            dir_up(text);
            continue;
        }
        // The typed part after the last "/" only picked the entries; the chosen name replaces it.
        std::array<char, tool_path_size> path{};
        std::strncpy(path.data(), text, tool_path_limit);
        strip_name(path.data());
        // A path that would grow too long is refused and the list stays open.
        if (!append_within_limit(path.data(), chosen)) continue;
        std::memcpy(text, path.data(), std::strlen(path.data()) + 1);
        if (!is_directory_name(chosen)) return key;
    }
}

bool choose_file(machine& m, char* path) {
    std::array<char, tool_path_size> text{};
    const char* end = static_cast<const char*>(std::memchr(path, '\0', tool_path_limit));
    const std::size_t length = end ? static_cast<std::size_t>(end - path) : tool_path_limit;
    std::memcpy(text.data(), path, length);
    tool_clear(m);
    uint8_t key = 0;
    for (;;) {
        console_printf(m, "FILE:");
        key = line_edit(m, text.data(), text.size());
        if (key != key_tab) break;
        key = browse_dir(m, text.data());
        if (key != key_tab) break;
        tool_clear(m);
    }
    tool_clear(m);
    if (key != key_return && key != key_space) return false;
    std::memcpy(path, text.data(), std::strlen(text.data()) + 1);
    return true;
}

} // namespace vexo
