// The rooms of a server and the connections in them: every message a client sends is
// judged here, keys are numbered, written and sent on once durable. Runs on the server's one
// thread; the store's sync thread comes back through `post`.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/room_code.h"
#include "server/limits.h"
#include "server/peer.h"
#include "server/refusal_log.h"
#include "server/room.h"
#include "server/room_store.h"
#include "server/server_options.h"

namespace server {

class Hub {
  public:
    using Post = std::function<void(std::function<void()>)>; // run on the server's thread
    using Log = std::function<void(const std::string&)>;

    Hub(const ServerOptions& options, RoomStore& store, Post post, Log log,
        net::RandomFill random);

    void load(); // the rooms kept in the store

    // A new WebSocket connection; `refusal` set when it is over a limit (it is told so).
    void opened(const std::shared_ptr<Peer>& peer, const std::string& refusal);
    void frame(Peer& peer, std::span<const uint8_t> bytes);
    void malformed(Peer& peer, const std::string& reason);
    // A line about a refusal, written within the log's budget for its address.
    void refused(const std::string& address, const std::string& line);
    void closed(Peer& peer);
    // The next log entry for this connection, if one is durable and unsent.
    bool next_log(Peer& peer, net::Message& out);

    // Every few seconds: Hello timeouts, pings, silent connections, rooms to remove.
    void sweep();
    void stop_all();
    std::size_t connections() const { return peers_.size(); }
    std::size_t rooms() const { return rooms_.size(); }

  private:
    struct Welcome {
        ConnectionId id = no_connection;
        std::vector<net::SeatClaim> yours;
    };
    struct RoomState {
        Room room;
        uint64_t serial = 0;
        std::size_t durable = 0; // log entries made durable: only these are sent
        // Lobby records written and made durable: the lobby is shown only as durable.
        uint64_t lobby_written = 0, lobby_durable = 0;
        std::vector<Welcome> welcomes; // held until the lobby they show is durable
        // Each host's change as it was written, shown once durable.
        std::deque<std::pair<uint64_t, net::Lobby>> changes;
        bool ending = false; // its log is full: ended once what it has is durable
        std::vector<ConnectionId> peers;
        unsigned spectators = 0;
    };

    void on_hello(Peer& p, const net::Hello& m);
    net::RoomCode new_code(); // a fresh code, with the prefix when the server has one
    void on_create(Peer& p, const net::CreateRoom& m);
    void on_join(Peer& p, const net::JoinRoom& m);
    void on_host(Peer& p, RoomState& r, const net::HostCommand& m);
    void on_key(Peer& p, RoomState& r, const net::KeyPress& m);
    void on_hash(Peer& p, RoomState& r, const net::StateHash& m);
    void on_game_over(Peer& p, RoomState& r);

    // An address's bucket of rooms made or of failed joins.
    TokenBucket& bucket(std::map<std::string, TokenBucket>& of, const std::string& address);
    void too_many_joins(Peer& p);
    bool spectator_allowed(Peer& p, RoomState& r);
    // Ends a connection past one of its buckets.
    void over_limit(Peer& p, const std::string& what);
    RoomState* room_of(const Peer& p);
    // Sends the Welcome once what was written for the room is durable.
    void welcome_when_durable(Peer& p, RoomState& r, std::vector<net::SeatClaim> yours);
    // Makes the room's file durable as written so far, then tells what it holds: the log's
    // new entries, the lobby, the Welcomes waiting (and with `then_end`, closes every
    // connection of the full room). A file that cannot be made durable ends the room.
    void sync_log(RoomState& r, bool then_end = false);
    void durable(RoomState& r, std::size_t entries, uint64_t lobby);
    // Appends records for a change not yet told to anyone; false (logged) when not written,
    // and then the room's file is as it was.
    bool write(RoomState& r, const std::vector<uint8_t>& records, Appended& result);
    // Ends `p` for a change of its that could not be written.
    void refuse_unwritten(Peer& p, RoomState& r, const Appended& a);
    // The room's log can take no more: it is finished, and everyone told once it is durable.
    void end_full(RoomState& r);
    // The room's file can no longer be trusted: its connections end, the file stays as it is.
    void retire_room(const std::string& code, const std::string& why);
    void broadcast_lobby(RoomState& r);
    void broadcast(RoomState& r, const net::Message& m); // to its connections in the room
    void remove_room(const std::string& code, const std::string& why);
    std::string who(const Peer& p) const;
    static double now_steady();
    static int64_t now_wall();

    const ServerOptions& options_;
    RoomStore& store_;
    Post post_;
    Log log_;
    net::RandomFill random_;
    std::map<std::string, RoomState> rooms_;
    std::map<ConnectionId, std::shared_ptr<Peer>> peers_;
    std::map<std::string, TokenBucket> creates_, failed_joins_; // by address
    std::map<std::string, unsigned> spectators_; // by address
    RefusalLog refusals_;
    uint64_t next_serial_ = 1;
    ConnectionId next_id_ = 1;
};

} // namespace server
