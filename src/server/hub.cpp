// Clients' messages judged and answered: Hello, rooms made and joined, host commands, keys
// numbered and sent on once durable, the hash judge, and the timers of connections and rooms.
#include "server/hub.h"

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <variant>

namespace server {

namespace {

constexpr double hello_timeout_s = 10;
constexpr double ping_after_s = 30;
constexpr double silent_limit_s = 90;
// An ended connection has this long to write its Close and close: as long as a WebSocket's
// close handshake may take, and a little more.
constexpr double ending_limit_s = 12;

std::string seats_text(const std::vector<net::SeatClaim>& seats) {
    std::string s;
    for (const auto& c : seats) {
        s += s.empty() ? "" : ",";
        s += std::to_string(c.seat);
    }
    return s.empty() ? "none" : s;
}

} // namespace

Hub::Hub(const ServerOptions& options, RoomStore& store, Post post, Log log,
         net::RandomFill random)
    : options_(options), store_(store), post_(std::move(post)), log_(std::move(log)),
      random_(std::move(random)), refusals_(log_) {}

double Hub::now_steady() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int64_t Hub::now_wall() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string Hub::who(const Peer& p) const {
    return p.address + " (connection " + std::to_string(p.id) + ")";
}

void Hub::load() {
    for (Room& room : store_.load_all()) {
        const std::string code(room.code().text());
        RoomState r;
        r.durable = room.log().size();
        r.serial = next_serial_++;
        r.room = std::move(room);
        rooms_[code] = std::move(r);
    }
    if (!rooms_.empty()) log_("loaded " + std::to_string(rooms_.size()) + " rooms");
}

void Hub::opened(const std::shared_ptr<Peer>& peer, const std::string& refusal) {
    peer->id = next_id_++;
    peer->opened_s = peer->heard_s = peer->pinged_s = now_steady();
    const double now = peer->opened_s;
    peer->keys = TokenBucket(options_.keys_per_second, options_.key_burst, now);
    peer->host_commands =
        TokenBucket(options_.host_commands_per_second, options_.host_command_burst, now);
    peer->hashes = TokenBucket(options_.hashes_per_second, options_.hash_burst, now);
    peer->pings = TokenBucket(options_.pings_per_second, options_.ping_burst, now);
    peer->game_overs = TokenBucket(options_.game_overs_per_second, options_.game_over_burst, now);
    peers_[peer->id] = peer;
    if (!refusal.empty()) {
        refused(peer->address, "limit: " + refusal + ": " + who(*peer));
        peer->end(net::CloseCode::limited, refusal);
    }
}

Hub::RoomState* Hub::room_of(const Peer& p) {
    if (p.room.empty()) return nullptr;
    const auto it = rooms_.find(p.room);
    if (it == rooms_.end() || it->second.serial != p.room_serial) return nullptr;
    return &it->second;
}

void Hub::refused(const std::string& address, const std::string& line) {
    refusals_.write(address, line, now_steady());
}

void Hub::over_limit(Peer& p, const std::string& what) {
    refused(p.address, "limit: " + what + " from " + who(p) +
                           (p.room.empty() ? std::string() : " in room " + p.room));
    p.end(net::CloseCode::limited, what);
}

void Hub::malformed(Peer& p, const std::string& reason) {
    refused(p.address, "malformed frame from " + who(p) + ": " + reason);
    p.end(net::CloseCode::malformed, reason);
}

void Hub::frame(Peer& p, std::span<const uint8_t> bytes) {
    if (p.stage == Peer::Stage::ending) return;
    p.heard_s = now_steady();
    const net::Decoded d = net::decode(bytes);
    if (!d.message) return malformed(p, net::describe(d.refusal));
    const net::Message& m = *d.message;
    if (!net::from_client(m)) return malformed(p, "a message only a server sends");

    const bool ping = std::holds_alternative<net::Ping>(m);
    if ((ping || std::holds_alternative<net::Pong>(m)) && !p.pings.take(p.heard_s))
        return over_limit(p, "too many pings");
    if (ping) return p.send(net::Pong{std::get<net::Ping>(m).nonce});
    if (std::holds_alternative<net::Pong>(m)) return;
    if (std::holds_alternative<net::Close>(m)) return p.end(net::CloseCode::bye, {}, true);
    if (const auto* hello = std::get_if<net::Hello>(&m)) return on_hello(p, *hello);
    if (p.stage == Peer::Stage::hello) return p.end(net::CloseCode::other, "Hello first");
    if (const auto* create = std::get_if<net::CreateRoom>(&m)) return on_create(p, *create);
    if (const auto* join = std::get_if<net::JoinRoom>(&m)) return on_join(p, *join);
    if (p.stage == Peer::Stage::waiting) return; // the Welcome is on its way
    RoomState* r = room_of(p);
    if (p.stage != Peer::Stage::in_room || !r) return p.end(net::CloseCode::other, "not in a room");
    if (const auto* c = std::get_if<net::HostCommand>(&m)) return on_host(p, *r, *c);
    if (const auto* k = std::get_if<net::KeyPress>(&m)) return on_key(p, *r, *k);
    if (const auto* h = std::get_if<net::StateHash>(&m)) return on_hash(p, *r, *h);
    if (std::holds_alternative<net::GameOver>(m)) return on_game_over(p, *r);
}

void Hub::on_hello(Peer& p, const net::Hello& m) {
    if (p.stage != Peer::Stage::hello) return p.end(net::CloseCode::other, "Hello twice");
    p.wants = m.wants;
    p.stage = Peer::Stage::chosen;
    p.opened_s = now_steady(); // the next step has its own time
    if (!m.program.empty()) log_("hello from " + who(p) + ": " + m.program);
}

TokenBucket& Hub::bucket(std::map<std::string, TokenBucket>& of, const std::string& address) {
    auto it = of.find(address);
    if (it == of.end())
        it = of.emplace(address, TokenBucket(options_.joins_per_minute / 60.0,
                                             options_.join_burst, now_steady()))
                 .first;
    return it->second;
}

void Hub::too_many_joins(Peer& p) {
    refused(p.address, "limit: too many joins from " + who(p));
    p.end(net::CloseCode::limited, "too many joins; wait a minute");
}

bool Hub::spectator_allowed(Peer& p, RoomState& r) {
    std::string why;
    if (r.spectators >= options_.max_spectators_per_room)
        why = "this room has as many spectators as it takes";
    else if (spectators_[p.address] >= options_.max_spectators_per_address)
        why = "too many spectators from your address";
    if (spectators_[p.address] == 0) spectators_.erase(p.address);
    if (why.empty()) return true;
    refused(p.address,
            "limit: " + why + ": " + who(p) + " for room " + std::string(r.room.code().text()));
    p.end(net::CloseCode::limited, why);
    return false;
}

net::RoomCode Hub::new_code() {
    const net::RoomCode drawn = net::RoomCode::generate(random_);
    if (!options_.code_prefix) return drawn;
    std::string text(drawn.text());
    text[0] = *options_.code_prefix;
    return net::RoomCode::parse_exact(text).value_or(drawn);
}

void Hub::on_create(Peer& p, const net::CreateRoom& m) {
    if (p.stage != Peer::Stage::chosen || p.wants != net::Wants::create)
        return p.end(net::CloseCode::other, "not expecting CreateRoom");
    if (!bucket(creates_, p.address).take(now_steady())) return too_many_joins(p);
    if (rooms_.size() >= options_.max_rooms) {
        refused(p.address, "limit: too many rooms; refused " + who(p));
        return p.end(net::CloseCode::limited, "this server has as many rooms as it takes");
    }
    net::RoomCode code = new_code();
    for (int tries = 0; rooms_.contains(std::string(code.text())); ++tries) {
        if (tries == 100) return p.end(net::CloseCode::other, "no free room code");
        code = new_code();
    }
    std::array<uint8_t, 4> s{};
    random_(s);
    const uint32_t seed = static_cast<uint32_t>(s[0]) | static_cast<uint32_t>(s[1]) << 8 |
                          static_cast<uint32_t>(s[2]) << 16 | static_cast<uint32_t>(s[3]) << 24;
    std::vector<net::SeatClaim> yours;
    Room room = Room::create(code, seed, m.names, p.id, random_, now_wall(), yours);
    if (const std::string err = store_.create(room); !err.empty()) {
        log_("cannot keep a new room: " + err);
        return p.end(net::CloseCode::other, "the server cannot keep a room now");
    }
    const std::string key(code.text());
    RoomState& r = rooms_[key];
    r.room = std::move(room);
    r.serial = next_serial_++;
    r.lobby_written = 1;
    p.room = key;
    p.room_serial = r.serial;
    r.peers.push_back(p.id);
    log_("room " + key + " made by " + who(p) + " with " + std::to_string(m.names.size()) +
         " seats");
    welcome_when_durable(p, r, std::move(yours));
}

void Hub::on_join(Peer& p, const net::JoinRoom& m) {
    if (p.stage != Peer::Stage::chosen || p.wants == net::Wants::create)
        return p.end(net::CloseCode::other, "not expecting JoinRoom");
    // Past its failures an address may still take seats back with their tokens (nobody
    // guesses a token), but is told nothing else, not even whether a code exists.
    const bool limited = !bucket(failed_joins_, p.address).has(now_steady());
    if (limited && m.rejoin.empty()) return too_many_joins(p);
    const auto failed = [&](net::CloseCode code, const std::string& reason,
                            const std::string& line) {
        bucket(failed_joins_, p.address).take(now_steady());
        if (limited) return too_many_joins(p);
        if (!line.empty()) refused(p.address, line);
        p.end(code, reason);
    };
    const std::string key(m.code.text());
    const auto it = rooms_.find(key);
    if (it == rooms_.end())
        return failed(net::CloseCode::no_room, "no room with that code",
                      "join of unknown room " + key + " from " + who(p));
    RoomState& r = it->second;
    const bool watcher = m.names.empty() && m.rejoin.empty();
    if (p.wants == net::Wants::watch && !watcher)
        return failed(net::CloseCode::other, "a spectator takes no seats", {});
    if (r.ending) return p.end(net::CloseCode::room_full, "the room's log is full");
    if (watcher && !spectator_allowed(p, r)) return;
    const Room::Saved before = r.room.save();
    JoinResult j = r.room.join(m.names, m.rejoin, p.id, random_, now_wall());
    if (j.refusal)
        return failed(j.refusal->code, j.refusal->reason,
                      (j.refusal->code == net::CloseCode::bad_token ? "refused token for room "
                                                                    : "refused join of room ") +
                          key + " from " + who(p) + ": " + j.refusal->reason);
    if (watcher) {
        p.spectator = true;
        ++r.spectators;
        ++spectators_[p.address];
    }
    // New seats are the room's only once their record is written; else the join never was.
    if (Appended a; !m.names.empty() && !write(r, lobby_record(r.room), a)) {
        r.room.put_back(before);
        return refuse_unwritten(p, r, a);
    }
    p.room = key;
    p.room_serial = r.serial;
    r.peers.push_back(p.id);
    log_(std::string(watcher ? "spectator " : m.rejoin.empty() ? "join " : "rejoin ") + who(p) +
         " in room " + key + ", seats " + seats_text(j.yours));
    welcome_when_durable(p, r, std::move(j.yours));
    if (!j.displaced.empty()) broadcast_lobby(r);
}

void Hub::welcome_when_durable(Peer& p, RoomState& r, std::vector<net::SeatClaim> yours) {
    p.stage = Peer::Stage::waiting;
    r.welcomes.push_back({p.id, std::move(yours)});
    sync_log(r);
}

bool Hub::write(RoomState& r, const std::vector<uint8_t>& records, Appended& result) {
    result = store_.append(r.room.code(), records);
    if (!result) {
        log_("room " + std::string(r.room.code().text()) + ": " + result.error);
        return false;
    }
    if (is_lobby_record(records)) ++r.lobby_written;
    return true;
}

void Hub::refuse_unwritten(Peer& p, RoomState& r, const Appended& a) {
    if (a.status == Appended::Status::full && r.room.started()) return end_full(r);
    if (a.status == Appended::Status::full)
        return p.end(net::CloseCode::limited, "the room takes no more changes");
    p.end(net::CloseCode::other, "the server cannot keep this room's changes now");
}

void Hub::sync_log(RoomState& r, bool then_end) {
    const std::string code(r.room.code().text());
    const uint64_t serial = r.serial;
    const std::size_t entries = r.room.log().size();
    const uint64_t lobby = r.lobby_written;
    store_.sync(r.room.code(), [this, code, serial, entries, lobby, then_end](bool ok) {
        post_([this, code, serial, entries, lobby, then_end, ok] {
            const auto it = rooms_.find(code);
            if (it == rooms_.end() || it->second.serial != serial) return;
            if (!ok) return retire_room(code, "its file could not be made durable");
            RoomState& r = it->second;
            durable(r, entries, lobby);
            if (!then_end) return;
            // Everything it had is on its way to them; the Close comes after it.
            for (ConnectionId id : std::vector<ConnectionId>(r.peers))
                if (const auto p = peers_.find(id); p != peers_.end())
                    p->second->end(net::CloseCode::room_full,
                                   "the room's log is full: the game cannot go on");
        });
    });
}

void Hub::durable(RoomState& r, std::size_t entries, uint64_t lobby) {
    r.durable = std::max(r.durable, entries);
    r.lobby_durable = std::max(r.lobby_durable, lobby);
    for (ConnectionId id : r.peers)
        if (const auto p = peers_.find(id); p != peers_.end()) p->second->pump();
    while (!r.changes.empty() && r.changes.front().first <= r.lobby_durable) {
        broadcast(r, net::LobbyState{std::move(r.changes.front().second)});
        r.changes.pop_front();
    }
    // Until a later change is durable too, the lobby in memory is not yet the one to show.
    if (r.lobby_durable < r.lobby_written) return;
    bool news = false;
    std::vector<Welcome> welcomes;
    welcomes.swap(r.welcomes);
    for (Welcome& w : welcomes) {
        const auto pit = peers_.find(w.id);
        if (pit == peers_.end() || pit->second->stage != Peer::Stage::waiting) continue;
        Peer& p = *pit->second;
        p.stage = Peer::Stage::in_room;
        p.log_sent = 0;
        net::Welcome m;
        m.code = r.room.code();
        m.seed = r.room.seed();
        m.log_entries = static_cast<uint32_t>(r.durable);
        m.yours = std::move(w.yours);
        m.lobby = r.room.lobby();
        p.send(m);
        p.pump();
        news = true;
    }
    if (news) broadcast_lobby(r);
}

void Hub::end_full(RoomState& r) {
    if (r.ending) return;
    r.ending = true;
    log_("room " + std::string(r.room.code().text()) + ": its log is full; the room is ended");
    const int64_t now = now_wall();
    // The file keeps room for its end past a full log.
    if (Appended a; !r.room.finished() && write(r, finished_record(now), a)) r.room.finish(now);
    sync_log(r, true);
}

void Hub::retire_room(const std::string& code, const std::string& why) {
    const auto it = rooms_.find(code);
    if (it == rooms_.end()) return;
    log_("room " + code + ": " + why + "; its file is kept as it is and the room no longer served");
    for (ConnectionId id : it->second.peers)
        if (const auto p = peers_.find(id); p != peers_.end())
            p->second->end(net::CloseCode::other, "the server cannot keep this room now");
    for (const Welcome& w : it->second.welcomes)
        if (const auto p = peers_.find(w.id); p != peers_.end())
            p->second->end(net::CloseCode::other, "the server cannot keep this room now");
    store_.forget(it->second.room.code());
    rooms_.erase(it);
}

void Hub::broadcast_lobby(RoomState& r) { broadcast(r, net::LobbyState{r.room.lobby()}); }

void Hub::broadcast(RoomState& r, const net::Message& m) {
    for (ConnectionId id : r.peers)
        if (const auto p = peers_.find(id);
            p != peers_.end() && p->second->stage == Peer::Stage::in_room)
            p->second->send(m);
}

void Hub::on_host(Peer& p, RoomState& r, const net::HostCommand& m) {
    if (!p.host_commands.take(now_steady())) return over_limit(p, "too many host commands");
    const Room::Saved before = r.room.save();
    if (const auto why = r.room.host_command(m, p.id, now_wall())) {
        refused(p.address,
                "host command refused in room " + p.room + " from " + who(p) + ": " + *why);
        if (r.room.started() && r.room.log().size() >= max_log_entries) end_full(r);
        return;
    }
    // The lobby and the log's entry in one write: both are kept, or neither.
    std::vector<uint8_t> records = lobby_record(r.room);
    if (r.room.log().size() > before.log_size) {
        const std::vector<uint8_t> e = entry_record(r.room.log().back());
        records.insert(records.end(), e.begin(), e.end());
    }
    if (Appended a; !write(r, records, a)) {
        r.room.put_back(before);
        return refuse_unwritten(p, r, a);
    }
    r.changes.emplace_back(r.lobby_written, r.room.lobby());
    if (m.what == net::HostAction::start) log_("room " + p.room + " started");
    sync_log(r);
}

void Hub::on_key(Peer& p, RoomState& r, const net::KeyPress& m) {
    if (!p.keys.take(now_steady())) return over_limit(p, "too many keys");
    const Room::Appended a = r.room.append_key(m.seat, m.key, p.id, now_wall());
    if (!a.sequence) {
        // The client judges who may type; a refused key is dropped. A full log ends the game.
        if (r.room.started() && r.room.log().size() >= max_log_entries) end_full(r);
        return;
    }
    if (Appended w; !write(r, entry_record(r.room.log().back()), w)) {
        r.room.drop_last_entry();
        log_("room " + p.room + ": key from " + who(p) + " dropped");
        if (w.status == Appended::Status::full) return end_full(r);
        return p.end(net::CloseCode::other, "the server cannot keep keys now");
    }
    sync_log(r);
}

void Hub::on_hash(Peer& p, RoomState& r, const net::StateHash& m) {
    // Past its rate a copy's hashes are not judged; its connection goes on.
    if (!p.hashes.take(now_steady()))
        return refused(p.address, "limit: hashes dropped from " + who(p) + " in room " + p.room);
    for (ConnectionId id : r.room.judge_hash(p.id, m.throw_number, m.hash)) {
        const auto it = peers_.find(id);
        if (it == peers_.end() || it->second->stage != Peer::Stage::in_room) continue;
        Peer& q = *it->second;
        // A spectator's copy is rebuilt on the players' word; its lines within the budget of
        // its address, as spectators come in numbers.
        const std::string line = "rebuild: " + who(q) + " in room " + q.room +
                                 " differs at throw " + std::to_string(m.throw_number);
        if (q.spectator)
            refused(q.address, line);
        else
            log_(line);
        q.send(net::Rebuild{m.throw_number, static_cast<uint32_t>(r.durable)});
        q.log_sent = 0;
        q.pump();
    }
}

void Hub::on_game_over(Peer& p, RoomState& r) {
    if (!p.game_overs.take(now_steady())) return over_limit(p, "too many game-overs");
    if (!r.room.holds_seat(p.id) || r.room.finished()) return;
    const int64_t now = now_wall();
    if (Appended a; !write(r, finished_record(now), a)) return; // it may be said again
    r.room.finish(now);
    sync_log(r);
    log_("room " + p.room + " finished");
}

bool Hub::next_log(Peer& p, net::Message& out) {
    if (p.stage != Peer::Stage::in_room) return false;
    RoomState* r = room_of(p);
    if (!r || p.log_sent >= r->durable || p.log_sent >= r->room.log().size()) return false;
    const LogEntry& e = r->room.log()[p.log_sent];
    const auto sequence = static_cast<uint32_t>(p.log_sent);
    if (e.kind == LogEntry::Kind::key)
        out = net::LogKey{sequence, e.seat, e.key};
    else
        out = net::LogComputer{sequence, e.seat};
    ++p.log_sent;
    return true;
}

void Hub::closed(Peer& p) {
    const auto keep = peers_.find(p.id);
    if (keep == peers_.end()) return;
    const std::shared_ptr<Peer> hold = keep->second; // alive to the end of this call
    if (p.spectator) {
        if (const auto s = spectators_.find(p.address); s != spectators_.end() && --s->second == 0)
            spectators_.erase(s);
    }
    if (RoomState* r = room_of(p)) {
        std::erase(r->peers, p.id);
        if (p.spectator) --r->spectators;
        if (r->room.release(p.id)) broadcast_lobby(*r);
        log_(who(p) + " left room " + p.room);
    }
    peers_.erase(keep);
}

void Hub::remove_room(const std::string& code, const std::string& why) {
    const auto it = rooms_.find(code);
    if (it == rooms_.end()) return;
    for (ConnectionId id : it->second.peers)
        if (const auto p = peers_.find(id); p != peers_.end())
            p->second->end(net::CloseCode::no_room, "the room was removed");
    store_.remove(it->second.room.code());
    rooms_.erase(it);
    log_("room " + code + " removed: " + why);
}

void Hub::sweep() {
    const double now = now_steady();
    const int64_t wall = now_wall();
    std::vector<std::shared_ptr<Peer>> all;
    for (const auto& [id, p] : peers_)
        all.push_back(p);
    for (const auto& p : all) {
        if (p->stage == Peer::Stage::ending) {
            // A peer that reads nothing takes neither its Close nor the close.
            if (p->ending_s == 0) {
                p->ending_s = now;
            } else if (now - p->ending_s > ending_limit_s) {
                log_("ended and not gone after " + std::to_string(static_cast<int>(ending_limit_s)) +
                     " s: " + who(*p) + "; closed at once");
                p->ending_s = now;
                p->drop();
            }
            continue;
        }
        if ((p->stage == Peer::Stage::hello || p->stage == Peer::Stage::chosen) &&
            now - p->opened_s > hello_timeout_s) {
            refused(p->address, "no Hello or room in time from " + who(*p));
            p->end(net::CloseCode::other, "too slow to say what it wants");
        } else if (now - p->heard_s > silent_limit_s) {
            refused(p->address, "silent for 90 s: " + who(*p));
            p->end(net::CloseCode::other, "silent too long", true);
        } else if (now - p->heard_s > ping_after_s && now - p->pinged_s > ping_after_s) {
            p->pinged_s = now;
            p->send(net::Ping{++p->ping_nonce});
        }
    }
    std::vector<std::pair<std::string, std::string>> doomed;
    for (auto& [code, r] : rooms_) {
        if (!r.peers.empty()) r.room.touch(wall);
        const auto f = r.room.finished_s();
        if (f && wall - *f >= static_cast<int64_t>(options_.keep_finished_minutes * 60))
            doomed.emplace_back(code, "finished");
        else if (wall - r.room.last_activity_s() >=
                 static_cast<int64_t>(options_.keep_idle_hours * 3600))
            doomed.emplace_back(code, "idle");
    }
    for (const auto& [code, why] : doomed)
        remove_room(code, why);
    for (auto* buckets : {&creates_, &failed_joins_})
        for (auto it = buckets->begin(); it != buckets->end();)
            it = it->second.full(now) ? buckets->erase(it) : std::next(it);
    refusals_.sweep(now);
}

void Hub::stop_all() {
    std::vector<std::shared_ptr<Peer>> all;
    for (const auto& [id, p] : peers_)
        all.push_back(p);
    for (const auto& p : all)
        p->end(net::CloseCode::server_going, "the server is stopping");
}

} // namespace server
