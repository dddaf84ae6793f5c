// A client's side of a room: the connection to its server, what the server said of the room
// (code, seed, lobby, the seats this client holds) and the room's key log as it arrives, in
// the server's order. It never blocks: pump() takes what has arrived, and a connection that
// is lost is made again (with the seats' tokens) after a pause, by a timer that wakes the
// front end. The server is trusted with no more than its own room: a Welcome that contradicts
// what was asked or kept is refused, and a server that keeps breaking the rules (a log with a
// gap, a frame too big, a log announced and not sent) is given up.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/message.h"
#include "net/transport.h"
#include "pc/keyboard.h"

namespace rooms {

// One entry of a room's log: a key a seat typed, or the point from which a computer plays a
// seat.
struct RoomEntry {
    bool computer = false;
    uint8_t seat = 0;
    pc::Key key;
};

// Makes a connection, for the room with this code (empty: a new room); called again after
// one was lost.
using Connect = std::function<std::unique_ptr<net::Transport>(const std::string& code, net::Wake)>;

// Calls `wake` once after a pause, on a thread of its own; a later schedule replaces an
// earlier one. Stops (joined) when it goes.
class WakeTimer {
  public:
    explicit WakeTimer(net::Wake wake);
    ~WakeTimer();
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;
    void schedule(int delay_ms);

  private:
    net::Wake wake_;
#ifdef __EMSCRIPTEN__
    // What the browser's timer calls; a timer that fires after this one went finds it gone.
    std::shared_ptr<net::Wake> target_;
#else
    void run();
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> due_;
    bool stop_ = false;
    std::thread thread_;
#endif
};

class RoomSession {
  public:
    enum class Role { host, player, watcher };

    // `names`: the seats to ask for (a host's, or a joining player's); `code` for a join or a
    // watch; `claims`: seats held before, to take back with their tokens; `server`: HOST:PORT
    // as the player knows it, for what he is told; `kept_seed`: the room's seed as this
    // client kept it, which the server's must be.
    RoomSession(Connect connect, net::Wake wake, Role role, std::vector<std::string> names,
                std::optional<net::RoomCode> code, std::vector<net::SeatClaim> claims,
                std::string program, std::string server = "the server",
                std::optional<uint32_t> kept_seed = std::nullopt);
    ~RoomSession();

    // Takes every message that has arrived; reconnects when it is time to.
    void pump();
    void send(const net::Message& m);
    // An orderly end: a GameOver first when the game ended.
    void finish(std::optional<net::GameOver> over);

    // Set once the first Welcome came.
    bool welcomed() const { return welcomed_; }
    const net::RoomCode& code() const { return code_; }
    uint32_t seed() const { return seed_; }
    const net::Lobby& lobby() const { return lobby_; }
    const std::vector<net::SeatClaim>& seats() const { return seats_; }
    bool holds(int seat) const;
    bool is_host() const;
    Role role() const { return role_; }
    const std::vector<RoomEntry>& log() const { return log_; }
    // How long the log is, as the last Welcome said (its entries come after it, one message
    // each): a copy built now plays that much without pictures before it shows anything.
    std::size_t log_announced() const { return log_announced_; }

    // The server asked for the copy to be built again from the seed and the log (which has
    // been sent again): true once, then false.
    bool take_rebuild();
    // Keys of this client's seats sent and not yet back in the log.
    int keys_in_flight() const { return in_flight_; }
    void send_key(uint8_t seat, const std::string& token);

    // The room cannot be reached or has refused this client for good (a wrong token, no such
    // room, a full room), or its server broke the rules too often or contradicted itself: why,
    // in plain words. While empty, a lost connection is retried.
    const std::string& refused() const { return refused_; }
    // Whether the connection is up and the room's Welcome came on it.
    bool connected() const { return transport_ && !transport_->closed() && live_; }
    // Why the connection was last lost ("" while it is up).
    const std::string& lost() const { return lost_; }

  private:
    using Clock = std::chrono::steady_clock;

    void connect();
    void handle(const net::Message& m);
    void take_lobby(const net::Lobby& lobby);
    // Why this Welcome cannot be the room this client asked for or keeps; empty when it can.
    std::string contradiction(const net::Welcome& w) const;
    void refuse(const std::string& why); // for good: no new connection is made
    // The server broke a rule on this connection: it ends, and counts towards giving up.
    void fault(const std::string& why);
    // Welcomed on this connection, with all the log its Welcome or a Rebuild announced.
    bool caught_up() const;
    // A Welcome, and the log it or a Rebuild announced, must keep coming on a connection.
    void watch_progress(Clock::time_point now);
    void add_entry(uint32_t sequence, RoomEntry e);

    Connect connect_fn_;
    net::Wake wake_;
    WakeTimer timer_;
    Role role_;
    std::vector<std::string> names_;
    std::string program_;
    std::string server_;
    std::optional<uint32_t> kept_seed_;
    std::unique_ptr<net::Transport> transport_;
    bool live_ = false; // Welcome came on this connection
    bool welcomed_ = false;
    net::RoomCode code_;
    uint32_t seed_ = 0;
    net::Lobby lobby_;
    std::vector<net::SeatClaim> seats_;
    std::vector<RoomEntry> log_;
    std::size_t log_announced_ = 0;
    // While a Rebuild's entries arrive they replace the log from its start.
    std::optional<uint32_t> rebuilding_;
    bool rebuild_ = false;
    int in_flight_ = 0;
    std::chrono::steady_clock::time_point in_flight_since_;
    std::string refused_;
    std::string lost_;
    int retries_ = 0;
    std::optional<std::chrono::steady_clock::time_point> retry_at_;
    // What this connection asked for: the seats claimed by their tokens, or new ones by name.
    std::vector<net::SeatClaim> claimed_;
    bool asked_names_ = false;
    // The server's faults: why this connection broke a rule (empty: it has not), and how many
    // connections in a row did.
    std::string fault_;
    int faults_ = 0;
    Clock::time_point connected_at_;
    Clock::time_point last_entry_; // or the Welcome, before any entry came
    std::size_t log_at_connect_ = 0;
    std::optional<Clock::time_point> check_at_; // when the timer wakes to look at progress
};

} // namespace rooms
