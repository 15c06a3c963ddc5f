// The machine's frame as a host drives it: everything a run remembers between frames is in the
// machine, so a copy taken in the middle of a key wait or a half-typed command line goes on
// exactly as the original does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/frame.h"
#include "machine/machine.h"
#include "cpu/z80.h"
#include "base/keys.h"
#include "hw/ports.h"
#include "iocs/dispatch.h"
#include "iocs/services.h"
#include "support/lcd_text.h"
#include "tools/menu.h"
#include "tools/monitor.h"

namespace vexo {
namespace {

std::unique_ptr<machine> new_machine() {
    auto m = std::make_unique<machine>();
    m->cpu.iocs_on = 1;
    machine_init(*m);
    return m;
}

// A copy of a machine, bound to its own memory.
std::unique_ptr<machine> copy_of(const machine& m) {
    auto copy = std::make_unique<machine>(m);
    machine_init(*copy);
    return copy;
}

frame_input pressing(int code) {
    frame_input in;
    in.press(code);
    return in;
}

frame_input releasing(int code) {
    frame_input in;
    in.release(code);
    return in;
}

// Waits twice for a key (BCFD) and keeps both key values, then switches the machine off.
void load_two_key_waits(machine& m) {
    const uint8_t code[] = {
        0xCD, 0xFD, 0xBC, // 0000 CALL BCFDh
        0x32, 0x00, 0x72, // 0003 LD (7200h),A
        0xCD, 0xFD, 0xBC, // 0006 CALL BCFDh
        0x32, 0x01, 0x72, // 0009 LD (7201h),A
        0xAF,             // 000C XOR A
        0xD3, 0x1C,       // 000D OUT (1Ch),A   power flag off
        0xF3,             // 000F DI
        0x76,             // 0010 HALT          the machine switches itself off
    };
    std::copy(std::begin(code), std::end(code), m.memory.begin());
    m.cpu.SP = 0x7F00;
    m.ports.power_flag = 1;
    machine_start(m, run_mode::rom);
}

TEST(Frame, AKeyWaitSpansFramesWithTheCpuStoppedAtTheCall) {
    const auto m = new_machine();
    load_two_key_waits(*m);
    for (int frame = 0; frame < 30; ++frame) EXPECT_EQ(machine_frame(*m, {}).ended, run_end::running);
    EXPECT_EQ(m->service_wait.kind, service_kind::key);
    EXPECT_EQ(m->cpu.PC, 0xBCFD) << "the slice ended at the call";
    EXPECT_EQ(m->cpu.SP, 0x7EFE) << "with its return address on the stack";
    const int32_t clock = m->cpu.cycle_clock;
    EXPECT_EQ(machine_frame(*m, {}).cpu_ran, false);
    EXPECT_EQ(m->cpu.cycle_clock, clock) << "no T-states pass while the service waits";

    EXPECT_EQ(machine_frame(*m, pressing(key_a)).cpu_ran, true);
    EXPECT_EQ(m->memory[0x7200], key_a);
    EXPECT_EQ(m->cpu.PC, 0xBCFD) << "the second wait began in the same frame";
    EXPECT_EQ(m->cpu.cycle_clock - clock, 100000 + 13 + 17)
        << "the service's cost, the store and the next call";
    machine_frame(*m, releasing(key_a));
    machine_frame(*m, pressing(key_s));
    // The second service's cost outruns what was left of the frame: the program ends in the next.
    EXPECT_EQ(machine_frame(*m, {}).ended, run_end::power_off);
    EXPECT_EQ(m->memory[0x7201], key_s);
}

TEST(Frame, ACopyTakenDuringAKeyWaitGoesOnAsTheOriginal) {
    const auto a = new_machine();
    load_two_key_waits(*a);
    for (int frame = 0; frame < 5; ++frame) machine_frame(*a, {});
    machine_frame(*a, pressing(key_q));
    machine_frame(*a, releasing(key_q));
    ASSERT_EQ(a->service_wait.kind, service_kind::key);

    const auto b = copy_of(*a);
    for (machine* m : {a.get(), b.get()}) {
        EXPECT_EQ(machine_frame(*m, {}).ended, run_end::running);
        EXPECT_EQ(machine_frame(*m, pressing(key_w)).ended, run_end::running);
        EXPECT_EQ(machine_frame(*m, {}).ended, run_end::power_off);
    }
    EXPECT_EQ(b->memory, a->memory);
    EXPECT_EQ(b->memory[0x7200], key_q);
    EXPECT_EQ(b->memory[0x7201], key_w);
    EXPECT_EQ(b->cpu.cycle_clock, a->cpu.cycle_clock);
}

TEST(Frame, ACopyOfTheMonitorWithAHalfTypedLineFinishesIt) {
    const auto a = new_machine();
    a->memory[caps_flags_address] |= caps_lock_bit;
    machine_start(*a, run_mode::monitor);
    for (const int key : {key_u, key_s, key_e, key_r, key_7}) {
        machine_frame(*a, pressing(key));
        machine_frame(*a, releasing(key));
    }
    const auto b = copy_of(*a);
    for (machine* m : {a.get(), b.get()}) {
        for (const int key : {key_f, key_f, key_f, key_return}) {
            machine_frame(*m, pressing(key));
            machine_frame(*m, releasing(key));
        }
        EXPECT_EQ(lcd_text_row(*m, 2).substr(0, 14), "FREE:0100-7FFF");
        EXPECT_EQ(m->memory[user_area_top_address + 1], 0x80);
    }
    machine_frame(*b, pressing(key_off));
    EXPECT_EQ(machine_frame(*a, pressing(key_off)).ended, run_end::monitor_closed);
}

TEST(Frame, TheSystemMenuHoldsTheRunningProgramUntilItCloses) {
    const auto m = new_machine();
    const uint8_t loop[] = {0x18, 0xFE}; // 0000 JR 0000
    std::copy(std::begin(loop), std::end(loop), m->memory.begin());
    m->ports.power_flag = 1;
    machine_start(*m, run_mode::rom);
    machine_frame(*m, {});
    machine_frame(*m, pressing(key_menu));
    EXPECT_TRUE(machine_frame(*m, releasing(key_menu)).cpu_ran) << "the slice ran before the key let go";
    ASSERT_TRUE(system_menu_is_open(*m));
    const int32_t clock = m->cpu.cycle_clock;
    for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(machine_frame(*m, {}).cpu_ran);
    EXPECT_EQ(m->cpu.cycle_clock, clock);
    machine_frame(*m, pressing(key_off));
    EXPECT_FALSE(system_menu_is_open(*m));
    EXPECT_TRUE(machine_frame(*m, releasing(key_off)).cpu_ran);
    EXPECT_GT(m->cpu.cycle_clock, clock);
}

} // namespace
} // namespace vexo
