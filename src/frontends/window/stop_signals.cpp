// Signal handlers that only record which signal came; the event loop acts on it.
#include "frontends/window/stop_signals.h"

#include <atomic>
#include <csignal>

namespace frontends {

namespace {

constexpr int watched[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> caught_signal{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

struct sigaction previous[std::size(watched)];

extern "C" void on_stop_signal(int sig) {
    if (caught_signal.load() == sig) {
        // Asked twice and still running: the program is stuck somewhere, die the usual way.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    caught_signal.store(sig);
}

} // namespace

StopSignals::StopSignals() {
    caught_signal.store(0);
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < std::size(watched); ++i)
        sigaction(watched[i], &sa, &previous[i]);
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < std::size(watched); ++i)
        sigaction(watched[i], &previous[i], nullptr);
}

void StopSignals::restore_defaults() {
    for (int sig : watched) std::signal(sig, SIG_DFL);
}

int StopSignals::exit_status() {
    const int sig = caught_signal.load();
    return sig == 0 ? 0 : 128 + sig;
}

} // namespace frontends
