// The lobby screen of a room, on the 80x25 text screen before the game: the room's code and
// how to join it, the seats, the limits, and the host's keys (F2 a computer, L the limits,
// S start, C a seat to a computer); Esc leaves.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "rooms/session.h"

namespace rooms {

struct LobbyOptions {
    // How others join (a command, a link), for the room's code.
    std::function<std::vector<std::string>(const std::string& code)> join_lines;
    // A host without a person at the keyboard: computer seats to add, and the number of
    // filled seats at which the game starts by itself (0: by S only).
    int computers = 0;
    int start_with = 0;
    bool interactive = true; // a person at the keyboard (not headless)
};

enum class LobbyEnd { started, left, refused };

// Runs until the game starts, the person leaves (Esc) or the room cannot be had.
LobbyEnd run_lobby(pc::Machine& m, RoomSession& session, const LobbyOptions& o);

// Asks the person at the keyboard for the names of the seats he will play (one or more,
// for players sharing his keyboard); empty when he left (Esc on the first name).
std::vector<std::string> ask_names(pc::Machine& m);

} // namespace rooms
