// The tools on entries that are not regular files: the File screen's Read and the monitor's R
// refuse them at once, and the chooser's program-text filter never opens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "cpu/z80.h"
#include "frontends/sdl/input.h"
#include "hw/sio.h"
#include "support/drive.h"
#include "support/special_files.h"
#include "tools/file_chooser.h"
#include "tools/menu.h"
#include "tools/monitor.h"
#include "tools/tool_input.h"
#include "tools_fixture.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

using testing_support::special_case;
using testing_support::special_cases;
using testing_support::special_entry;
using testing_support::special_kind;

class SpecialFiles : public ToolsFixture {};

TEST_F(SpecialFiles, TheFileScreensReadAndTheMonitorsRSayReadError) {
    for (const special_case& c : special_cases) {
        SCOPED_TRACE(c.name);
        const special_entry entry(c.kind, (temp_dir() / "in.hex").string());
        if (!entry.made()) continue;

        reset_keys();
        type("rin.hex{return}{off}");
        EXPECT_EQ(file_menu(m), 1);
        EXPECT_EQ(screen()[4], "READ ERROR");

        // The monitor's R reads the serial input file; here one that became a FIFO, a directory
        // ... after it was chosen.
        reset_keys();
        m.sio.sio_in_path = (temp_dir() / "in.hex").string();
        if ((m.memory[caps_flags_address] & caps_lock_bit) == 0) type("{capslock}");
        type("R{return}{off}");
        monitor(m);
        EXPECT_EQ(screen()[2], "READ ERROR");
        m.sio.sio_in_path.clear();
    }
}

std::vector<std::string> names_of(const char* list) {
    std::vector<std::string> names;
    for (const char* name = list; *name != '\0'; name += std::strlen(name) + 1) names.emplace_back(name);
    return names;
}

// The filter lists only regular files of program text; every other kind of entry is left out
// unopened (a FIFO with no writer would hold an ordinary open, one with a writer the read).
// Unfiltered, every entry is listed by its name, directories with their "/".
TEST_F(SpecialFiles, TheProgramTextFilterLooksInsideRegularFilesOnly) {
    write_file("prog.hex", ":0102000042BB\n:00000001FF\n");
    write_file("notes.txt", "hello\n");
    std::vector<std::unique_ptr<special_entry>> entries;
    std::vector<std::string> others;
    const char* names[] = {"fifo", "fifo-held", "dir", "socket", "null"};
    for (std::size_t i = 0; i < std::size(special_cases); ++i) {
        entries.push_back(
            std::make_unique<special_entry>(special_cases[i].kind, (temp_dir() / names[i]).string()));
        if (entries.back()->made()) others.push_back(names[i]);
    }
    std::vector<char> list(name_list_size);
    ASSERT_GT(list_dir(list.data(), name_list_size, "./", true), 0);
    EXPECT_EQ(names_of(list.data()), (std::vector<std::string>{"../", "dir/", "prog.hex"}));

    ASSERT_GT(list_dir(list.data(), name_list_size, "./", false), 0);
    std::vector<std::string> all = names_of(list.data());
    EXPECT_EQ(all.size(), others.size() + 3);
    for (const std::string& name : others)
        EXPECT_NE(std::find(all.begin(), all.end(), name == "dir" ? "dir/" : name), all.end()) << name;
}

} // namespace
} // namespace vexo
