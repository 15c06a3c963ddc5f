// The core as a front-end sees it (machine/core.h alone): two machines joined on one cable, and
// the screen decoded from the LCD memory as the glass shows it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "machine/core.h"

namespace vexo {
namespace {

std::string example(const char* name) {
    const char* source = std::getenv("VEXO_SOURCE");
    return std::string(source ? source : ".") + "/examples/" + name + ".hex";
}

core started(const char* model, const char* program) {
    core c;
    core_desc desc;
    desc.model = model;
    desc.seed = 1;
    EXPECT_EQ(c.init(desc), "");
    uint16_t first = 0, last = 0;
    EXPECT_EQ(c.load_hex_file(example(program), &first, &last), "");
    c.start(0x100);
    return c;
}

std::string first_row(const core& c) { return c.lcd_text().substr(0, c.lcd_text().find('\n')); }

// A's serial echo sends its answer over the cable; B, another serial echo, takes that as its line
// and sends it back with its own prefix, which reaches A's input.
TEST(Core, TwoMachinesTalkOverOneCable) {
    core a = started("g850", "serial_echo");
    core b = started("g850", "serial_echo");
    const std::string line = "over\r\n";
    ASSERT_EQ(a.serial_give({reinterpret_cast<const uint8_t*>(line.data()), line.size()}), line.size());
    for (int frame = 0; frame < 600 && first_row(b) != "ECHO: over"; ++frame) {
        a.frame();
        b.frame();
        core_serial_exchange(a, b);
    }
    EXPECT_EQ(first_row(a), "over");
    EXPECT_EQ(first_row(b), "ECHO: over");
    for (int frame = 0; frame < 60; ++frame) {
        a.frame();
        b.frame();
        core_serial_exchange(a, b);
    }
    // B's answer waits in A's input, which A no longer reads.
    EXPECT_TRUE(a.serial_take().empty());
    EXPECT_TRUE(b.serial_take().empty());
    EXPECT_LT(a.serial_room(), 65536u);
}

// Cells are set six dots and eight lines apart on every model, the PC-E200's five-dot cells
// among them (its memory holds them five columns apart): the charset's first two glyphs, a solid
// block and a shaded one, each five dots by seven, with glass between them.
TEST(Core, CellsSitSixDotsApartOnEveryModel) {
    struct case_ {
        const char* model;
        int width, height;
    };
    const case_ cases[] = {{"e200", 144, 32}, {"g815", 144, 32}, {"g850", 144, 48}};
    const std::vector<std::string> expected = {
        "#####.#.#.#.", "#####..#.#..", "#####.#.#.#.", "#####..#.#..",
        "#####.#.#.#.", "#####..#.#..", "#####.#.#.#.", "............",
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.model);
        core m = started(c.model, "charset");
        for (int frame = 0; frame < 40; ++frame) m.frame();
        const core_screen s = m.screen();
        ASSERT_EQ(s.width, c.width);
        ASSERT_EQ(s.height, c.height);
        ASSERT_EQ(s.dots.size(), static_cast<std::size_t>(c.width * c.height));
        std::vector<std::string> picture;
        for (int y = 0; y < 8; ++y) {
            std::string line;
            for (int x = 0; x < 12; ++x)
                line += s.dots[static_cast<std::size_t>(y * c.width + x)] == 255 ? '#' : '.';
            picture.push_back(line);
        }
        EXPECT_EQ(picture, expected);
    }
}

} // namespace
} // namespace vexo
