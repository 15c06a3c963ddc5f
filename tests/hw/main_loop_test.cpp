// The frame loop and its pacing, run on a clock of the test's own so that nothing sleeps.
#include <initializer_list>

#include "hw_test.h"
#include "frontends/sdl/program.h"

namespace vexo::test {
namespace {

struct fake_time {
    static inline uint64_t now = 0; // ns
    static inline uint64_t slept = 0;
    static inline uint64_t oversleep = 0; // each sleep wakes this much after its time, as a host's does
    static inline int reads = 0;
    static void install(uint64_t start, uint64_t late_wake = 0) {
        now = start;
        slept = 0;
        oversleep = late_wake;
        reads = 0;
        pace.clock = {[] {
                          ++reads;
                          return now;
                      },
                      [](uint64_t ns) {
                          slept += ns;
                          now += ns + oversleep;
                      }};
    }
};

constexpr uint64_t ms = 1'000'000; // ns

class main_loop_test : public hw_test {
  protected:
    void SetUp() override {
        hw_test::SetUp();
        fake_time::install(1000);
        settings.pace = true; // on the fake clock
        m.cpu.im = 1;
    }
    void poke(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t byte : bytes) m.memory[at++] = byte;
    }
    // Every frame reads the clock once per frame_pace.
    static int paced_frames() { return fake_time::reads; }
};

TEST_F(main_loop_test, frame_pace_waits_for_the_frame_or_restarts_the_schedule) {
    struct case_ {
        const char* name;
        uint64_t mark, now;
        int refresh;
        int result;
        uint64_t slept, new_mark;
    };
    const uint64_t t = 1000 * ms;
    const case_ cases[] = {
        {"the first frame after start-up", 0, t, 60, 1, 0, t},
        {"early: sleeps the rest", t, t + 5 * ms, 60, 0, 16'666'666 - 5 * ms, t + 16'666'666},
        {"early, at 360 frames a second", t, t + 1, 360, 0, 2'777'776, t + 2'777'777},
        {"exactly due", t, t + 16'666'666, 60, 1, 0, t + 16'666'666},
        {"late: not made up", t, t + 100 * ms, 60, 1, 0, t + 100 * ms},
        {"one frame a second", t, t, 1, 0, 1000 * ms, t + 1000 * ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake_time::install(c.now);
        pace.pace_mark = c.mark;
        pace.mark_fraction = 0;
        EXPECT_EQ(frame_pace(c.refresh), c.result);
        EXPECT_EQ(fake_time::slept, c.slept);
        EXPECT_EQ(pace.pace_mark, c.new_mark);
    }
    settings.pace = false;
    fake_time::install(t + 5 * ms);
    pace.pace_mark = t;
    EXPECT_EQ(frame_pace(60), 1);
    EXPECT_EQ(fake_time::slept, 0u) << "unpaced runs never sleep";
}

// N frames take N / refresh seconds, to the nanosecond, at every rate, whether the host's sleep
// wakes on time or late and however long each frame's own work takes within its frame.
TEST_F(main_loop_test, frames_keep_the_rate_exactly) {
    struct case_ {
        const char* name;
        uint64_t work, oversleep; // per frame
    };
    const case_ cases[] = {{"idle frames, exact sleeps", 0, 0},
                           {"busy frames, sleeps waking late", 1 * ms, 150'000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int refresh = 1; refresh <= 360; ++refresh) {
            SCOPED_TRACE(testing::Message() << refresh << " frames/s");
            const uint64_t start = 7 * ms;
            fake_time::install(start, c.oversleep);
            pace.pace_mark = start;
            pace.mark_fraction = 0;
            // Three seconds, then a part of a second that leaves a fraction of a nanosecond.
            for (const int frames : {3 * refresh, refresh / 7 + 1}) {
                const uint64_t begun = pace.pace_mark;
                for (int frame = 0; frame < frames; ++frame) {
                    fake_time::now += c.work;
                    ASSERT_EQ(frame_pace(refresh), 0) << "frame " << frame << " is not late";
                }
                const uint64_t wanted =
                    uint64_t{1'000'000'000} * static_cast<uint64_t>(frames) / static_cast<uint64_t>(refresh);
                EXPECT_LE(pace.pace_mark - begun - wanted, 1u) << frames << " frames";
                EXPECT_LE(fake_time::now - pace.pace_mark, c.oversleep) << "the clock follows the schedule";
            }
        }
    }
}

// One frame of a machine that is already switched off: the budget shows in strobe_mark.
TEST_F(main_loop_test, a_frame_is_one_frame_of_the_clock) {
    struct case_ {
        int refresh, clock_hz, clock_half;
        int32_t budget;
        uint64_t frame_ns;
    };
    const case_ cases[] = {
        {60, 9000000, 0, 150000, 16'666'666}, {60, 9000000, 1, 75000, 16'666'666},
        {360, 9000000, 0, 25000, 2'777'777},  {60, 4000000, 0, 66666, 16'666'666},
        {1, 4000000, 1, 2000000, 1'000'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.refresh << " frames/s at " << c.clock_hz << " Hz, half " << c.clock_half);
        fake_time::install(5 * ms);
        pace.pace_mark = 5 * ms;
        pace.mark_fraction = 0;
        settings.machine.refresh = m.config.refresh = c.refresh;
        m.config.clock_hz = c.clock_hz;
        m.ports.clock_half = static_cast<uint8_t>(c.clock_half);
        m.ports.strobe_mark = 0;
        m.ports.power_flag = 0;
        m.cpu.iff = 0;
        m.cpu.halted = 1;
        EXPECT_EQ(run_machine(m, run_mode::rom), 0);
        EXPECT_EQ(m.ports.strobe_mark, c.budget);
        EXPECT_EQ(fake_time::slept, c.frame_ns);
        EXPECT_EQ(m.cpu.stack_limit, 0xFFFF);
        EXPECT_EQ(pace.frames, 1u);
        pace.frames = 0;
    }
}

TEST_F(main_loop_test, a_frame_that_overran_is_paid_off_in_whole_frames) {
    m.config.clock_hz = 480; // 8 T-states a frame at 60 frames per second
    poke(0x0000, {
                     0xDD, 0x22, 0x00, 0x70, // LD (7000h),IX   20 T-states: 1.5 budgets over
                     0x76,                   // HALT            with power_flag 0 and DI: off
                 });
    m.ports.strobe_mark = 0;
    run_machine(m, run_mode::rom);
    EXPECT_EQ(paced_frames(), 3) << "one wait for the first frame, two before the CPU runs again";
    EXPECT_EQ(m.ports.strobe_mark, 3 * 8);
    EXPECT_EQ(pace.frames, 2u);
    EXPECT_EQ(m.cpu.PC, 0x0005);
}

// EI and HALT in a loop; the interrupt routine switches the machine off.
class interrupt_test : public main_loop_test {
  protected:
    void SetUp() override {
        main_loop_test::SetUp();
        poke(0x0000, {
                         0xFB,       // 0000 EI
                         0x76,       // 0001 HALT
                         0x18, 0xFD, // 0002 JR 0001h
                     });
        poke(0x0038, {
                         0xAF,       // 0038 XOR A
                         0xD3, 0x1C, // 0039 OUT (1Ch),A   power latch cleared
                         0x76,       // 003B HALT          interrupts are off inside: the run ends
                     });
        m.cpu.SP = 0x7F00;
        m.ports.power_flag = 1;
    }
};

TEST_F(interrupt_test, the_timer_fires_every_period_plus_one_frames) {
    // This time the handler counts the ticks and switches off at the second.
    // clang-format off
    poke(0x0038, {
                     0x3A, 0x00, 0x70, // 0038 LD A,(7000h)
                     0x3C,             // 003B INC A
                     0x32, 0x00, 0x70, // 003C LD (7000h),A
                     0xFE, 0x02,       // 003F CP 2
                     0x30, 0x02,       // 0041 JR NC,0045h
                     0xFB,             // 0043 EI
                     0xC9,             // 0044 RET
                     0xAF,             // 0045 XOR A
                     0xD3, 0x1C,       // 0046 OUT (1Ch),A
                     0x76,             // 0048 HALT
                 });
    // clang-format on
    struct case_ {
        int refresh;
        uint64_t frames; // two periods of period + 1 frames, and the frame that runs the handler
    };
    const case_ cases[] = {{60, 2 * 28 + 1}, {10, 2 * 5 + 1}, {1, 2 * 1 + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refresh << " frames/s");
        m.cpu.PC = 0;
        m.cpu.SP = 0x7F00;
        m.cpu.halted = 0;
        m.cpu.iff = 0;
        m.memory[0x7000] = 0;
        m.ports.power_flag = 1;
        m.ports.irq_request = 0;
        m.ports.timer_flag = 0;
        m.ports.irq_mask = 0x04;
        pace.frames = 0;
        settings.machine.refresh = m.config.refresh = c.refresh;
        run_machine(m, run_mode::rom);
        EXPECT_EQ(pace.frames, c.frames);
        EXPECT_EQ(m.memory[0x7000], 2);
        EXPECT_EQ(m.ports.timer_flag, 0) << "toggled twice";
        EXPECT_EQ(m.ports.irq_request, 0x04);
        EXPECT_EQ(m.ports.power_flag, 0);
    }
}

TEST_F(interrupt_test, the_mask_decides_which_causes_interrupt) {
    m.ports.irq_mask = 0x02; // the ON key only
    input.script = {{scripted_event::wait, 2},
                    {scripted_event::press, 9}, // A: a matrix key
                    {scripted_event::press, key_shift},
                    {scripted_event::wait, 60}, // past two timer periods
                    {scripted_event::press, key_on}};
    run_machine(m, run_mode::rom);
    EXPECT_EQ(m.ports.irq_request, 0x02) << "neither the keys nor the timer were let through";
    EXPECT_EQ(m.ports.timer_flag, 0);
    EXPECT_EQ(m.ports.key_matrix[1], 0x01);
    EXPECT_EQ(m.ports.shift_key, 0x01);
    EXPECT_GT(pace.frames, 56u) << "two timer periods went by";
}

TEST_F(interrupt_test, a_key_press_is_offered_when_the_mask_allows_it) {
    m.ports.irq_mask = 0x01;
    input.script = {{scripted_event::wait, 3}, {scripted_event::press, 30}};
    run_machine(m, run_mode::rom);
    EXPECT_EQ(m.ports.irq_request, 0x01);
    EXPECT_EQ(m.ports.power_flag, 0);
    EXPECT_EQ(z80_read16(&m.cpu, m.cpu.SP), 0x0002) << "taken in the HALT, returning behind it";
}

TEST_F(main_loop_test, a_halt_while_powered_keeps_the_machine_halted_until_a_reset) {
    poke(0x0000, {
                     0xF3, // DI
                     0x76, // HALT
                 });
    m.ports.power_flag = 1;
    m.ports.irq_mask = 0x0F;
    input.script = {{scripted_event::wait, 5},
                    {scripted_event::press, 40},
                    {scripted_event::wait, 3},
                    {scripted_event::press, key_reset}};
    EXPECT_EQ(run_machine(m, run_mode::rom), 0) << "without a ROM directory a reset ends the run";
    EXPECT_GE(pace.frames, 5u + 1 + 3);
    EXPECT_EQ(m.cpu.im, 1) << "the reset wrote the power-on values";
}

TEST_F(main_loop_test, a_request_the_cpu_cannot_take_stays_visible) {
    poke(0x1000, {
                     0xF3,             // 1000 DI
                     0x11, 0x60, 0xEA, // 1001 LD DE,60000    about ten frames of 26 T-states a turn
                     0x1B,             // 1004 DEC DE
                     0x7A,             // 1005 LD A,D
                     0xB3,             // 1006 OR E
                     0x20, 0xFB,       // 1007 JR NZ,1004h
                     0xC9,             // 1009 RET
                 });
    m.cpu.PC = 0x1000;
    m.cpu.SP = 0x7FF6;
    m.ports.power_flag = 1;
    m.ports.irq_mask = 0x01;
    input.script = {{scripted_event::wait, 2}, {scripted_event::press, 40}};
    run_machine(m, run_mode::program);
    EXPECT_EQ(m.cpu.D | m.cpu.E, 0) << "the loop ran to its end undisturbed";
    EXPECT_EQ(m.ports.irq_request, 0x01);
    EXPECT_GT(pace.frames, 8u);
}

TEST_F(main_loop_test, a_program_ends_with_its_final_return) {
    poke(0x1000, {
                     0x00, // 1000 NOP
                     0xC9, // 1001 RET
                 });
    poke(0x2000, {
                     0xAF,       // 2000 XOR A
                     0xD3, 0x1C, // 2001 OUT (1Ch),A
                     0x76,       // 2003 HALT
                 });
    z80_write16(&m.cpu, 0x7FF6, 0x2000);
    struct case_ {
        int program_mode;
        uint16_t stack_limit, pc;
    };
    for (const case_& c : {case_{1, 0x7FF6, 0x2000}, case_{0, 0xFFFF, 0x2004}}) {
        SCOPED_TRACE(testing::Message() << "program mode " << c.program_mode);
        m.cpu.PC = 0x1000;
        m.cpu.SP = 0x7FF6;
        m.cpu.halted = 0;
        m.ports.power_flag = 1;
        run_machine(m, c.program_mode ? run_mode::program : run_mode::rom);
        EXPECT_EQ(m.cpu.stack_limit, c.stack_limit);
        EXPECT_EQ(m.cpu.PC, c.pc);
    }
}

} // namespace
} // namespace vexo::test
