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
      random_(std::move(random)) {}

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
    peer->keys = TokenBucket(options_.keys_per_second, options_.key_burst, peer->opened_s);
    peers_[peer->id] = peer;
    if (!refusal.empty()) {
        log_("limit: " + refusal + ": " + who(*peer));
        peer->end(net::CloseCode::limited, refusal);
    }
}

Hub::RoomState* Hub::room_of(const Peer& p) {
    if (p.room.empty()) return nullptr;
    const auto it = rooms_.find(p.room);
    if (it == rooms_.end() || it->second.serial != p.room_serial) return nullptr;
    return &it->second;
}

void Hub::malformed(Peer& p, const std::string& reason) {
    log_("malformed frame from " + who(p) + ": " + reason);
    p.end(net::CloseCode::malformed, reason);
}

void Hub::frame(Peer& p, std::span<const uint8_t> bytes) {
    if (p.stage == Peer::Stage::ending) return;
    p.heard_s = now_steady();
    const net::Decoded d = net::decode(bytes);
    if (!d.message) return malformed(p, net::describe(d.refusal));
    const net::Message& m = *d.message;
    if (!net::from_client(m)) return malformed(p, "a message only a server sends");

    if (const auto* ping = std::get_if<net::Ping>(&m)) return p.send(net::Pong{ping->nonce});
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

bool Hub::join_allowed(Peer& p) {
    const double now = now_steady();
    auto it = joins_.find(p.address);
    if (it == joins_.end())
        it = joins_.emplace(p.address, TokenBucket(options_.joins_per_minute / 60.0,
                                                   options_.join_burst, now))
                 .first;
    if (it->second.take(now)) return true;
    log_("limit: too many joins from " + who(p));
    p.end(net::CloseCode::limited, "too many joins; wait a minute");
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
    if (!join_allowed(p)) return;
    if (rooms_.size() >= options_.max_rooms) {
        log_("limit: too many rooms; refused " + who(p));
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
    if (!join_allowed(p)) return;
    const std::string key(m.code.text());
    const auto it = rooms_.find(key);
    if (it == rooms_.end()) {
        log_("join of unknown room " + key + " from " + who(p));
        return p.end(net::CloseCode::no_room, "no room with that code");
    }
    RoomState& r = it->second;
    const bool watcher = m.names.empty() && m.rejoin.empty();
    if (p.wants == net::Wants::watch && !watcher)
        return p.end(net::CloseCode::other, "a spectator takes no seats");
    JoinResult j = r.room.join(m.names, m.rejoin, p.id, random_, now_wall());
    if (j.refusal) {
        log_((j.refusal->code == net::CloseCode::bad_token ? "refused token for room "
                                                           : "refused join of room ") +
             key + " from " + who(p) + ": " + j.refusal->reason);
        return p.end(j.refusal->code, j.refusal->reason);
    }
    p.room = key;
    p.room_serial = r.serial;
    r.peers.push_back(p.id);
    if (!m.names.empty()) write(r, lobby_record(r.room));
    log_(std::string(watcher ? "spectator " : m.rejoin.empty() ? "join " : "rejoin ") + who(p) +
         " in room " + key + ", seats " + seats_text(j.yours));
    welcome_when_durable(p, r, std::move(j.yours));
    if (!j.displaced.empty()) broadcast_lobby(r);
}

void Hub::welcome_when_durable(Peer& p, RoomState& r, std::vector<net::SeatClaim> yours) {
    p.stage = Peer::Stage::waiting;
    const ConnectionId id = p.id;
    const std::string code = p.room;
    const uint64_t serial = r.serial;
    const std::size_t entries = r.room.log().size();
    store_.sync(r.room.code(), [this, id, code, serial, entries, yours = std::move(yours)] {
        post_([this, id, code, serial, entries, yours] {
            const auto pit = peers_.find(id);
            const auto rit = rooms_.find(code);
            if (pit == peers_.end() || rit == rooms_.end() || rit->second.serial != serial)
                return;
            Peer& p = *pit->second;
            RoomState& r = rit->second;
            if (p.stage != Peer::Stage::waiting) return;
            r.durable = std::max(r.durable, entries);
            p.stage = Peer::Stage::in_room;
            p.log_sent = 0;
            net::Welcome w;
            w.code = r.room.code();
            w.seed = r.room.seed();
            w.log_entries = static_cast<uint32_t>(r.durable);
            w.yours = yours;
            w.lobby = r.room.lobby();
            p.send(w);
            p.pump();
            broadcast_lobby(r);
        });
    });
}

void Hub::write(RoomState& r, const std::vector<uint8_t>& record) {
    if (const std::string err = store_.append(r.room.code(), record); !err.empty())
        log_("room " + std::string(r.room.code().text()) + ": " + err);
}

void Hub::sync_log(RoomState& r) {
    const std::string code(r.room.code().text());
    const uint64_t serial = r.serial;
    const std::size_t entries = r.room.log().size();
    store_.sync(r.room.code(), [this, code, serial, entries] {
        post_([this, code, serial, entries] {
            const auto it = rooms_.find(code);
            if (it == rooms_.end() || it->second.serial != serial) return;
            RoomState& r = it->second;
            if (entries <= r.durable) return;
            r.durable = entries;
            for (ConnectionId id : r.peers)
                if (const auto p = peers_.find(id); p != peers_.end()) p->second->pump();
        });
    });
}

void Hub::broadcast_lobby(RoomState& r) {
    const net::LobbyState l{r.room.lobby()};
    for (ConnectionId id : r.peers)
        if (const auto p = peers_.find(id);
            p != peers_.end() && p->second->stage == Peer::Stage::in_room)
            p->second->send(l);
}

void Hub::on_host(Peer& p, RoomState& r, const net::HostCommand& m) {
    const std::size_t before = r.room.log().size();
    if (const auto why = r.room.host_command(m, p.id, now_wall())) {
        log_("host command refused in room " + p.room + " from " + who(p) + ": " + *why);
        return;
    }
    write(r, lobby_record(r.room));
    if (r.room.log().size() > before) {
        const std::vector<uint8_t> record = entry_record(r.room.log().back());
        if (const std::string err = store_.append(r.room.code(), record); !err.empty()) {
            log_("room " + p.room + ": " + err);
            r.room.drop_last_entry();
        }
        sync_log(r);
    }
    if (m.what == net::HostAction::start) log_("room " + p.room + " started");
    broadcast_lobby(r);
}

void Hub::on_key(Peer& p, RoomState& r, const net::KeyPress& m) {
    if (!p.keys.take(now_steady())) {
        log_("limit: too many keys from " + who(p) + " in room " + p.room);
        return p.end(net::CloseCode::limited, "too many keys");
    }
    const Room::Appended a = r.room.append_key(m.seat, m.key, p.id, now_wall());
    if (!a.sequence) return; // the client judges who may type; a refused key is dropped
    if (const std::string err = store_.append(r.room.code(), entry_record(r.room.log().back()));
        !err.empty()) {
        log_("room " + p.room + ": " + err + "; key dropped");
        r.room.drop_last_entry();
        return;
    }
    sync_log(r);
}

void Hub::on_hash(Peer& p, RoomState& r, const net::StateHash& m) {
    for (ConnectionId id : r.room.judge_hash(p.id, m.throw_number, m.hash)) {
        const auto it = peers_.find(id);
        if (it == peers_.end() || it->second->stage != Peer::Stage::in_room) continue;
        Peer& q = *it->second;
        log_("rebuild: " + who(q) + " in room " + q.room + " differs at throw " +
             std::to_string(m.throw_number));
        q.send(net::Rebuild{m.throw_number, static_cast<uint32_t>(r.durable)});
        q.log_sent = 0;
        q.pump();
    }
}

void Hub::on_game_over(Peer& p, RoomState& r) {
    if (!r.room.holds_seat(p.id) || r.room.finished()) return;
    r.room.finish(now_wall());
    write(r, finished_record(*r.room.finished_s()));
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
    if (RoomState* r = room_of(p)) {
        std::erase(r->peers, p.id);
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
            log_("no Hello or room in time from " + who(*p));
            p->end(net::CloseCode::other, "too slow to say what it wants");
        } else if (now - p->heard_s > silent_limit_s) {
            log_("silent for 90 s: " + who(*p));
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
    for (auto it = joins_.begin(); it != joins_.end();)
        it = it->second.full(now) ? joins_.erase(it) : std::next(it);
}

void Hub::stop_all() {
    std::vector<std::shared_ptr<Peer>> all;
    for (const auto& [id, p] : peers_)
        all.push_back(p);
    for (const auto& p : all)
        p->end(net::CloseCode::server_going, "the server is stopping");
}

} // namespace server
