#include "tools_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/key_script.h"
#include "app/settings.h"
#include "cpu/z80.h"
#include "host/input.h"
#include "hw/keys.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "hw/sio.h"
#include "iocs/console.h"
#include "tools/menu.h"
#include "tools/tool_input.h"

namespace vexo {

int tool_test_key(std::string_view name) {
    struct named {
        std::string_view name;
        int code;
    };
    static constexpr named names[] = {
        {"off", key_off},       {"basic", tool_key::basic}, {"text", tool_key::text},     {"capslock", tool_key::capslock},
        {"tab", key_tab},       {"space", key_space},       {"down", key_down},           {"up", key_up},
        {"left", key_left},     {"right", key_right},       {"return", key_return},       {"backspace", key_backspace},
        {"cls", key_cls},       {"on", key_on},             {"shift", key_shift},         {"menu", key_menu},
    };
    for (const auto& entry : names)
        if (entry.name == name) return entry.code;
    if (name.size() == 1) {
        for (int key = 1; key < ascii_table_size; ++key)
            if (ascii_plain[key] == name[0]) return key;
    }
    return -1;
}

void ToolsFixture::type(std::string_view keys) {
    const key_script_result script = parse_key_script(keys, 0, tool_test_key);
    ASSERT_EQ(script.error, "");
    input.script.insert(input.script.end(), script.events.begin(), script.events.end());
}

void ToolsFixture::SetUp() {
    settings = {};
    settings.pace = false;
    z80_memory = {};
    cpu_state = {};
    ports = {};
    lcd = {};
    console = {};
    tool_input = {};
    menu_saved = {};
    input.script.clear();
    sio.sio_mode = 0;
    sio.sio_in_path.clear();
    sio.sio_out_path.clear();

    std::string pattern = (std::filesystem::temp_directory_path() / "vexo-tools-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
}

void ToolsFixture::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::filesystem::path ToolsFixture::write_file(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

} // namespace vexo
