// The serial echo example run on files: the line it received shows on the LCD, and the reply
// it sent is in the output file.
#include <string>
#include <vector>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

using lines = std::vector<std::string>;

TEST(SerialProgram, EchoExampleAnswersTheLineItReceived) {
    struct case_ {
        const char* name;
        std::string input;
        lines screen;
        std::string reply; // empty: no file written
    };
    const case_ cases[] = {
        {"a line, the first of two",
         "hello pocket\r\nsecond\r\n",
         {"hello pocket", "", "", "", "", "SENT BACK. PRESS A KEY", ""},
         "ECHO: hello pocket\r\n"},
        {"a last line without its line end",
         "just this",
         {"just this", "", "", "", "", "SENT BACK. PRESS A KEY", ""},
         "ECHO: just this\r\n"},
        {"no line before the end of file", "\x1A", {"", "", "", "", "", "NO LINE. PRESS A KEY", ""}, ""},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        VEXO_E2E_WORKSPACE(w);
        w.write("line.txt", c.input);
        // The key ends it; the frames would not.
        const run_result r =
            w.run_headless({"-frames=100000", "-keys={wait 10}{return}", "-sio_in=line.txt",
                            "-sio_out=reply.txt", source_path("examples/serial_echo.hex"), "100"});
        EXPECT_EQ(r.status, 0) << describe(r);
        EXPECT_EQ(w.screen(), c.screen);
        EXPECT_EQ(w.exists("reply.txt"), !c.reply.empty());
        EXPECT_EQ(w.read("reply.txt"), c.reply);
    }
}

} // namespace
} // namespace vexo::e2e
