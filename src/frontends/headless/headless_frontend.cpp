// Headless: time passes only when the program waits, and input ends with the script.
#include "frontends/headless/headless_frontend.h"

#include <cstdio>

#include "pc/machine.h"

namespace frontends {

void HeadlessFrontend::wait(pc::Machine&, int timeout_ms) {
    if (timeout_ms < 0) {
        if (!wakes_expected_) throw pc::ProgramExit{3};
        std::unique_lock<std::mutex> lock(wake_mutex_);
        woken_.wait(lock, [this] { return wake_pending_; });
        wake_pending_ = false;
        return;
    }
    now_ms_ += static_cast<uint64_t>(timeout_ms);
}

void HeadlessFrontend::wake() {
    {
        std::lock_guard<std::mutex> lock(wake_mutex_);
        wake_pending_ = true;
    }
    woken_.notify_one();
}

void HeadlessFrontend::stdout_text(const char* utf8, std::size_t len) {
    log_.append(utf8, len);
    if (copy_stdout_) {
        std::fwrite(utf8, 1, len, stdout);
        std::fflush(stdout);
    }
}

} // namespace frontends
