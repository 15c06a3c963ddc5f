// The "FILE:" prompt, the directory browser behind its TAB key and the two-column pick list.
#include "tools/file_chooser.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tools_machine.h"
#include "base/keys.h"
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

namespace {

void pick_page(tools_machine& m, const chooser_state& s) {
    const int count = static_cast<int>(s.names.size());
    const int rows = m.config.model->text_rows;
    const auto name_at = [&](int index) { return index < count ? s.list.data() + s.names[index] : ""; };
    // The left column is the page to choose from, the right one a preview of the next page;
    // the marked name takes its whole row, so that a long one is read before it is chosen.
    tool_clear(m);
    const int width = m.config.model->text_columns - 1;
    for (int j = 0; j < rows; ++j) {
        console_locate(m, 1, static_cast<uint8_t>(j));
        console_printf(m, "%.*s", j == s.cur ? width : 12, name_at(s.top + j));
    }
    for (int j = 0; j < rows; ++j) {
        if (j == s.cur && std::strlen(name_at(s.top + j)) > 12) continue;
        console_locate(m, 14, static_cast<uint8_t>(j));
        console_printf(m, "%.10s", name_at(s.top + rows + j));
    }
    console_locate(m, 0, static_cast<uint8_t>(s.cur));
    console_printf(m, "\x13");
}

void prompt(tools_machine& m, chooser_state& s) {
    s.screen = chooser_state::screen::prompt;
    s.list.clear();
    s.names.clear();
    console_printf(m, "FILE:");
    line_edit_begin(m, s.editor, s.text.data(), s.text.size());
    // A path is the host's: its letters keep the case they are typed in.
    s.editor.host_text = true;
}

// The key that ended the choice, and the result of the whole chooser.
int finish(tools_machine& m, chooser_state& s, uint8_t key) {
    s.screen = chooser_state::screen::closed;
    s.list.clear();
    s.names.clear();
    tool_clear(m);
    return key == key_return || key == key_space ? 1 : -1;
}

// Back from the list to the prompt, on a cleared screen.
int back_to_prompt(tools_machine& m, chooser_state& s) {
    tool_clear(m);
    prompt(m, s);
    return chooser_choosing;
}

} // namespace

void pick_open(tools_machine& m, chooser_state& s, const char* list) {
    if (s.list.data() != list) {
        std::size_t size = 0;
        while (list[size] != '\0') size += std::strlen(list + size) + 1;
        s.list.assign(list, list + size + 1);
    }
    s.names.clear();
    for (int at = 0; s.list[at] != '\0' && s.names.size() < pick_list_limit;
         at += static_cast<int>(std::strlen(s.list.data() + at)) + 1)
        s.names.push_back(at);
    s.screen = chooser_state::screen::pick;
    s.top = 0;
    s.cur = 0;
    pick_page(m, s);
}

uint8_t pick_step(tools_machine& m, chooser_state& s) {
    const int count = static_cast<int>(s.names.size());
    const int rows = m.config.model->text_rows;
    const uint8_t key = tool_key_poll(m);
    s.chosen.reset();
    switch (key) {
    case 0: return 0;
    case key_down:
        if (s.top + s.cur + 1 < count) {
            if (s.cur < rows - 1) {
                ++s.cur;
            } else if (s.top + rows < count) {
                s.top += rows;
                s.cur = 0;
            }
        }
        break;
    case key_up:
        if (s.cur > 0) {
            --s.cur;
        } else if (s.top > 0) {
            s.top -= rows;
            s.cur = rows - 1;
        }
        break;
    case key_left:
        if (s.top > 0) s.top -= rows;
        break;
    case key_right:
        if (s.top + s.cur + rows < count) s.top += rows;
        break;
    case key_space:
    case key_return:
        if (const int index = s.top + s.cur; index < count)
            s.chosen = std::string(s.list.data() + s.names[index]);
        return key;
    case key_off:
    case key_tab:
    case key_cls:
    case key_on: return key;
    default: break;
    }
    pick_page(m, s);
    return 0;
}

bool browse_open(tools_machine& m, chooser_state& s) {
    s.list.assign(name_list_size, '\0');
    const char* dir = s.text[0] == '\0' ? "./" : s.text.data();
    if (list_dir(s.list.data(), name_list_size, dir, m.config.file_filter != 0) <= 0) return false;
    pick_open(m, s, s.list.data());
    return true;
}

uint8_t browse_step(tools_machine& m, chooser_state& s) {
    const uint8_t key = pick_step(m, s);
    if (key == 0 || key == key_off || key == key_tab) return key;
    if (key == key_cls) {
        s.text[0] = '\0';
        return key;
    }
    if (!s.chosen) return key;
    const std::string chosen = *s.chosen;
    if (chosen == "../") {
        dir_up(s.text.data());
    } else {
        // The typed part after the last "/" only picked the entries; the chosen name replaces it.
        std::array<char, tool_path_size> path{};
        std::memcpy(path.data(), s.text.data(), strnlen(s.text.data(), tool_path_limit));
        strip_name(path.data());
        // A path that would grow too long is refused and the list stays open.
        if (append_within_limit(path.data(), chosen.c_str())) {
            std::memcpy(s.text.data(), path.data(), std::strlen(path.data()) + 1);
            if (!is_directory_name(chosen.c_str())) return key;
        }
    }
    return browse_open(m, s) ? 0 : key_tab;
}

void chooser_open(tools_machine& m, chooser_state& s, const char* path) {
    s = {};
    const char* end = static_cast<const char*>(std::memchr(path, '\0', tool_path_limit));
    const std::size_t length = end ? static_cast<std::size_t>(end - path) : tool_path_limit;
    std::memcpy(s.text.data(), path, length);
    tool_clear(m);
    prompt(m, s);
}

int chooser_step(tools_machine& m, chooser_state& s) {
    switch (s.screen) {
    case chooser_state::screen::closed: return -1;
    case chooser_state::screen::pick: {
        const uint8_t key = browse_step(m, s);
        if (key == 0) return chooser_choosing;
        return key == key_tab ? back_to_prompt(m, s) : finish(m, s, key);
    }
    case chooser_state::screen::prompt: break;
    }
    const uint8_t key = line_edit_step(m, s.editor);
    if (key == 0) return chooser_choosing;
    std::memcpy(s.text.data(), s.editor.text.data(), s.text.size() - 1);
    s.text.back() = '\0';
    if (key != key_tab) return finish(m, s, key);
    return browse_open(m, s) ? chooser_choosing : back_to_prompt(m, s);
}

} // namespace vexo
