// Programs run from the command line: the examples, and a traced run.
#include <cstdint>
#include <string>

#include "e2e/e2e.h"
#include "iocs/console.h"

namespace vexo::e2e {
namespace {

using lines = std::vector<std::string>;

TEST(Program, GreetingExampleInProgramMode) {
    VEXO_E2E_WORKSPACE(w);
    // The key ends it; the frames would not (the program returns past its start, and a run
    // that ends by itself writes its files too).
    const run_result r = w.run_headless({"-frames=1000000", "-ram_path=ram.txt", "-keys={wait 10}{return}",
                                         source_path("examples/greeting.hex"), "100"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(w.screen(), (lines{"HELLO FROM VEXO!", "", "PRESS ANY KEY", "", "", "", ""}));
    std::map<int, int> ram = hex_bytes(w.read("ram.txt"));
    EXPECT_EQ(ram[0x0100], 0x3E); // LD A, the blank it clears the screen with
    EXPECT_EQ(ram[0x0140], 0x59); // the Y of its last line

    // Without a key it still waits when the frames run out.
    const run_result waiting =
        w.run_headless({"-frames=30", "-machine=e200", source_path("examples/greeting.hex"), "100"});
    EXPECT_EQ(waiting.status, 0) << describe(waiting);
    EXPECT_EQ(w.screen(), (lines{"HELLO FROM VEXO!", "", "PRESS ANY KEY", "", ""}));
}

TEST(Program, ShapesExampleDrawsThroughTheGraphicsEntry) {
    VEXO_E2E_WORKSPACE(w);
    const run_result r = w.run_headless({"-frames=100", source_path("examples/shapes.hex"), "100"});
    EXPECT_EQ(r.status, 0) << describe(r);
    // Cells holding dots of the frame, the diagonals and the inverted box read as no character.
    EXPECT_EQ(w.screen(), (lines{"????????????????????????",
                                 "?   ????        ?????  ?",
                                 "?       ?????????      ?",
                                 "?       ?????????      ?",
                                 "?   ????        ?????  ?",
                                 "????????????????????????", ""}));
}

TEST(Program, CharsetExampleShowsBothPages) {
    VEXO_E2E_WORKSPACE(w);
    const run_result first = w.run_headless({"-frames=100", source_path("examples/charset.hex"), "100"});
    EXPECT_EQ(first.status, 0) << describe(first);
    EXPECT_EQ(w.screen(),
              (lines{"\u2588\u2592\u25a1\u25b6\u25c0\u25b2\u25bc\u25ab\u25aa\u25c7\u2713\u21b5\u2192\u2190\u2191\u2193 !\"#$%&'",
                     "()*+,-./0123456789:;<=>?", "@ABCDEFGHIJKLMNOPQRSTUVW", "XYZ[\\]^_ abcdefghijklmno",
                     "pqrstuvwxyz{|}~  _\u2582\u2583\u2584\u2585\u2586\u2588",
                     "\u258f\u258e\u258d\u258c\u253c\u2534\u252c\u2524\u251c\u2594-|\u2595\u250c\u2510\u2514\u2518\u256d\u256e\u2570\u256f\u2580\u2590\u2591",
                     ""}));

    // A key turns the page: katakana, then the graphics up to F8h; F9h-FFh have no glyph.
    const run_result second =
        w.run_headless({"-frames=100", "-keys={wait 20}{return}", source_path("examples/charset.hex"), "100"});
    EXPECT_EQ(second.status, 0) << describe(second);
    EXPECT_EQ(w.screen(),
              (lines{" \uff61\uff62\uff63\uff64\uff65\uff66\uff67\uff68\uff69\uff6a\uff6b\uff6c\uff6d\uff6e\uff6f\uff70\uff71\uff72\uff73\uff74\uff75\uff76\uff77",
                     "\uff78\uff79\uff7a\uff7b\uff7c\uff7d\uff7e\uff7f\uff80\uff81\uff82\uff83\uff84\uff85\uff86\uff87\uff88\uff89\uff8a\uff8b\uff8c\uff8d\uff8e\uff8f",
                     "\uff90\uff91\uff92\uff93\uff94\uff95\uff96\uff97\uff98\uff99\uff9a\uff9b\uff9c\uff9d\uff9e\uff9f=\u2560\u256c\u2563\u25e2\u25e3\u25e5\u25e4",
                     "\u2660\u2665\u2666\u2663\u25cf\u25cb\u2571\u2572\u2573\u2596\u2597\u2598\u259d\u259e\u259a\u2195\u266a",
                     "", "", ""}));
}

TEST(Program, EchoExampleStartedFromTheMonitor) {
    VEXO_E2E_WORKSPACE(w);
    // Loaded without a start address: the monitor runs, and G starts it.
    const run_result r =
        w.run_headless({"-frames=600", "-keys=G100{return}pocket 1+2{return}USER{return}",
                        source_path("examples/echo.hex")});
    EXPECT_EQ(r.status, 0) << describe(r);
    // The program clears four rows and echoes; after it the monitor's prompt follows the cursor.
    EXPECT_EQ(w.screen(), (lines{"POCKET 1+2", "", "*USER", "FREE:NOT RESERVED", "*_", "", "CAPS"}));
}

TEST(Program, PictureExampleStaysUntilAKey) {
    VEXO_E2E_WORKSPACE(w);
    const run_result shown = w.run_headless({"-frames=30", source_path("examples/picture.hex"), "100"});
    EXPECT_EQ(shown.status, 0) << describe(shown);
    // Rows 1 to 4 from column 8: the roof and the sun, the house's walls, the tree, the ground.
    EXPECT_EQ(w.screen(), (lines{"", "         ??  ???", "        ????????", "        ?????",
                                 "        ????????", "", ""}));

    // The key lets the program go on: it clears the screen and returns.
    const run_result done = w.run_headless(
        {"-frames=1000000", "-keys={wait 10}{return}", source_path("examples/picture.hex"), "100"});
    EXPECT_EQ(done.status, 0) << describe(done);
    EXPECT_EQ(w.screen(), (lines{"", "", "", "", "", "", ""}));
}

TEST(Program, TitleExampleInvertsWhatItReadsBack) {
    VEXO_E2E_WORKSPACE(w);
    const run_result r =
        w.run_headless({"-frames=30", "-ram_path=ram.txt", source_path("examples/title.hex"), "100"});
    EXPECT_EQ(r.status, 0) << describe(r);
    // Inverted cells are no character of the font.
    EXPECT_EQ(w.screen(), (lines{"   " + std::string(18, '?'), "", "DRAWN, READ, INVERTED", "", "", "", ""}));
    // The program's buffer holds the label's dot columns as read off the LCD, inverted.
    const std::string title = "  INVERTED TITLE  ";
    std::map<int, int> ram = hex_bytes(w.read("ram.txt"));
    for (std::size_t i = 0; i < title.size() * 6; ++i) {
        const auto code = static_cast<uint8_t>(title[i / 6]);
        const auto column = static_cast<uint8_t>(~console_font[code * 7u + i % 6]);
        EXPECT_EQ(ram[0x0200 + static_cast<int>(i)], column) << i;
    }
}

TEST(Program, FullRegisterDisplayAndHexadecimalText) {
    VEXO_E2E_WORKSPACE(w);
    // 0100 AF           XOR A           F = 44h
    // 0101 3E 5A        LD A,5Ah
    // 0103 08           EX AF,AF'
    // 0104 D9           EXX
    // 0105 01 11 11     LD BC,1111h
    // 0108 11 22 22     LD DE,2222h
    // 010B 21 33 33     LD HL,3333h
    // 010E D9           EXX
    // 010F DD 21 44 44  LD IX,4444h
    // 0113 FD 21 55 55  LD IY,5555h
    // 0117 AF           XOR A
    // 0118 3E A5        LD A,A5h
    // 011A 01 34 12     LD BC,1234h
    // 011D 11 78 56     LD DE,5678h
    // 0120 21 BC 9A     LD HL,9ABCh
    // 0123 CD 03 BD     CALL BD03h      every register until a key
    // 0126 21 00 70     LD HL,7000h
    // 0129 CD BD F9     CALL F9BDh      A, as it came back, in two digits at 7000h
    // 012C 11 16 05     LD DE,0516h     row 5, column 22
    // 012F 21 00 70     LD HL,7000h
    // 0132 06 02        LD B,2
    // 0134 CD F1 BF     CALL BFF1h      B characters from (HL)
    // 0137 C9           RET
    w.write("registers.hex", ":10010000AF3E5A08D9011111112222213333D9DD12\n"
                             ":10011000214444FD215555AF3EA5013412117856B6\n"
                             ":1001200021BC9ACD03BD210070CDBDF9111605216A\n"
                             ":0801300000700602CDF1BFC909\n"
                             ":00000001FF\n");
    // SP: the program's return address and the call's own are on the stack.
    const lines display = {"PC=BD03   SP=7FF4",   "AF=A5 44  AF'=5A 44", "BC=12 34  BC'=11 11",
                           "DE=56 78  DE'=22 22", "HL=9A BC  HL'=33 33", "IX=4444   IY=5555"};
    const run_result waiting = w.run_headless({"-frames=30", "registers.hex", "100"});
    EXPECT_EQ(waiting.status, 0) << describe(waiting);
    lines want = display;
    want.push_back("");
    EXPECT_EQ(w.screen(), want);

    const run_result done =
        w.run_headless({"-frames=1000", "-keys={wait 10}{return}", "registers.hex", "100"});
    EXPECT_EQ(done.status, 0) << describe(done);
    want[5] += "     A5";
    EXPECT_EQ(w.screen(), want);
}

TEST(Program, TraceOfARunMatchesTheExpectedOne) {
    VEXO_E2E_WORKSPACE(w);
    // 0100 LD A,05h / LD B,03h / ADD A,B / LD (7000h),A / RET
    w.write("sum.hex", ":090100003E05060380320070C9BF\n:00000001FF\n");
    const run_result r = w.run_headless({"-debug=yes", "-ram_path=ram.txt", "sum.hex", "100"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.out, testing_support::temp_dir::read(source_path("tests/e2e/data/trace_expected.txt")));
    EXPECT_EQ(hex_bytes(w.read("ram.txt"))[0x7000], 0x08);
}

// What the command line loaded is said in a window, with the monitor's command that starts it;
// a file that is no Intel HEX says so and how to mend it; binary_at loads raw bytes.
TEST(Program, WhatWasLoadedIsSaid) {
    VEXO_E2E_WORKSPACE(w);
    const std::map<std::string, std::string> window = {{"SDL_VIDEODRIVER", "dummy"}};
    const std::map<int, int> greeting = hex_bytes(temp_dir::read(source_path("examples/greeting.hex")));
    std::string binary;
    for (const auto& [address, value] : greeting) binary += static_cast<char>(value);
    w.write("greeting.hex", temp_dir::read(source_path("examples/greeting.hex")));
    w.write("hi.bin", binary);
    const std::vector<std::string> run = {"-pace=no", "-frames=30", "-lcd_text=screen.txt"};
    struct case_ {
        const char* name;
        std::vector<std::string> arguments;
        std::string said; // a line of stderr
        lines top;        // the LCD's first rows at the end
    } cases[] = {
        {"no start address", {"greeting.hex"},
         "vexo: loaded 0100-0140 (65 bytes) from greeting.hex; type G100 to run it\n", {"MACHINE LANGUAGE MONITOR"}},
        {"a start address", {"greeting.hex", "100"}, "vexo: loaded 0100-0140 (65 bytes) from greeting.hex\n",
         {"HELLO FROM VEXO!"}},
        {"no Intel HEX", {"hi.bin"},
         "vexo: cannot load the program hi.bin: not Intel HEX: assemble with pasmo --hex, or give "
         "binary_at=ADDRESS\n",
         {"CANNOT OPEN hi.bin", "not Intel HEX; assemble", "with pasmo --hex, or", "give binary_at=ADDRESS"}},
        {"binary_at", {"-binary_at=100", "hi.bin", "100"},
         "vexo: loaded 0100-0140 (65 bytes) from hi.bin\n", {"HELLO FROM VEXO!"}},
        {"binary_at past the end of RAM", {"-binary_at=7FF0", "hi.bin"},
         "vexo: loaded 7FF0-7FFF (16 bytes) from hi.bin, the bytes past 7FFF left out; type G7FF0 to run it\n",
         {"MACHINE LANGUAGE MONITOR"}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = run;
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const run_result r = w.run(arguments, window);
        EXPECT_EQ(r.status, 0) << describe(r);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        lines screen = w.screen();
        ASSERT_GE(screen.size(), c.top.size());
        if (screen[0].size() > 1 && (screen[0][0] == '!' || screen[0][0] == ' '))
            screen[0].erase(0, 1); // a message box's blinking mark
        EXPECT_EQ(lines(screen.begin(), screen.begin() + static_cast<std::ptrdiff_t>(c.top.size())), c.top);
    }

    // A run without a window says nothing of it; a binary_at that is no address stops the run.
    run_result r = w.run_headless({"-frames=5", "greeting.hex"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "");
    for (const char* bad : {"zz", "8000", "12345", ""}) {
        SCOPED_TRACE(bad);
        r = w.run_headless({"-frames=5", std::string("-binary_at=") + bad + (*bad ? "" : "-1"), "hi.bin"});
        EXPECT_EQ(r.status, 2) << describe(r);
        EXPECT_NE(r.err.find("binary_at"), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace vexo::e2e
