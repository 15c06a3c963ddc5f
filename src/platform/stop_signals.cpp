#include "platform/stop_signals.h"

#include <pthread.h>
#include <unistd.h>

namespace vexo {

namespace {

volatile std::sig_atomic_t received = 0;

void on_stop_signal(int number) {
    // Asked again while the first is being served (the files may be slow to write): no more
    // waiting. _exit is safe in a handler; what was not written yet keeps its old file.
    if (received != 0) _exit(128 + number);
    received = number;
}

sigset_t stop_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : stop_signal_numbers) sigaddset(&set, number);
    return set;
}

} // namespace

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    action.sa_mask = stop_set(); // one handler at a time: a second signal finds the first noted
    action.sa_flags = 0;         // no SA_RESTART
    for (int number : stop_signal_numbers) sigaction(number, &action, nullptr);
}

int stop_signal() { return received; }

stop_signals_held::stop_signals_held() {
    const sigset_t set = stop_set();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

stop_signals_held::~stop_signals_held() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

} // namespace vexo
