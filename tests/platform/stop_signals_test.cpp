// The stop signals' handler: the first signal is noted, a second ends the process at once, and
// a blocking call under way wakes for it.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "frontends/sdl/main_loop.h"
#include "platform/stop_signals.h"

namespace vexo {
namespace {

using StopSignalsDeathTest = testing::Test;

TEST_F(StopSignalsDeathTest, TheFirstIsNotedASecondEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int first : stop_signal_numbers) {
        for (const int second : stop_signal_numbers) {
            SCOPED_TRACE(testing::Message() << "signal " << first << ", then " << second);
            EXPECT_EXIT(
                {
                    install_stop_signals();
                    if (stop_signal() != 0) _exit(1);
                    raise(first);
                    if (stop_signal() != first) _exit(2);
                    raise(second);
                    _exit(3);
                },
                testing::ExitedWithCode(128 + second), "");
        }
    }
}

// The signal comes from another thread while the program's thread is blocked; without the
// wake-up the child would wait for good and the suite's time limit would fail it.
TEST_F(StopSignalsDeathTest, WakeABlockedCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct case_ {
        const char* name;
        std::function<bool()> block; // true when it came back for the signal
    };
    const case_ cases[] = {
        {"the frame's sleep",
         [] {
             host_pace_clock().sleep_ns(uint64_t{3600} * 1'000'000'000);
             return true;
         }},
        {"a read of a pipe that nobody writes",
         [] {
             int ends[2];
             if (pipe(ends) != 0) return false;
             char byte = 0;
             return read(ends[0], &byte, 1) == -1 && errno == EINTR;
         }},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                install_stop_signals();
                const pthread_t blocked = pthread_self();
                std::thread([blocked] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    pthread_kill(blocked, SIGTERM);
                }).detach();
                const bool woken = c.block();
                _exit(woken && stop_signal() == SIGTERM ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace vexo
