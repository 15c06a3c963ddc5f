// Two machines in one process, each running a program of its own through its own bus: what one
// program does to its LCD, its ports and its RAM stays in its machine, and the program's machine
// is not touched. The model is the machine's own: one program run on a PC-E200 and a PC-G850 side
// by side meets each machine's own LCD controller.
#include <algorithm>
#include <memory>

#include "hw_test.h"
#include "z80_program.h"
#include "frontends/sdl/program.h"

namespace vexo::test {
namespace {

constexpr uint16_t code_origin = 0x1000;

// What one machine's program draws, stores and sets.
struct drawing {
    uint8_t page, column; // where the four LCD bytes go
    uint8_t first, step;  // the bytes: first, first + step, ...
    uint16_t ram;         // where the same four bytes are stored
    uint8_t irq_mask, pin_mode;

    int vram_index(int i) const { return page * 145 + column + i; }
    uint8_t byte(int i) const { return static_cast<uint8_t>(first + i * step); }
};

// clang-format off
z80_program drawer(const drawing& d) {
    z80_program p(code_origin);
    p.out(0x40, static_cast<uint8_t>(0xB0 | d.page));        //            LD A,B0h+page / OUT (40h),A
    p.out(0x40, static_cast<uint8_t>(0x10 | d.column >> 4)); //            LD A,10h+column/16 / OUT (40h),A
    p.out(0x40, static_cast<uint8_t>(d.column & 0x0F));      //            LD A,column%16 / OUT (40h),A
    p.emit({0x21, static_cast<uint8_t>(d.ram),               //            LD HL,ram
                  static_cast<uint8_t>(d.ram >> 8),
            0x06, 0x04,                                      //            LD B,4
            0x3E, d.first});                                 //            LD A,first
    p.label("next");
    p.emit({0xD3, 0x41,                                      // next:      OUT (41h),A   LCD data
            0x77,                                            //            LD (HL),A
            0x23,                                            //            INC HL
            0xC6, d.step});                                  //            ADD A,step
    p.relative(0x10, "next");                                //            DJNZ next
    p.out(0x17, d.irq_mask);                                 //            LD A,mask / OUT (17h),A
    p.out(0x60, d.pin_mode);                                 //            LD A,mode / OUT (60h),A
    p.emit({0x76});                                          //            HALT
    return p;
}
// clang-format on

void load(machine& target, const z80_program& p) {
    const std::vector<uint8_t> code = p.link();
    std::copy(code.begin(), code.end(), target.memory.begin() + code_origin);
    target.cpu.PC = code_origin;
    target.cpu.SP = 0x7F00;
}

using two_machines_test = hw_test;

TEST_F(two_machines_test, each_program_changes_only_its_own_machine) {
    use_model(m, 2);
    const drawing first_drawing{2, 0x34, 0x11, 0x11, 0x3000, 0x05, 1};
    const drawing second_drawing{5, 0x81, 0xF0, 0xFD, 0x4100, 0x0A, 2};

    machine& first = m;
    auto second_owned = std::make_unique<machine>();
    machine& second = *second_owned;
    bind_port_handlers(second);
    load(first, drawer(first_drawing));
    load(second, drawer(second_drawing));

    // The program's machine, marked so that any write to it shows.
    program_machine.memory.fill(0x5A);
    program_machine.lcd.lcd_vram.fill(0x5A);
    program_machine.lcd.lcd_page = 7;
    program_machine.lcd.lcd_column = 9;
    program_machine.ports.irq_mask = 0x33;
    program_machine.ports.pin_mode = 3;
    const auto program_memory = program_machine.memory;
    const auto program_vram = program_machine.lcd.lcd_vram;

    // Short slices in turn, so that each machine's run starts while the other is half way.
    int slices = 0;
    while ((!first.cpu.halted || !second.cpu.halted) && slices < 100) {
        for (machine* running : {&first, &second}) {
            if (running->cpu.halted) continue;
            running->cpu.cycles_left = 25;
            z80_run(&running->cpu);
        }
        ++slices;
    }
    ASSERT_TRUE(first.cpu.halted && second.cpu.halted) << "both programs reach their HALT";
    EXPECT_GT(slices, 3) << "the runs were interleaved";

    struct expectation {
        const char* name;
        const machine& own;
        const drawing& mine;
        const drawing& other;
    };
    const expectation machines[] = {{"first", first, first_drawing, second_drawing},
                                    {"second", second, second_drawing, first_drawing}};
    for (const expectation& e : machines) {
        SCOPED_TRACE(e.name);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(e.own.lcd.lcd_vram[static_cast<std::size_t>(e.mine.vram_index(i))], e.mine.byte(i));
            EXPECT_EQ(e.own.memory[e.mine.ram + i], e.mine.byte(i));
            EXPECT_EQ(e.own.lcd.lcd_vram[static_cast<std::size_t>(e.other.vram_index(i))], 0);
            EXPECT_EQ(e.own.memory[e.other.ram + i], 0);
        }
        EXPECT_EQ(std::count(e.own.lcd.lcd_vram.begin(), e.own.lcd.lcd_vram.end(), 0), lcd_vram_size - 4)
            << "nothing else was drawn";
        EXPECT_EQ(e.own.lcd.lcd_page, e.mine.page);
        EXPECT_EQ(e.own.lcd.lcd_column, e.mine.column + 4);
        EXPECT_EQ(e.own.ports.irq_mask, e.mine.irq_mask);
        EXPECT_EQ(e.own.ports.pin_mode, e.mine.pin_mode);
    }

    EXPECT_EQ(program_machine.memory, program_memory);
    EXPECT_EQ(program_machine.lcd.lcd_vram, program_vram);
    EXPECT_EQ(program_machine.lcd.lcd_page, 7);
    EXPECT_EQ(program_machine.lcd.lcd_column, 9);
    EXPECT_EQ(program_machine.ports.irq_mask, 0x33);
    EXPECT_EQ(program_machine.ports.pin_mode, 3);
}

// clang-format off
z80_program both_controllers() {
    z80_program p(code_origin);
    p.out(0x58, 0x84); // LD A,84h / OUT (58h),A   PC-E200: page 4; PC-G850: contrast 4
    p.out(0x58, 0x40); // LD A,40h / OUT (58h),A   PC-E200: column 0; PC-G850: start line 0
    p.out(0x5A, 0xFF); // LD A,FFh / OUT (5Ah),A   PC-E200: data; PC-G850: no command
    p.out(0x40, 0xB0); // LD A,B0h / OUT (40h),A   PC-G850: page 0; nothing on the PC-E200
    p.out(0x40, 0x10); // LD A,10h / OUT (40h),A   PC-G850: column high digit 0
    p.out(0x40, 0x05); // LD A,05h / OUT (40h),A   PC-G850: column low digit 5
    p.out(0x41, 0x3C); // LD A,3Ch / OUT (41h),A   PC-G850: data
    p.emit({0x76});    // HALT
    return p;
}
// clang-format on

TEST_F(two_machines_test, one_program_on_two_models_draws_through_each_machine_s_own_controller) {
    machine& e200 = m;
    use_model(e200, model_e200);
    auto g850_owned = std::make_unique<machine>();
    machine& g850 = *g850_owned;
    bind_port_handlers(g850);
    use_model(g850, model_g850);
    load(e200, both_controllers());
    load(g850, both_controllers());

    int slices = 0;
    while ((!e200.cpu.halted || !g850.cpu.halted) && slices < 100) {
        for (machine* running : {&e200, &g850}) {
            if (running->cpu.halted) continue;
            running->cpu.cycles_left = 20;
            z80_run(&running->cpu);
        }
        ++slices;
    }
    ASSERT_TRUE(e200.cpu.halted && g850.cpu.halted);
    EXPECT_GT(slices, 3) << "the runs were interleaved";

    // Page 4 is folded back as the right half of row 0: its column 0 is the PC-E200's dot column 119.
    EXPECT_EQ(e200.lcd.lcd_vram[119], 0xFF);
    EXPECT_EQ(std::count(e200.lcd.lcd_vram.begin(), e200.lcd.lcd_vram.end(), 0), lcd_vram_size - 1);
    EXPECT_EQ(e200.lcd.lcd_contrast, 0);

    EXPECT_EQ(g850.lcd.lcd_vram[5], 0x3C);
    EXPECT_EQ(std::count(g850.lcd.lcd_vram.begin(), g850.lcd.lcd_vram.end(), 0), lcd_vram_size - 1);
    EXPECT_EQ(g850.lcd.lcd_contrast, 4);
}

} // namespace
} // namespace vexo::test
