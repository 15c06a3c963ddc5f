#pragma once
// The signals that ask the program to stop: SIGTERM, SIGINT and SIGHUP. The handler only notes
// which one came; the program's loop looks once a frame and ends the run as a power-off does.
#include <csignal>

namespace vexo {

inline constexpr int stop_signal_numbers[] = {SIGTERM, SIGINT, SIGHUP};

// Installs the handler for the three, without SA_RESTART: a blocking call under way returns
// early (EINTR), so that a sleep or a wait does not hold back the end of the run.
void install_stop_signals();
// The first stop signal received, 0 while none has come. A second one ends the process at once
// with status 128 + its number, however far the ending has got.
int stop_signal();

// While one lives, the calling thread takes no stop signal (they wait until it is gone), and
// threads started meanwhile (SDL's) never take one: a signal then always reaches the thread
// that sleeps between frames and wakes it.
class stop_signals_held {
  public:
    stop_signals_held();
    ~stop_signals_held();
    stop_signals_held(const stop_signals_held&) = delete;
    stop_signals_held& operator=(const stop_signals_held&) = delete;

  private:
    sigset_t previous_{};
};

} // namespace vexo
