// The port's notes at waits the screen says nothing of, with the input comforts on: a short
// line in a corner the screen leaves empty, taken away again so the game's screen is its own.
#pragma once

#include <optional>
#include <string>

// Text cells of one row kept as they were, put back by tilbake() (or on going out of scope)
// as long as the screen is still in the same text mode.
class Skjermlapp {
  public:
    Skjermlapp(int x, int y, int Lengde);
    Skjermlapp(const Skjermlapp&) = delete;
    Skjermlapp& operator=(const Skjermlapp&) = delete;
    ~Skjermlapp();
    void tilbake();

  private:
    int x_, y_;
    int modus_;
    int unntak_; // exceptions under way when made
    std::string celler_; // character and attribute bytes
    bool lagt_tilbake_ = false;
};

// Shows "Press any key" (on a graphics screen in the font of its names) for as long as it
// lives; nothing without the input comforts, nor when the key is not a person's at this
// keyboard (a computer's, another seat's). Meant around a wait for any key.
class Tastetips {
  public:
    Tastetips();
    Tastetips(const Tastetips&) = delete;
    Tastetips& operator=(const Tastetips&) = delete;

  private:
    std::optional<Skjermlapp> lapp_;
};

// Writes Tekst at (x, y) in the note's colours, leaving the cursor and the attribute as
// they were.
void skriv_merknad(int x, int y, const char* Tekst);
