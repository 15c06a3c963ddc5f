// Closing the window, once and again, and the soft-key pop-up at a stop signal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "machine/frame.h"
#include "frontends/sdl/main_loop.h"
#include "frontends/sdl/run_end.h"
#include "config/settings.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/soft_keys.h"
#include "host_fixture.h"
#include "platform/stop_signals.h"
#include "frontends/sdl/program.h"

namespace vexo {
namespace {

void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

class WindowClose : public testing::Test {
  protected:
    void SetUp() override { test::open_window(m, model_g850); }
    void TearDown() override { reset_front_end(); }

    std::unique_ptr<machine> owned = test::new_machine();
    machine& m = *owned;
};

// Without close_as_off a close ends the run as a power-off does. With it the first close
// presses OFF; a machine that has not switched itself off by the next close is not waited for.
TEST_F(WindowClose, ASecondCloseEndsTheRun) {
    struct case_ {
        const char* name;
        bool close_as_off;
        std::vector<host_request> requests; // one close after the other
    };
    const case_ cases[] = {
        {"ends the run at once", false, {host_request::end_run, host_request::end_run}},
        {"OFF, then the end of the run",
         true,
         {host_request::none, host_request::end_run, host_request::end_run}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        test::open_window(m, model_g850);
        settings.close_as_off = c.close_as_off;
        for (const host_request wanted : c.requests) {
            push_quit();
            frame_input in;
            EXPECT_EQ(poll_input(m, in), wanted);
        }
    }
}

// Nor is it waited for more than a second of frames after the first close.
TEST_F(WindowClose, OffIsWaitedForOneSecond) {
    settings.close_as_off = 1;
    settings.machine.refresh = 40;
    push_quit();
    frame_input in;
    ASSERT_EQ(poll_input(m, in), host_request::none);
    for (int frame = 1; frame < 40; ++frame) {
        frame_input next;
        ASSERT_EQ(poll_input(m, next), host_request::none) << frame;
    }
    EXPECT_EQ(poll_input(m, in), host_request::end_run);
}

using WindowCloseDeathTest = WindowClose;

// The run's files are written at the second close: an LCD text that cannot be written shows
// it (a plain quit would write nothing and exit with 0).
TEST_F(WindowCloseDeathTest, ASecondCloseWritesTheRunsFiles) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test::open_window(m, model_g850);
            settings.close_as_off = 1;
            run_options.lcd_text_path = "/nonexistent/screen.txt";
            push_quit();
            push_quit();
            run_machine(m, run_mode::rom); // NOPs with interrupts off: OFF changes nothing
            _exit(3);
        },
        testing::ExitedWithCode(1), "vexo: cannot write the LCD text /nonexistent/screen.txt");
}

// The pop-up is no loop of its own: a stop signal while it shows ends the run at the next frame.
TEST_F(WindowCloseDeathTest, AStopSignalEndsTheRunWhileThePopupShows) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test::open_window(m, model_g850);
            install_stop_signals();
            popup_open(20, 10);
            if (!popup_is_open()) _exit(3);
            raise(SIGTERM);
            for (int frame = 0; frame < 10; ++frame) run_one_frame(m, [] { return true; });
            _exit(4); // the run went on
        },
        testing::ExitedWithCode(128 + SIGTERM), "");
}

} // namespace
} // namespace vexo
