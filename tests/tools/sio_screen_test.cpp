// The SIO screen: the Switch cycle and the files chosen from it.
#include <gtest/gtest.h>

#include "hw/sio.h"
#include "tools/sio_menu.h"
#include "tools_fixture.h"

namespace vexo {
namespace {

TEST_F(ToolsFixture, SwitchCycleSkipsDirectionsWithoutAFile) {
    struct test_case {
        const char* name;
        const char* in;
        const char* out;
        std::vector<int> modes; // from STOP, after each press
    } cases[] = {
        {"no files", "", "", {0, 0}},
        {"output only", "", "out.bin", {2, 0, 2}},
        {"input only", "in.bin", "", {1, 0, 1}},
        {"both", "in.bin", "out.bin", {1, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sio.sio_in_path = c.in;
        sio.sio_out_path = c.out;
        int mode = 0;
        for (int expected : c.modes) EXPECT_EQ(mode = sio_next_mode(mode), expected);
    }
}

} // namespace
} // namespace vexo
