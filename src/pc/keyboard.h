// The BIOS keyboard buffer: room for 15 keystrokes, each an ASCII byte and a scan code.
// Further keys are dropped while it is full, as the BIOS beeps and drops them.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct Key {
    uint8_t ascii = 0;  // 0 for an extended key
    uint8_t scan = 0;   // scan code; for extended keys the second byte getch returns
    bool ahead = false; // typed before the program waited for it
    bool live = false;  // from the front end (a player), not from a script
    bool computer = false; // typed by a computer player: a replay types it again, so it is
                           // not recorded
    // Not a keystroke but an event in the stream of keys (1-255, its meaning the program's):
    // getch hands it to the program's event listener, never to the game.
    uint8_t event = 0;
};

class Keyboard {
  public:
    static constexpr int capacity = 15;
    bool push(Key k); // false when the buffer is full and the key was dropped
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    Key pop(); // the oldest key; only when !empty()
    const Key& front() const { return keys_[head_]; } // the oldest key; only when !empty()
    void clear() { head_ = count_ = 0; }
    // Takes out the front end's keys; scripted keys keep their order.
    void drop_live();

  private:
    std::array<Key, capacity> keys_{};
    int head_ = 0;
    int count_ = 0;
};

} // namespace pc
