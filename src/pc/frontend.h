// What a front end does for the virtual PC: show what changed, deliver keys, keep time.
// The machine calls it from its blocking operations (getch with an empty buffer, delay).
#pragma once

#include <cstdint>
#include <string>

namespace pc {

class Machine;

class Frontend {
  public:
    virtual ~Frontend() = default;
    // Show the machine's current picture if it changed since the last call.
    virtual void present(Machine& m) = 0;
    // Handle pending input and wait until something arrives or `timeout_ms` has passed
    // (negative: wait for input, however long). Keys go to m.type_key(). May end the
    // program by throwing ProgramExit (window closed, a signal, a headless script used up).
    virtual void wait(Machine& m, int timeout_ms) = 0;
    // Milliseconds on this front end's clock (real, or virtual for scripted runs).
    virtual uint64_t now_ms() = 0;
    // Text the program writes to standard output (already shown on the virtual screen),
    // as UTF-8. Front ends that show the screen drop it: what reaches the shell at the end
    // is the part the screen still shows (Machine::stdout_on_screen).
    virtual void stdout_text(const char* utf8, std::size_t len) = 0;
    // Safe from any thread: a wait under way, or the next one, returns as if a key had come,
    // so that the program looks again at input arriving from elsewhere (a room's server).
    virtual void wake() {}
    // A line about the game beyond the screen (whose turn it is in a room), shown where the
    // front end has room for it outside the picture, as UTF-8; empty takes it away.
    virtual void show_status(const std::string& utf8) { (void)utf8; }
};

} // namespace pc
