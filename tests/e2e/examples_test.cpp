// The assembler examples on each model they are for: the LCD text they leave.
#include <string>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

using lines = std::vector<std::string>;

const char* const models[] = {"e200", "g815", "g850"};

// The text rows only: what follows them (the status line) depends on the keys typed.
lines text_rows(const lines& screen, const std::string& model) {
    const std::size_t rows = model == "g850" ? 6 : 4;
    return lines(screen.begin(), screen.begin() + static_cast<std::ptrdiff_t>(std::min(rows, screen.size())));
}

TEST(Examples, GreetingClearsTheScreenInProgramModeAndFromTheMonitor) {
    for (const std::string model : models) {
        SCOPED_TRACE(model);
        VEXO_E2E_WORKSPACE(w);
        lines expected{"HELLO FROM VEXO!", "", "PRESS ANY KEY", ""};
        if (model == "g850") expected.insert(expected.end(), {"", ""});
        const run_result program =
            w.run_headless({"-frames=30", "-machine=" + model, source_path("examples/greeting.hex"), "100"});
        EXPECT_EQ(program.status, 0) << describe(program);
        EXPECT_EQ(text_rows(w.screen(), model), expected);
        // Started with G from the monitor, whose banner and command it clears away.
        const run_result monitor = w.run_headless({"-frames=80", "-machine=" + model,
                                                   "-keys={wait 5}G100{return}{wait 20}",
                                                   source_path("examples/greeting.hex")});
        EXPECT_EQ(monitor.status, 0) << describe(monitor);
        EXPECT_EQ(text_rows(w.screen(), model), expected);
    }
}

// Every row of the screen holds codes; the four-row models take three pages for what the
// PC-G850 shows on two.
TEST(Examples, CharsetFillsEveryRowOfEachModel) {
    const lines first_page_4{"█▒□▶◀▲▼▫▪◇✓↵→←↑↓ !\"#$%&'", "()*+,-./0123456789:;<=>?",
                             "@ABCDEFGHIJKLMNOPQRSTUVW", "XYZ[\\]^_ abcdefghijklmno"};
    struct case_ {
        std::string model;
        int keys;          // pages turned
        std::string first; // the first row then shown
    };
    const case_ cases[] = {
        {"e200", 1, "pqrstuvwxyz{|}~  _▂▃▄▅▆█"},
        {"g815", 2, "ﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ=╠╬╣◢◣◥◤"},
        {"e200", 2, "ﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ=╠╬╣◢◣◥◤"},
        {"g850", 1, " ｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷ"},
    };
    for (const std::string model : models) {
        SCOPED_TRACE(model);
        VEXO_E2E_WORKSPACE(w);
        const run_result r =
            w.run_headless({"-frames=40", "-machine=" + model, source_path("examples/charset.hex"), "100"});
        EXPECT_EQ(r.status, 0) << describe(r);
        const lines screen = text_rows(w.screen(), model);
        ASSERT_GE(screen.size(), 4u);
        EXPECT_EQ(lines(screen.begin(), screen.begin() + 4), first_page_4);
        if (model == "g850") {
            EXPECT_EQ(lines(screen.begin() + 4, screen.end()),
                      (lines{"pqrstuvwxyz{|}~  _▂▃▄▅▆█", "▏▎▍▌┼┴┬┤├▔-|▕┌┐└┘╭╮╰╯▀▐░"}));
        }
    }
    for (const case_& c : cases) {
        SCOPED_TRACE(c.model + " after " + std::to_string(c.keys) + " keys");
        VEXO_E2E_WORKSPACE(w);
        std::string keys;
        for (int k = 0; k < c.keys; ++k) keys += "{wait 30}{return}";
        const run_result r =
            w.run_headless({"-frames=" + std::to_string(30 * c.keys + 40), "-machine=" + c.model,
                            "-keys=" + keys, source_path("examples/charset.hex"), "100"});
        EXPECT_EQ(r.status, 0) << describe(r);
        ASSERT_FALSE(w.screen().empty());
        EXPECT_EQ(w.screen()[0], c.first);
    }
}

// The frame, the diagonals and the inverted box on each model: through the graphics entry on
// the PC-G850 and the PC-G815, drawn by the program itself on the PC-E200. Cells holding dots of
// the drawing read as no character, except those that match a glyph of the font.
TEST(Examples, ShapesDrawOnEveryModel) {
    struct case_ {
        std::string model;
        lines screen;
    };
    const case_ cases[] = {
        {"e200",
         {"??????▔▔▔▔▔▔▔▔▔▔▔▔??????", "▏     ????????????     ▕", "▏     ????????????     ▕",
          "??????____________??????"}},
        {"g815",
         {"????????????????????????", "?     ?????????????    ?", "?     ?????????????    ?",
          "????????????????????????"}},
        {"g850",
         {"????????????????????????", "?   ????        ?????  ?", "?       ?????????      ?",
          "?       ?????????      ?", "?   ????        ?????  ?", "????????????????????????"}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.model);
        VEXO_E2E_WORKSPACE(w);
        const run_result r =
            w.run_headless({"-frames=60", "-machine=" + c.model, source_path("examples/shapes.hex"), "100"});
        EXPECT_EQ(r.status, 0) << describe(r);
        EXPECT_EQ(text_rows(w.screen(), c.model), c.screen);
    }
}

// Echo uses four rows, which every model has; a machine without ROM starts with caps lock on.
TEST(Examples, EchoShowsTheKeysOnEveryModel) {
    for (const std::string model : models) {
        SCOPED_TRACE(model);
        VEXO_E2E_WORKSPACE(w);
        const run_result r = w.run_headless({"-frames=100", "-machine=" + model, "-keys={wait 10}hi 42",
                                             source_path("examples/echo.hex"), "100"});
        EXPECT_EQ(r.status, 0) << describe(r);
        ASSERT_FALSE(w.screen().empty());
        EXPECT_EQ(w.screen()[0].substr(w.screen()[0].size() - 5), "HI 42") << w.screen()[0];
    }
}

} // namespace
} // namespace vexo::e2e
