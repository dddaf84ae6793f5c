// The headless front end: no output device, a virtual clock, keys only from the script.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "pc/frontend.h"

namespace frontends {

class HeadlessFrontend : public pc::Frontend {
  public:
    // copy_stdout: whether standard output text also goes to the process's stdout.
    explicit HeadlessFrontend(bool copy_stdout = true) : copy_stdout_(copy_stdout) {}

    void present(pc::Machine&) override {}
    // Waiting for a key with nothing left to type ends the run with status 3, unless keys
    // come from elsewhere (wakes_expected): then it waits for a wake.
    void wait(pc::Machine& m, int timeout_ms) override;
    uint64_t now_ms() override { return now_ms_; }
    void stdout_text(const char* utf8, std::size_t len) override;
    void wake() override;
    void show_status(const std::string& utf8) override { status_ = utf8; }

    void set_wakes_expected(bool on) { wakes_expected_ = on; }
    const std::string& status() const { return status_; }

    // Everything written to standard output so far (UTF-8).
    const std::string& stdout_log() const { return log_; }

  private:
    bool copy_stdout_;
    uint64_t now_ms_ = 0;
    std::string log_;
    std::string status_;
    bool wakes_expected_ = false;
    std::mutex wake_mutex_;
    std::condition_variable woken_;
    bool wake_pending_ = false;
};

} // namespace frontends
