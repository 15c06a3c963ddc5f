// The SIO screen: the Switch cycle and the files chosen from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontends/sdl/input.h"
#include "hw/sio.h"
#include "support/drive.h"
#include "tools/sio_menu.h"
#include "tools_fixture.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

// The modes are 0 for STOP, 1 for IN, 2 for OUT and 3 for the stream. A press moves to the next
// mode that has a file or stream behind it, so with an input file alone the cycle is 0, 1, 0.
TEST_F(ToolsFixture, SwitchCycleSkipsDirectionsWithoutAFile) {
    struct test_case {
        const char* name;
        const char* in;
        const char* out;
        const char* link;       // the stream's name
        std::vector<int> modes; // from STOP, after each press
    } cases[] = {
        {"no files", "", "", "", {0, 0}},
        {"output only", "", "out.bin", "", {2, 0, 2}},
        {"input only", "in.bin", "", "", {1, 0, 1}},
        {"both", "in.bin", "out.bin", "", {1, 2, 0}},
        {"the stream only", "", "", "/dev/pts/7", {3, 0, 3}},
        {"both files and the stream", "in.bin", "out.bin", "/dev/pts/7", {1, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sio_state sio;
        sio.sio_in_path = c.in;
        sio.sio_out_path = c.out;
        sio.link.name = c.link;
        int mode = 0;
        // The assignment inside the check feeds each result into the next press, so one row of the
        // table walks the cycle.
        for (int expected : c.modes) EXPECT_EQ(mode = sio_next_mode(sio, mode), expected);
    }
}

using rows = std::vector<std::string>;

class SioScreen : public ToolsFixture {
  protected:
    // The keys, then OFF; the mode line the screen showed last.
    std::string mode_after(const std::string& keys) {
        // m.sio outlives the call, so within a test each call starts from the mode and files the
        // previous one left, and the order of the expectations matters.
        type(keys + "{off}");
        EXPECT_EQ(sio_menu(m), 1);
        EXPECT_LE(input.script.size(), 1u) << "only the release of the final OFF may be left";
        return screen()[4];
    }
};

TEST_F(SioScreen, Layout) {
    mode_after("");
    EXPECT_EQ(screen(), (rows{"       <<< SIO >>>", "", "  In   Out   Switch", "", "MODE:STOP", ""}));
}

TEST_F(SioScreen, ChoosingFilesAndSwitching) {
    write_file("in.bin", "HELLO");
    EXPECT_EQ(mode_after("s"), "MODE:STOP") << "no files: the switch stays at STOP";
    EXPECT_EQ(mode_after("iin.bin{return}"), "MODE:IN[in.bin]");
    EXPECT_EQ(m.sio.sio_length, 5);
    EXPECT_EQ(mode_after("oout.bin{return}"), "MODE:OUT[out.bin]");
    EXPECT_FALSE(std::filesystem::exists("out.bin")) << "made only when a reception ends";
    // OUT is the last stop of the cycle while there is no stream, so one press wraps to STOP; the
    // two presses below then go through IN to OUT.
    EXPECT_EQ(mode_after("s"), "MODE:STOP");
    EXPECT_EQ(mode_after("ss"), "MODE:OUT[out.bin]");
    // The first OFF closes the chooser and the one mode_after adds closes the screen.
    EXPECT_EQ(mode_after("i{off}"), "MODE:OUT[out.bin]") << "a cancelled chooser changes nothing";
    // A name that cannot be opened also drops the input file chosen before, which is why the next
    // press passes over IN.
    EXPECT_EQ(mode_after("imissing.bin{return}"), "MODE:STOP");
    EXPECT_EQ(m.sio.sio_in_path, "");
    EXPECT_EQ(mode_after("s"), "MODE:OUT[out.bin]") << "IN is skipped without an input file";
}

TEST_F(SioScreen, TheStreamIsOfferedWhenThereIsOne) {
    write_file("in.bin", "HELLO");
    sio_attach_link(m.sio, "/dev/pts/7");
    EXPECT_EQ(mode_after(""), "MODE:PTY[/dev/pts/7]");
    EXPECT_EQ(screen()[2], "  In  Out  Pty  Switch");
    EXPECT_EQ(mode_after("iin.bin{return}"), "MODE:IN[in.bin]");
    EXPECT_EQ(mode_after("p"), "MODE:PTY[/dev/pts/7]") << "P goes back to the stream";
    EXPECT_EQ(mode_after("s"), "MODE:STOP");
    EXPECT_EQ(mode_after("s"), "MODE:IN[in.bin]");
    EXPECT_EQ(mode_after("s"), "MODE:PTY[/dev/pts/7]") << "OUT is skipped without an output file";
    m.sio.link.name.clear();
    // The last press left the mode at the stream. Clearing the name does not change it, so it is
    // set to STOP by hand before P is tried.
    m.sio.sio_mode = 0;
    EXPECT_EQ(mode_after("p"), "MODE:STOP") << "without a stream P does nothing";
}

} // namespace
} // namespace vexo
