#include "tools_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/settings.h"
#include "cpu/z80.h"
#include "host/input.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "hw/sio.h"
#include "iocs/console.h"
#include "tools/menu.h"
#include "tools/tool_input.h"

namespace vexo {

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
