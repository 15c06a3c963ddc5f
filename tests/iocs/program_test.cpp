// Small Z80 programs run by the interpreter with the native services on: the calls reach the
// services, and the CPU comes back to the caller with the service's cost charged.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "machine/machine.h"
#include "cpu/z80.h"
#include "iocs/dispatch.h"
#include "iocs/graphics.h"
#include "iocs_fixture.h"
#include "support/lcd_text.h"
#include "support/drive.h"

namespace vexo {
using namespace drive; // the waits of the services driven frame by frame
}

namespace vexo {
namespace {

class program_test : public iocs_test {
  protected:
    void SetUp() override {
        iocs_test::SetUp();
        machine_init(m);
        m.cpu.iocs_on = 1;
        m.cpu.im = 1;
        for (int vector = 0; vector < 64; vector += 8)
            m.memory[std::size_t(vector)] = 0xC9; // RET
    }

    void poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            m.memory[address++] = b;
    }

    // Runs from `start` until the program halts; the T-states it took (the running clock's count).
    int run(uint16_t start) {
        m.cpu.PC = start;
        m.cpu.SP = 0x7F00;
        m.cpu.halted = 0;
        m.cpu.cycle_clock = 0;
        m.cpu.cycles_left = 10'000'000;
        EXPECT_EQ(run_slice(m), z80_result::halted);
        return m.cpu.cycle_clock;
    }
};

// Programs that wait for a key typed through the scripted input.
class program_key_test : public program_test {};

std::string padded(const std::string& text) { return text + std::string(24 - text.size(), ' '); }

TEST_F(program_key_test, greeting_and_a_key) {
    poke(0x7000, {
                     0x21, 0x20, 0x70, // 7000 LD HL,7020h
                     0x11, 0x02, 0x01, // 7003 LD DE,0102h   row 1, column 2
                     0x06, 0x05,       // 7006 LD B,5
                     0xCD, 0xF1, 0xBF, // 7008 CALL BFF1h    draw B characters from (HL)
                     0xCD, 0xFD, 0xBC, // 700B CALL BCFDh    wait for a key
                     0x32, 0x00, 0x72, // 700E LD (7200h),A
                     0xF3,             // 7011 DI
                     0x76,             // 7012 HALT
                 });
    poke(0x7020, {'H', 'e', 'l', 'l', 'o'});
    type_keys({30});
    run(0x7000);
    EXPECT_EQ(lcd_text_row(m, 1), padded("  Hello"));
    EXPECT_EQ(m.memory[0x7200], 30);
    EXPECT_EQ(m.cpu.SP, 0x7F00);
}

TEST_F(program_key_test, a_jump_to_a_service_returns_to_the_address_on_the_stack) {
    poke(0x7000, {
                     0x21, 0x08, 0x70, // 7000 LD HL,7008h
                     0xE5,             // 7003 PUSH HL
                     0xC3, 0xFD, 0xBC, // 7004 JP BCFDh
                     0x76,             // 7007 HALT      (never reached)
                     0x32, 0x00, 0x72, // 7008 LD (7200h),A
                     0xF3,             // 700B DI
                     0x76,             // 700C HALT
                 });
    type_keys({44});
    run(0x7000);
    EXPECT_EQ(m.cpu.PC, 0x700D);
    EXPECT_EQ(m.memory[0x7200], 44);
}

TEST_F(program_test, missing_rom_routines_cost_100_and_restart_vectors_run_their_ret) {
    use_model(m, model_e200);
    poke(0x7000, {0xCD, 0x00, 0x90, 0xF3, 0x76}); // CALL 9000h; DI; HALT
    poke(0x7010, {0xCD, 0x00, 0x71, 0xF3, 0x76}); // CALL 7100h; DI; HALT
    poke(0x7100, {0xC9});                         // RET
    poke(0x7020, {0xE7, 0xF3, 0x76});             // RST 20h; DI; HALT
    const int to_rom = run(0x7000);
    const int to_ram = run(0x7010);
    EXPECT_EQ(to_rom - to_ram, 100 - 10) << "100 T-states in place of the RET's 10";
    run(0x7020);
    EXPECT_EQ(m.cpu.PC, 0x7023);
}

TEST_F(program_test, power_off_stops_the_run) {
    m.ports.power_flag = 1;
    poke(0x7000, {0xFB, 0xCD, 0x10, 0xC1, 0x00}); // EI; CALL C110h; NOP
    run(0x7000);
    EXPECT_EQ(m.ports.power_flag, 0);
    EXPECT_EQ(m.cpu.iff, 0);
    EXPECT_EQ(m.cpu.halted, 1);
}

TEST_F(program_test, graphics_entry_with_its_selector_behind_the_call) {
    m.memory[gr_mode_address] = 1;
    m.memory[gr_end_x_address] = 20;
    m.memory[gr_end_y_address] = 10;
    poke(0x7000, {
                     0x21, 0x02, 0x00, // 7000 LD HL,2       x
                     0x11, 0x03, 0x00, // 7003 LD DE,3       y
                     0xCD, 0xCD, 0x93, // 7006 CALL 93CDh
                     13, 0x42, 0xC4,   // 7009 bank 13, routine C442h: box
                     0x22, 0x00, 0x72, // 700C LD (7200h),HL
                     0xF3,             // 700F DI
                     0x76,             // 7010 HALT
                 });
    run(0x7000);
    EXPECT_EQ(m.cpu.PC, 0x7011);
    EXPECT_EQ(m.memory[0x7200], 2) << "the program went on behind the selector";
    const std::vector<std::string> dots = lcd_dot_rows(m);
    EXPECT_EQ(dots[3].substr(0, 22), "..###################.");
    EXPECT_EQ(dots[5].substr(0, 22), "..#.................#.");
    EXPECT_EQ(dots[10].substr(0, 22), "..###################.");
    EXPECT_EQ(dots[11].substr(0, 22), std::string(22, '.'));
}

TEST_F(program_test, interrupt_entry_returns_at_once_with_interrupts_on) {
    poke(0x7000, {0xFB, 0x76}); // EI; HALT
    m.cpu.PC = 0x7000;
    m.cpu.SP = 0x7F00;
    m.cpu.cycles_left = 1000;
    EXPECT_EQ(run_slice(m), z80_result::halted);
    m.ports.irq_mask = 0;
    EXPECT_EQ(z80_irq_im1(&m.cpu), z80_irq::accepted);
    EXPECT_EQ(m.cpu.PC, 0x7002);
    EXPECT_EQ(m.cpu.iff, 3);
    EXPECT_EQ(m.cpu.halted, 0);
    EXPECT_EQ(m.ports.irq_mask, 0x0F);
}

} // namespace
} // namespace vexo
