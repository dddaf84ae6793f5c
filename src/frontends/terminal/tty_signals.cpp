// Handlers only set flags and write a byte to a pipe (the self-pipe trick), so that poll()
// wakes up; the wait loop does the work. A stop signal that comes again while the first is
// still unnoticed means the program is stuck: then it dies at once, terminal restored.
#include "frontends/terminal/tty_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "frontends/terminal/tty.h"

namespace frontends::term {

namespace {

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int event_signals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

std::atomic<int> caught_stop{0};
std::atomic<bool> caught_tstp{false};
std::atomic<bool> caught_cont{false};
std::atomic<bool> caught_winch{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

int wake_pipe[2] = {-1, -1};

struct Saved {
    int sig;
    struct sigaction action;
};
Saved previous[std::size(stop_signals) + std::size(event_signals) + std::size(crash_signals)];
std::size_t installed = 0;

void wake() {
    const int saved_errno = errno;
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &b, 1);
    errno = saved_errno;
}

const struct sigaction* previous_action(int sig) {
    for (std::size_t i = 0; i < installed; ++i)
        if (previous[i].sig == sig) return &previous[i].action;
    return nullptr;
}

// Back to what was there before, or the default, and the signal delivered again: it
// arrives as soon as this handler returns.
void pass_on(int sig) {
    const struct sigaction* p = previous_action(sig);
    if (p)
        sigaction(sig, p, nullptr);
    else
        std::signal(sig, SIG_DFL);
    std::raise(sig);
}

extern "C" void tty_on_stop_signal(int sig) {
    if (caught_stop.load() == sig) {
        restore_tty_from_signal();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    caught_stop.store(sig);
    wake();
}

extern "C" void tty_on_event_signal(int sig) {
    if (sig == SIGTSTP) caught_tstp.store(true);
    if (sig == SIGCONT) caught_cont.store(true);
    if (sig == SIGWINCH) caught_winch.store(true);
    wake();
}

extern "C" void tty_on_crash_signal(int sig) {
    restore_tty_from_signal();
    pass_on(sig);
}

// A signal the program was started with ignored (nohup, say) stays ignored.
void install(int sig, void (*handler)(int)) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) return;
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    previous[installed] = Saved{sig, old};
    sigaction(sig, &sa, nullptr);
    ++installed;
}

} // namespace

TtySignals::TtySignals() {
    caught_stop.store(0);
    caught_tstp.store(false);
    caught_cont.store(false);
    caught_winch.store(false);
    if (pipe(wake_pipe) == 0)
        for (int fd : wake_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    installed = 0;
    for (int sig : stop_signals)
        install(sig, tty_on_stop_signal);
    for (int sig : event_signals)
        install(sig, tty_on_event_signal);
    for (int sig : crash_signals)
        install(sig, tty_on_crash_signal);
}

TtySignals::~TtySignals() {
    for (std::size_t i = installed; i-- > 0;)
        sigaction(previous[i].sig, &previous[i].action, nullptr);
    installed = 0;
    for (int& fd : wake_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int TtySignals::wake_fd() const {
    return wake_pipe[0];
}

void TtySignals::drain() const {
    char buf[64];
    while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

int TtySignals::stop_status() {
    const int sig = caught_stop.load();
    return sig == 0 ? 0 : 128 + sig;
}

bool TtySignals::take_suspend() {
    return caught_tstp.exchange(false);
}
bool TtySignals::take_continued() {
    return caught_cont.exchange(false);
}
bool TtySignals::take_resized() {
    return caught_winch.exchange(false);
}

void TtySignals::stop_process() {
    // The default action of SIGTSTP stops the process; ours comes back once it continues.
    struct sigaction ours {};
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &ours);
    std::raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
}

} // namespace frontends::term
