// The headless front end: no output device, a virtual clock, keys only from the script.
#pragma once

#include <cstdint>
#include <string>

#include "pc/frontend.h"

namespace frontends {

class HeadlessFrontend : public pc::Frontend {
  public:
    // copy_stdout: whether standard output text also goes to the process's stdout.
    explicit HeadlessFrontend(bool copy_stdout = true) : copy_stdout_(copy_stdout) {}

    void present(pc::Machine&) override {}
    // Waiting for a key with nothing left to type ends the run with status 3.
    void wait(pc::Machine& m, int timeout_ms) override;
    uint64_t now_ms() override { return now_ms_; }
    void stdout_text(const char* utf8, std::size_t len) override;

    // Everything written to standard output so far (UTF-8).
    const std::string& stdout_log() const { return log_; }

  private:
    bool copy_stdout_;
    uint64_t now_ms_ = 0;
    std::string log_;
};

} // namespace frontends
