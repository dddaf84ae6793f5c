// What a client keeps of a room in its state folder, so that it comes back to its seats after
// it was closed: a folder per server and room, room-HOST-PORT-CODE, with the seats (a line
// "SEAT TOKEN" each) and the room's seed, the files the user's alone. A seat's token is sent
// only to the server it came from: another server's room of the same code has a folder of
// its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/message.h"

namespace rooms {

// HOST as one safe file name's part: lower case; letters, digits, '.' and '-' as they are,
// ':' (of an IPv6 address) as '_', any other byte as %XX; too long a name is cut and ends in
// a hash of the whole. Two hosts that differ (but for case) never give the same name.
std::string host_part(const std::string& host);

// The room's folder in the state folder for the server at HOST:PORT.
std::string room_folder(const std::string& state_dir, const std::string& host, uint16_t port,
                        const net::RoomCode& code);
// Where an earlier client kept the room, by its code alone (room-CODE).
std::string code_only_folder(const std::string& state_dir, const net::RoomCode& code);

struct KeptRoom {
    std::vector<net::SeatClaim> seats;
    std::optional<uint32_t> seed;
};

// What is kept in `folder`: no seats when there is no seats file or it is not one of ours, no
// seed when there is none.
KeptRoom read_kept_room(const std::string& folder);
// Empty when kept, else why not.
std::string keep_room(const std::string& folder, const std::vector<net::SeatClaim>& seats,
                      uint32_t seed);

// The code-only folder `from` made `to`, once the server took its seats; nothing happens when
// `to` is there already. Empty when moved, else why not.
std::string move_code_only_folder(const std::string& from, const std::string& to);

} // namespace rooms
