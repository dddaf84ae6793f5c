// The wake pipe: both ends non-blocking, closed on exec.
#include "frontends/terminal/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace frontends {

WakePipe::WakePipe() {
    if (pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
}

WakePipe::~WakePipe() {
    close(fds_[0]);
    close(fds_[1]);
}

void WakePipe::wake() const {
    const char b = 1;
    // A full pipe already wakes the reader; nothing else can go wrong that matters here.
    [[maybe_unused]] const ssize_t n = write(fds_[1], &b, 1);
}

void WakePipe::drain() const {
    char buf[64];
    while (read(fds_[0], buf, sizeof buf) > 0) {
    }
}

} // namespace frontends
