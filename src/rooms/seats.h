// The seats a client holds in a room, kept in its state folder (room-CODE/seats) so that it
// comes back to them after it was closed: a line "SEAT TOKEN" each, the file the user's alone.
#pragma once

#include <string>
#include <vector>

#include "net/message.h"

namespace rooms {

// The seats kept for the room; none when there is no file or it is not one of ours.
std::vector<net::SeatClaim> read_seats(const std::string& state_dir, const net::RoomCode& code);
// Empty when kept, else why not.
std::string write_seats(const std::string& state_dir, const net::RoomCode& code,
                        const std::vector<net::SeatClaim>& seats);

} // namespace rooms
