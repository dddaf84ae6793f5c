// A pipe that another thread writes a byte into, so that a poll() on its reading end returns:
// how input from a room's server wakes the terminal's wait.
#pragma once

namespace frontends {

class WakePipe {
  public:
    WakePipe(); // throws std::runtime_error when no pipe can be made
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    int read_fd() const { return fds_[0]; }
    // Safe from any thread and from a signal handler; never blocks (a full pipe is awake).
    void wake() const;
    void drain() const;

  private:
    int fds_[2] = {-1, -1};
};

} // namespace frontends
