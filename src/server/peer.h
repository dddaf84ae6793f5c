// A WebSocket connection as the rooms see it: what it has said so far, where it is in its
// room's log, and the few things the rooms may ask of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/message.h"
#include "server/limits.h"
#include "server/room.h"

namespace server {

class Peer {
  public:
    virtual ~Peer() = default;
    // Queues a message; a connection whose queue is past its bound is dropped instead.
    virtual void send(const net::Message& m) = 0;
    // Sends a Close (unless `quietly`) and ends the connection; nothing more is read.
    virtual void end(net::CloseCode code, const std::string& reason, bool quietly = false) = 0;
    // New durable entries of its room's log may be waiting to be sent.
    virtual void pump() = 0;
    // Closes the connection at once, whatever it has not sent; the hub hears of it as of any
    // connection that goes.
    virtual void drop() = 0;

    enum class Stage { hello, chosen, waiting, in_room, ending };
    ConnectionId id = no_connection;
    std::string address;
    Stage stage = Stage::hello;
    net::Wants wants = net::Wants::create;
    std::string room;      // its room's code once it asked for one
    uint64_t room_serial = 0;
    std::size_t log_sent = 0; // entries of the room's log sent so far
    TokenBucket keys, host_commands, hashes, pings, game_overs;
    bool spectator = false; // counted against the spectator caps
    double opened_s = 0, heard_s = 0, pinged_s = 0; // steady clock
    double ending_s = 0; // when the sweep first found it ending
    uint32_t ping_nonce = 0;
};

} // namespace server
