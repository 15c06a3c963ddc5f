// Two machines in one process, each running its own program on the native services: each
// machine's screen, console and generator follow its own program only, and the program's machine
// is left alone.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "cpu/z80.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "iocs_fixture.h"
#include "support/lcd_text.h"
#include "frontends/sdl/program.h"

namespace vexo {
namespace {

// The machines of one case share the model; the console alone draws two models side by side.
class two_machines : public testing::Test {
  protected:
    void SetUp() override { reset_front_end(); }
    void TearDown() override { reset_front_end(); }
};

struct placed_text {
    uint8_t row, col;
    const char* text;
};

// A machine whose program draws two texts with the text service (BFF1) and halts.
std::unique_ptr<machine> machine_printing(placed_text first, placed_text second) {
    auto m = std::make_unique<machine>();
    machine_init(*m);
    m->cpu.bus.iocs_dispatch = bus_iocs_dispatch;
    m->cpu.iocs_on = 1;
    std::memcpy(&m->memory[0x7100], first.text, std::strlen(first.text));
    std::memcpy(&m->memory[0x7180], second.text, std::strlen(second.text));
    const auto length = [](const char* text) { return static_cast<uint8_t>(std::strlen(text)); };
    // clang-format off
    const std::array<uint8_t, 24> program = {
        0x21, 0x00, 0x71,             // 7000 LD HL,7100h
        0x11, first.col, first.row,   // 7003 LD DE,row col
        0x06, length(first.text),     // 7006 LD B,length
        0xCD, 0xF1, 0xBF,             // 7008 CALL BFF1h
        0x21, 0x80, 0x71,             // 700B LD HL,7180h
        0x11, second.col, second.row, // 700E LD DE,row col
        0x06, length(second.text),    // 7011 LD B,length
        0xCD, 0xF1, 0xBF,             // 7013 CALL BFF1h
        0xF3,                         // 7016 DI
        0x76,                         // 7017 HALT
    };
    // clang-format on
    std::memcpy(&m->memory[0x7000], program.data(), program.size());
    m->cpu.PC = 0x7000;
    m->cpu.SP = 0x7F00;
    return m;
}

std::string padded(const std::string& text) { return text + std::string(24 - text.size(), ' '); }

TEST_F(two_machines, each_screen_holds_only_its_own_programs_text) {
    for (int model : {model_e200, model_g815, model_g850}) {
        SCOPED_TRACE(model_name(model));
        reset_front_end();
        const machine program_before = program_machine;

        auto a = machine_printing({1, 2, "ALPHA"}, {2, 0, "ONE"});
        auto b = machine_printing({3, 4, "BRAVO!"}, {0, 0, "TWO"});
        use_model(*a, model);
        use_model(*b, model);
        const int rows = a->config.model->text_rows;
        console_locate(*a, 0, static_cast<uint8_t>(rows - 1));
        console_printf(*a, "a>");
        console_locate(*b, 5, 0);
        console_printf(*b, "b:\n");

        // Slices shorter than one text service, taken in turn, so that the two runs interleave.
        z80_result a_result = z80_result::budget, b_result = z80_result::budget;
        for (int slice = 0; slice < 100 && (a_result == z80_result::budget || b_result == z80_result::budget); ++slice) {
            for (auto [on, result] : {std::pair{a.get(), &a_result}, std::pair{b.get(), &b_result}}) {
                if (*result != z80_result::budget) continue;
                on->cpu.cycles_left = 2000;
                *result = z80_run(&on->cpu);
            }
        }
        ASSERT_EQ(a_result, z80_result::halted) << "the first program halts";
        ASSERT_EQ(b_result, z80_result::halted) << "the second program halts";

        std::vector<std::string> a_rows(std::size_t(rows), padded(""));
        a_rows[1] = padded("  ALPHA");
        a_rows[2] = padded("ONE");
        a_rows.back() = padded("a>");
        EXPECT_EQ(lcd_text_rows(*a), a_rows);
        EXPECT_EQ(a->console.console_col, 2);
        EXPECT_EQ(a->console.console_row, rows - 1);

        std::vector<std::string> b_rows(std::size_t(rows), padded(""));
        b_rows[0] = padded("TWO  b:");
        b_rows[3] = padded("    BRAVO!");
        EXPECT_EQ(lcd_text_rows(*b), b_rows);
        EXPECT_EQ(b->console.console_col, 0);
        EXPECT_EQ(b->console.console_row, 1);

        // Each text service drew the same undefined registers from its own generator.
        reference_draws draws;
        for (int service = 0; service < 2; ++service) draws.r16();
        EXPECT_EQ(a->iocs_seed, draws.state);
        EXPECT_EQ(b->iocs_seed, draws.state);

        EXPECT_EQ(program_machine.memory, program_before.memory);
        EXPECT_EQ(program_machine.lcd.lcd_vram, program_before.lcd.lcd_vram);
        EXPECT_EQ(program_machine.console.console_col, program_before.console.console_col);
        EXPECT_EQ(program_machine.console.console_row, program_before.console.console_row);
        EXPECT_EQ(program_machine.iocs_seed, program_before.iocs_seed);
    }
}

// A PC-E200 and a PC-G850 side by side: each console writes, wraps and scrolls in its own model's
// cells, rows and controller.
TEST_F(two_machines, each_console_draws_in_its_own_machines_model) {
    auto e200 = std::make_unique<machine>();
    auto g850 = std::make_unique<machine>();
    for (machine* each : {e200.get(), g850.get()}) machine_init(*each);
    select_model(e200->config, model_e200);
    select_model(g850->config, model_g850);
    for (int line = 1; line <= 7; ++line)
        for (machine* each : {e200.get(), g850.get()}) console_printf(*each, line == 1 ? "%d" : "\n%d", line);

    EXPECT_EQ(lcd_text_rows(*e200),
              (std::vector<std::string>{padded("4"), padded("5"), padded("6"), padded("7")}));
    EXPECT_EQ(lcd_text_rows(*g850), (std::vector<std::string>{padded("2"), padded("3"), padded("4"),
                                                              padded("5"), padded("6"), padded("7")}));
    EXPECT_EQ(e200->lcd.lcd_start_page, 3) << "the PC-E200's controller moved its picture";
    EXPECT_EQ(console_top_page(*g850), 1) << "the PC-G850's console moved its top page";
    EXPECT_EQ(g850->lcd.lcd_start_page, 0);
}

} // namespace
} // namespace vexo
