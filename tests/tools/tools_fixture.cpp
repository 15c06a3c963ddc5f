/*
 * Gives each tool test a machine, an empty key queue and a scratch directory as the current one,
 * and takes them away afterwards. Typed text is parsed into key events, with tool_test_key
 * resolving the names, and waits in the global input.script until a tool polls it, so keys are
 * queued before the tool is called. The queue and the current directory belong to the whole
 * process, which is why both SetUp and TearDown put them right. Results are read back as rows of
 * text from the display memory, live or as the system menu saved it.
 */
#include "tools_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "config/key_script.h"
#include "machine/machine.h"
#include "base/model.h"
#include "cpu/z80.h"
#include "frontends/sdl/input.h"
#include "base/keys.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "hw/sio.h"
#include "iocs/console.h"
#include "support/front_end.h"
#include "support/lcd_text.h"
#include "tools/menu.h"
#include "tools/tool_input.h"

namespace vexo {

int tool_test_key(std::string_view name) {
    struct named {
        std::string_view name;
        int code;
    };
    static constexpr named names[] = {
        {"off", key_off},         {"basic", tool_key::basic},
        {"text", tool_key::text}, {"capslock", tool_key::capslock},
        {"tab", key_tab},         {"space", key_space},
        {"down", key_down},       {"up", key_up},
        {"left", key_left},       {"right", key_right},
        {"return", key_return},   {"backspace", key_backspace},
        {"cls", key_cls},         {"on", key_on},
        {"shift", key_shift},     {"menu", key_menu},
    };
    for (const auto& entry : names)
        if (entry.name == name) return entry.code;
    if (name.size() == 1) {
        // The search runs the key-to-character table backwards and takes the first key that gives
        // the character. It starts at 1, so code 0 is not returned for any name.
        for (int key = 1; key < ascii_table_size; ++key)
            if (ascii_plain[key] == name[0]) return key;
    }
    return -1;
}

void ToolsFixture::type(std::string_view keys) {
    const key_script_result script = parse_key_script(keys, 0, tool_test_key);
    // A failed ASSERT leaves this function, so nothing of a faulty script is queued, but the
    // calling test carries on.
    ASSERT_EQ(script.error, "");
    input.script.insert(input.script.end(), script.events.begin(), script.events.end());
}

std::unique_ptr<machine> ToolsFixture::own_machine() {
    auto m = std::make_unique<machine>();
    machine_init(*m);
    return m;
}

std::vector<std::string> ToolsFixture::screen(const machine& other) {
    std::vector<std::string> rows = lcd_text_rows(other);
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and becomes "".
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    return rows;
}

std::vector<std::string> ToolsFixture::snapshot(machine& other) {
    // screen() reads the live display, so the saved picture and its top page are put there for the
    // moment and the live ones restored afterwards.
    const auto vram = other.lcd.lcd_vram;
    const uint8_t top = console_top_page(other);
    other.lcd.lcd_vram = other.menu_saved.lcd.lcd_vram;
    console_top_page(other) = other.menu_saved.console_top_page;
    std::vector<std::string> rows = screen(other);
    other.lcd.lcd_vram = vram;
    console_top_page(other) = top;
    return rows;
}

void ToolsFixture::use_model(machine& other, int model_index) { select_model(other.config, model_index); }

void ToolsFixture::reset_keys() {
    input.script.clear();
    // RAM, the model and the serial files are kept, so a test that needs caps lock in a known
    // state sets it itself.
    m.ports = {};
    m.tool_input = {};
}

void ToolsFixture::SetUp() {
    // A tool waiting for keys that never come would hang the run: end it instead.
    alarm(60);
    reset_front_end();
    machine_init(m);
    use_model(model_g850);

    std::string pattern = (std::filesystem::temp_directory_path() / "vexo-tools-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string, which then holds
    // the name of the new directory.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
}

void ToolsFixture::TearDown() {
    alarm(0);
    std::error_code ignored;
    // Leaves the scratch directory before deleting it. The error_code overloads do not throw, so a
    // failure in one step does not stop the rest of the cleanup.
    std::filesystem::current_path(previous_dir_, ignored);
    std::filesystem::remove_all(dir_, ignored);
    reset_front_end();
}

std::filesystem::path ToolsFixture::write_file(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the content is written out
    // before the path is returned; binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

} // namespace vexo
