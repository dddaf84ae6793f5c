// The room's rules: who may join, take a seat back, command, type, and whose copy differs.
#include "server/room.h"

#include <openssl/evp.h>

#include <algorithm>

#include "keys/key_token.h"

namespace server {

TokenHash hash_token(const net::SeatToken& token) {
    TokenHash out{};
    unsigned int size = 0;
    const auto& b = token.bytes();
    EVP_Digest(b.data(), b.size(), out.data(), &size, EVP_sha256(), nullptr);
    return out;
}

Room::Room(net::RoomCode code, uint32_t seed, int64_t created_s)
    : code_(code), seed_(seed), created_s_(created_s), last_activity_s_(created_s) {}

Seat& Room::new_person_seat(const std::string& name, bool host, ConnectionId who,
                            const net::RandomFill& random, std::vector<net::SeatClaim>& yours) {
    const net::SeatToken token = net::SeatToken::generate(random);
    Seat s;
    s.kind = net::SeatKind::person;
    s.host = host;
    s.name = name;
    s.token_hash = hash_token(token);
    s.holder = who;
    yours.push_back({static_cast<uint8_t>(seats_.size()), token});
    seats_.push_back(std::move(s));
    return seats_.back();
}

Room Room::create(net::RoomCode code, uint32_t seed, const std::vector<std::string>& names,
                  ConnectionId host, const net::RandomFill& random, int64_t now_s,
                  std::vector<net::SeatClaim>& yours) {
    Room room(code, seed, now_s);
    for (const std::string& name : names)
        if (room.seats_.size() < net::max_seats)
            room.new_person_seat(name, true, host, random, yours);
    return room;
}

JoinResult Room::join(const std::vector<std::string>& names,
                      const std::vector<net::SeatClaim>& claims, ConnectionId who,
                      const net::RandomFill& random, int64_t now_s) {
    JoinResult r;
    if (!names.empty() && started_) {
        r.refusal = Refusal{net::CloseCode::room_full, "the game has started"};
        return r;
    }
    if (!names.empty() && finished()) {
        r.refusal = Refusal{net::CloseCode::room_full, "the game is over"};
        return r;
    }
    if (seats_.size() + names.size() > net::max_seats) {
        r.refusal = Refusal{net::CloseCode::room_full, "the room has no seats left"};
        return r;
    }
    // Every claim is checked before anything changes; each token is compared whatever the
    // others gave, and a seat is claimed at most once.
    bool all_good = true;
    std::vector<bool> claimed(seats_.size(), false);
    for (const net::SeatClaim& c : claims) {
        if (c.seat >= seats_.size() || claimed[c.seat]) {
            all_good = false;
            continue;
        }
        claimed[c.seat] = true;
        const Seat& s = seats_[c.seat];
        const TokenHash h = hash_token(c.token);
        const bool match = net::equal_in_constant_time(h, s.token_hash);
        all_good = all_good && match && s.kind == net::SeatKind::person;
    }
    if (!all_good) {
        r.refusal = Refusal{net::CloseCode::bad_token, "a seat token does not match"};
        return r;
    }
    for (const net::SeatClaim& c : claims) {
        Seat& s = seats_[c.seat];
        if (s.holder != no_connection && s.holder != who) r.displaced.push_back(s.holder);
        s.holder = who;
        r.yours.push_back(c);
    }
    for (const std::string& name : names)
        new_person_seat(name, false, who, random, r.yours);
    last_activity_s_ = now_s;
    return r;
}

std::optional<std::string> Room::host_command(const net::HostCommand& c, ConnectionId who,
                                              int64_t now_s) {
    if (!holds_host_seat(who)) return "not the host";
    if (finished()) return "the game is over";
    const bool lobby_change = !started_ && c.what != net::HostAction::start;
    if (lobby_change && lobby_changes_ >= max_lobby_changes) return "too many lobby changes";
    switch (c.what) {
    case net::HostAction::limits:
        if (started_) return "the game has started";
        if (c.upper < net::min_upper || c.upper > net::max_upper) return "upper limit out of range";
        if (c.lower < net::min_lower || c.lower > net::max_lower) return "lower limit out of range";
        upper_ = c.upper;
        lower_ = c.lower;
        limits_typed_ = true;
        break;
    case net::HostAction::add_computer: {
        if (started_) return "the game has started";
        if (seats_.size() >= net::max_seats) return "the room has no seats left";
        Seat s;
        s.kind = net::SeatKind::computer;
        seats_.push_back(s);
        break;
    }
    case net::HostAction::seat_to_computer: {
        if (c.seat >= seats_.size()) return "no such seat";
        Seat& s = seats_[c.seat];
        if (s.kind == net::SeatKind::computer) return "already a computer";
        if (started_) {
            if (log_.size() >= max_log_entries) return "the log is full";
            log_.push_back({LogEntry::Kind::computer, c.seat, {}});
        }
        // From here no token reaches the seat: a computer types for it in every copy.
        s.kind = net::SeatKind::computer;
        s.token_hash = TokenHash{};
        s.holder = no_connection;
        if (!started_) s.name.clear();
        break;
    }
    case net::HostAction::start:
        if (started_) return "the game has started";
        if (seats_.size() < 2) return "two seats are needed";
        if (!limits_typed_) return "the limits are not typed";
        started_ = true;
        break;
    default:
        return "unknown command";
    }
    if (lobby_change) ++lobby_changes_;
    last_activity_s_ = now_s;
    return std::nullopt;
}

Room::Appended Room::append_key(uint8_t seat, const std::string& key, ConnectionId who,
                                int64_t now_s) {
    if (!started_) return {std::nullopt, "the game has not started"};
    if (finished()) return {std::nullopt, "the game is over"};
    if (seat >= seats_.size()) return {std::nullopt, "no such seat"};
    const Seat& s = seats_[seat];
    if (s.kind != net::SeatKind::person || s.holder != who || who == no_connection)
        return {std::nullopt, "not this connection's seat"};
    if (!keys::is_key_token(key)) return {std::nullopt, "not a key"};
    if (log_.size() >= max_log_entries) return {std::nullopt, "the log is full"};
    log_.push_back({LogEntry::Kind::key, seat, key});
    last_activity_s_ = now_s;
    return {static_cast<uint32_t>(log_.size() - 1), {}};
}

bool Room::release(ConnectionId who) {
    bool any = false;
    for (Seat& s : seats_)
        if (s.holder == who && who != no_connection) {
            s.holder = no_connection;
            any = true;
        }
    return any;
}

std::vector<ConnectionId> Room::judge_hash(ConnectionId who, uint32_t throw_number,
                                           uint64_t hash) {
    const bool seated = holds_seat(who);
    if (seated) {
        // The room's throw moves only when two seated copies have got there: one copy, or
        // anyone else, cannot carry it off to throws no game reaches.
        std::erase_if(reached_, [&](const auto& r) { return !holds_seat(r.first); });
        uint32_t& mine = reached_[who];
        mine = std::max(mine, throw_number);
        uint32_t first = 0, second = 0;
        for (const auto& [conn, t] : reached_) {
            if (t > first) {
                second = first;
                first = t;
            } else if (t > second) {
                second = t;
            }
        }
        throw_at_ = std::max(throw_at_, second);
        while (!judged_.empty() && uint64_t{judged_.begin()->first} + judged_throws <= throw_at_)
            judged_.erase(judged_.begin());
    }
    if (uint64_t{throw_number} + judged_throws <= throw_at_ ||
        throw_number > uint64_t{throw_at_} + judged_ahead)
        return {};

    Judged& j = judged_[throw_number];
    auto& list = seated ? j.seated : j.watching;
    const std::size_t room = seated ? net::max_seats : max_hashes_per_throw;
    const bool seen =
        std::any_of(j.seated.begin(), j.seated.end(), [&](const auto& p) { return p.first == who; }) ||
        std::any_of(j.watching.begin(), j.watching.end(),
                    [&](const auto& p) { return p.first == who; });
    if (!seen && list.size() < room) list.emplace_back(who, hash);

    // The majority of the seated copies: the hash most gave, if at least two gave it and no
    // other as many.
    uint64_t best = 0;
    std::size_t best_count = 0;
    bool tie = false;
    for (const auto& given : j.seated) {
        const uint64_t h = given.second; // a plain name: clang before 16 captures no bindings
        const auto n = static_cast<std::size_t>(std::count_if(
            j.seated.begin(), j.seated.end(), [&](const auto& p) { return p.second == h; }));
        if (n > best_count) {
            best = h;
            best_count = n;
            tie = false;
        } else if (n == best_count && h != best) {
            tie = true;
        }
    }
    std::vector<ConnectionId> out;
    if (best_count < 2 || tie) return out;
    for (const auto* hashes : {&j.seated, &j.watching})
        for (const auto& [conn, h] : *hashes)
            if (h != best && std::find(j.told.begin(), j.told.end(), conn) == j.told.end()) {
                j.told.push_back(conn);
                out.push_back(conn);
            }
    return out;
}

void Room::finish(int64_t now_s) {
    if (!finished_s_) finished_s_ = now_s;
    last_activity_s_ = now_s;
}

bool Room::holds_seat(ConnectionId who) const {
    return who != no_connection &&
           std::any_of(seats_.begin(), seats_.end(), [&](const Seat& s) { return s.holder == who; });
}

bool Room::holds_host_seat(ConnectionId who) const {
    return who != no_connection && std::any_of(seats_.begin(), seats_.end(), [&](const Seat& s) {
               return s.holder == who && s.host;
           });
}

std::vector<net::SeatClaim> Room::seats_of(ConnectionId who) const {
    std::vector<net::SeatClaim> out;
    for (std::size_t i = 0; i < seats_.size(); ++i)
        if (who != no_connection && seats_[i].holder == who)
            out.push_back({static_cast<uint8_t>(i), {}});
    return out;
}

net::Lobby Room::lobby() const {
    net::Lobby l;
    for (const Seat& s : seats_)
        l.seats.push_back({s.kind, s.holder != no_connection, s.host, s.name});
    l.upper = upper_;
    l.lower = lower_;
    l.limits_typed = limits_typed_;
    l.started = started_;
    return l;
}

void Room::put_back(Saved s) {
    seats_ = std::move(s.seats);
    upper_ = s.upper;
    lower_ = s.lower;
    limits_typed_ = s.limits_typed;
    started_ = s.started;
    if (log_.size() > s.log_size) log_.resize(s.log_size);
    last_activity_s_ = s.last_activity_s;
}

void Room::restore_lobby(std::vector<Seat> seats, int32_t upper, int32_t lower, bool limits_typed,
                         bool started) {
    seats_ = std::move(seats);
    for (Seat& s : seats_)
        s.holder = no_connection;
    upper_ = upper;
    lower_ = lower;
    limits_typed_ = limits_typed;
    started_ = started;
}

} // namespace server
