// The tools on two machines of their own, with what needs no typed keys: monitor commands and
// the menu's saving of the picture. Each machine's RAM, screen, saved picture and serial files
// are its own, and the program's machine is left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/frame.h"
#include "machine/machine.h"
#include "base/model.h"
#include "iocs/console.h"
#include "support/drive.h"
#include "support/front_end.h"
#include "tools/menu.h"
#include "tools/monitor.h"
#include "tools/tool_input.h"
#include "tools_fixture.h"
#include "frontends/sdl/program.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

using rows = std::vector<std::string>;

class TwoMachines : public ToolsFixture {
  protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        reset_program_machine();
        console_print_at(program_machine, 0, 0, "PROGRAM");
        program_before_ = program_machine.memory;
    }
    void expect_program_machine_untouched() {
        EXPECT_TRUE(program_machine.memory == program_before_) << "the program's RAM changed";
        EXPECT_EQ(screen(program_machine), (rows{"PROGRAM", "", "", "", "", ""}));
        for (uint8_t byte : program_machine.menu_saved.lcd.lcd_vram) ASSERT_EQ(byte, 0);
    }
    decltype(machine::memory) program_before_{};
};

TEST_F(TwoMachines, MonitorCommandsWorkOnTheMachineTheyAreHanded) {
    const auto a = own_machine();
    const auto b = own_machine();
    monitor_command(*a, "USER7FFF");
    monitor_command(*b, "USER1FFF");
    EXPECT_EQ(screen(*a)[0], "FREE:0100-7FFF");
    EXPECT_EQ(screen(*b)[0], "FREE:0100-1FFF");
    EXPECT_EQ(a->memory[user_area_top_address + 1], 0x80);
    EXPECT_EQ(b->memory[user_area_top_address + 1], 0x20);

    // a's RAM goes out through a's output file and comes into b through b's input file.
    for (int i = 0; i < 16; ++i) a->memory[0x200 + i] = static_cast<uint8_t>(0xA0 + i);
    a->sio.sio_out_path = (temp_dir() / "a.hex").string();
    b->sio.sio_in_path = a->sio.sio_out_path;
    monitor_command(*a, "W200,210");
    monitor_command(*b, "R");
    EXPECT_EQ(screen(*a)[1], "") << "a write that succeeds prints nothing";
    EXPECT_EQ(screen(*b)[1], "INFO:0200-020F");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b->memory[0x200 + i], 0xA0 + i) << i;
    monitor_command(*a, "R");
    EXPECT_EQ(screen(*a)[1], "READ ERROR") << "a has no input file of its own";

    expect_program_machine_untouched();
}

TEST_F(TwoMachines, EachMenuSavesAndRestoresItsOwnMachinesPicture) {
    const auto a = own_machine();
    const auto b = own_machine();
    console_print_at(*a, 0, 0, "MACHINE A");
    console_print_at(*b, 0, 0, "MACHINE B");
    a->memory[0x100] = 'A';
    b->memory[0x100] = 'B';

    menu_enter(*a);
    menu_enter(*b);
    tool_clear(*a);
    dump_page(*a, 0x100);
    tool_clear(*b);
    dump_page(*b, 0x100);
    EXPECT_EQ(screen(*a)[0], "0100 : 41 00 00 00  A...");
    EXPECT_EQ(screen(*b)[0], "0100 : 42 00 00 00  B...");
    EXPECT_EQ(snapshot(*a)[0], "MACHINE A");
    EXPECT_EQ(snapshot(*b)[0], "MACHINE B");
    menu_leave(*b);
    menu_leave(*a);
    EXPECT_EQ(screen(*a), (rows{"MACHINE A", "", "", "", "", ""}));
    EXPECT_EQ(screen(*b), (rows{"MACHINE B", "", "", "", "", ""}));

    expect_program_machine_untouched();
}

// Each frame of a run hands a machine its own keys: two monitors, a PC-E200's and a PC-G850's,
// typed at in turns, one key change a frame each, in one loop.
TEST_F(TwoMachines, TwoMonitorsOfTwoModelsRunFrameByFrameInOneLoop) {
    const auto a = own_machine();
    const auto b = own_machine();
    select_model(a->config, model_e200);
    select_model(b->config, model_g850);
    for (machine* m : {a.get(), b.get()}) {
        m->memory[caps_flags_address] |= caps_lock_bit;
        m->memory[0x100] = 0x5A;
        machine_start(*m, run_mode::monitor);
    }
    const auto frames_typing = [](const std::string& text) {
        std::vector<frame_input> frames;
        for (const char c : text) {
            const int code = c == '\n' ? key_return : tool_test_key(std::string(1, c));
            frame_input down, up;
            down.press(code);
            up.release(code);
            frames.push_back(down);
            frames.push_back(up);
        }
        return frames;
    };
    const std::vector<frame_input> for_a = frames_typing("user1fff\nd100\n");
    const std::vector<frame_input> for_b = frames_typing("d100\n");
    for (std::size_t frame = 0; frame < std::max(for_a.size(), for_b.size()) + 2; ++frame) {
        EXPECT_EQ(machine_frame(*a, frame < for_a.size() ? for_a[frame] : frame_input{}).ended, run_end::running);
        EXPECT_EQ(machine_frame(*b, frame < for_b.size() ? for_b[frame] : frame_input{}).ended, run_end::running);
    }
    EXPECT_EQ(screen(*a), (rows{"0100 : 5A 00 00 00  Z...", "(5A)   00 00 00 00  ....", "       00 00 00 00  ....",
                                "       00 00 00 00  ...."}))
        << "the PC-E200's four rows show one line of the dump";
    EXPECT_EQ(screen(*b)[4], "0110 : 00 00 00 00  ....") << "the PC-G850's six show the next line's start";
    EXPECT_EQ(a->memory[user_area_top_address + 1], 0x20);
    EXPECT_EQ(b->memory[user_area_top_address + 1], 0x00);

    expect_program_machine_untouched();
}

} // namespace
} // namespace vexo
