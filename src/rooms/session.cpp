// The client's side of a room's protocol: Hello, then a room made or joined, then the log as
// the server numbers it. A connection lost for a reason that may pass is made again, sooner
// at first, then every few seconds; a refusal that will not pass ends the session, and so do
// a Welcome that is not the room asked for and a server that keeps breaking the rules.
#include "rooms/session.h"

#include <algorithm>
#include <utility>

#include "keys/key_token.h"
#include "rooms/entry.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace rooms {

namespace {

using Clock = std::chrono::steady_clock;

// A key of ours that the server has not sent back after this long was not taken (the
// server drops a key of a seat it does not count as ours); the client types on.
constexpr auto in_flight_timeout = std::chrono::seconds(3);

// A room never reached is given up after this many more tries.
constexpr int first_tries = 1;

// A server whose connections break the rules this many times in a row, with no progress of
// the log between, is given up.
constexpr int max_faults = 5;
// How long a connection may go without its Welcome, and with the log it announced short,
// without a single entry: far longer than a server that works takes.
constexpr auto welcome_timeout = std::chrono::seconds(20);
constexpr auto entry_timeout = std::chrono::seconds(10);

int retry_delay_ms(int retries) {
    constexpr int delays_ms[] = {250, 1000, 2000, 4000};
    return delays_ms[std::min<int>(retries, std::size(delays_ms) - 1)];
}

// Refusals that another try would meet again.
bool final_refusal(net::CloseCode c) {
    switch (c) {
    case net::CloseCode::no_room:
    case net::CloseCode::room_full:
    case net::CloseCode::bad_token:
    case net::CloseCode::version:
    case net::CloseCode::malformed:
    case net::CloseCode::other:
        return true;
    case net::CloseCode::bye:
    case net::CloseCode::limited:
    case net::CloseCode::server_going:
        break;
    }
    return false;
}

} // namespace

#ifdef __EMSCRIPTEN__
// The page has one thread: the browser's timer calls back between the game's waits.
WakeTimer::WakeTimer(net::Wake wake)
    : wake_(std::move(wake)), target_(std::make_shared<net::Wake>(wake_)) {}
WakeTimer::~WakeTimer() = default;
void WakeTimer::schedule(int delay_ms) {
    auto* weak = new std::weak_ptr<net::Wake>(target_);
    emscripten_async_call(
        [](void* arg) {
            auto* w = static_cast<std::weak_ptr<net::Wake>*>(arg);
            if (const std::shared_ptr<net::Wake> target = w->lock()) (*target)();
            delete w;
        },
        weak, delay_ms);
}
#else
WakeTimer::WakeTimer(net::Wake wake) : wake_(std::move(wake)), thread_([this] { run(); }) {}

WakeTimer::~WakeTimer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void WakeTimer::schedule(int delay_ms) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        due_ = Clock::now() + std::chrono::milliseconds(delay_ms);
    }
    changed_.notify_one();
}

void WakeTimer::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        if (!due_) {
            changed_.wait(lock);
            continue;
        }
        const auto due = *due_;
        if (changed_.wait_until(lock, due) == std::cv_status::timeout && due_ == due) {
            due_.reset();
            lock.unlock();
            wake_();
            lock.lock();
        }
    }
}
#endif

RoomSession::RoomSession(Connect connect, net::Wake wake, Role role,
                         std::vector<std::string> names, std::optional<net::RoomCode> code,
                         std::vector<net::SeatClaim> claims, std::string program,
                         std::string server, std::optional<uint32_t> kept_seed)
    : connect_fn_(std::move(connect)), wake_(std::move(wake)), timer_(wake_), role_(role),
      names_(std::move(names)), program_(std::move(program)), server_(std::move(server)),
      kept_seed_(kept_seed), seats_(std::move(claims)) {
    if (code) code_ = *code;
    this->connect();
}

RoomSession::~RoomSession() = default;

void RoomSession::connect() {
    live_ = false;
    fault_.clear();
    connected_at_ = Clock::now();
    // Woken when the Welcome is due, whether or not anything comes before.
    check_at_ = connected_at_ + welcome_timeout;
    timer_.schedule(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(welcome_timeout).count() + 1));
    log_at_connect_ = log_.size();
    claimed_.clear();
    asked_names_ = false;
    const net::Wants wants = role_ == Role::host && !welcomed_ ? net::Wants::create
                             : role_ == Role::watcher          ? net::Wants::watch
                                                               : net::Wants::join;
    transport_ = connect_fn_(wants == net::Wants::create ? std::string() : std::string(code_.text()),
                             wake_);
    transport_->send(net::Hello{wants, program_});
    if (wants == net::Wants::create) {
        asked_names_ = true;
        transport_->send(net::CreateRoom{names_});
    } else if (role_ == Role::watcher) {
        transport_->send(net::JoinRoom{code_, {}, {}});
    } else if (!seats_.empty()) {
        // Back in the room: the seats held before, by their tokens.
        claimed_ = seats_;
        transport_->send(net::JoinRoom{code_, {}, seats_});
    } else {
        asked_names_ = true;
        transport_->send(net::JoinRoom{code_, names_, {}});
    }
}

bool RoomSession::holds(int seat) const {
    return std::any_of(seats_.begin(), seats_.end(),
                       [seat](const net::SeatClaim& c) { return c.seat == seat; });
}

bool RoomSession::is_host() const {
    for (const net::SeatClaim& c : seats_)
        if (c.seat < lobby_.seats.size() && lobby_.seats[c.seat].host) return true;
    return false;
}

void RoomSession::send(const net::Message& m) {
    if (transport_) transport_->send(m);
}

void RoomSession::send_key(uint8_t seat, const std::string& token) {
    send(net::KeyPress{seat, token});
    if (in_flight_++ == 0) in_flight_since_ = Clock::now();
}

void RoomSession::finish(std::optional<net::GameOver> over) {
    if (!transport_) return;
    if (over && connected()) transport_->send(*over);
    transport_->close();
}

bool RoomSession::take_rebuild() {
    return std::exchange(rebuild_, false);
}

void RoomSession::take_lobby(const net::Lobby& lobby) {
    lobby_ = lobby;
    // A started game's lobby is typed into the entry screen, so it must be one it takes.
    if (lobby_.started && !playable(lobby_))
        refuse("the server's room is not a game this program can play");
}

void RoomSession::refuse(const std::string& why) {
    refused_ = why;
    transport_->close();
}

void RoomSession::fault(const std::string& why) {
    fault_ = lost_ = why;
    transport_->close();
}

std::string RoomSession::contradiction(const net::Welcome& w) const {
    // Joined by its code (or welcomed before), the room is the one of that code; only a new
    // room's code is the server's to give.
    const bool code_known = welcomed_ || role_ != Role::host;
    if (code_known && !(w.code == code_))
        return "the server answered for room " + std::string(w.code.text()) +
               ", not the room asked for";
    const std::optional<uint32_t> seed = welcomed_ ? std::optional<uint32_t>(seed_) : kept_seed_;
    if (seed && w.seed != *seed) return "the server now holds another game under this room's code";
    const auto by_seat = [](const net::SeatClaim& a, const net::SeatClaim& b) {
        return a.seat < b.seat;
    };
    if (!claimed_.empty()) {
        std::vector<net::SeatClaim> asked = claimed_, given = w.yours;
        std::sort(asked.begin(), asked.end(), by_seat);
        std::sort(given.begin(), given.end(), by_seat);
        if (asked != given) return "the server gave other seats than this client's own";
        return {};
    }
    const std::size_t wanted = asked_names_ ? std::min(names_.size(), net::max_seats) : 0;
    if (w.yours.size() != wanted) return "the server gave other seats than this client asked for";
    // New seats: each a person's in the lobby, of the name asked for, and no seat twice.
    std::vector<bool> seen(w.lobby.seats.size(), false);
    for (std::size_t i = 0; i < w.yours.size(); ++i) {
        const uint8_t seat = w.yours[i].seat;
        if (seat >= seen.size() || seen[seat] || w.lobby.seats[seat].kind != net::SeatKind::person ||
            w.lobby.seats[seat].name != names_[i])
            return "the server gave other seats than this client asked for";
        seen[seat] = true;
    }
    return {};
}

void RoomSession::add_entry(uint32_t sequence, RoomEntry e) {
    // The server is as untrusted as anything on the network: its log is bounded as its own is.
    if (log_.size() >= net::max_log_entries) return refuse("the room's log is longer than any game's");
    if (rebuilding_) {
        if (sequence == 0) log_.clear();
        if (sequence == log_.size()) log_.push_back(e);
        if (log_.size() >= *rebuilding_) {
            rebuilding_.reset();
            rebuild_ = true;
        }
        return;
    }
    // After a rejoin the log comes again from its start: what is here already is skipped.
    if (sequence < log_.size()) return;
    // A gap: the server numbered its log wrong (the connection keeps the order). The
    // connection is made again, which sends the log once more, and counts as the server's fault.
    if (sequence > log_.size()) return fault("entries of the room's log went missing");
    log_.push_back(e);
    if (!e.computer && holds(e.seat) && in_flight_ > 0) --in_flight_;
}

void RoomSession::handle(const net::Message& m) {
    if (!net::from_server(m)) return fault("the server sent a message only a client sends");
    if (const auto* w = std::get_if<net::Welcome>(&m)) {
        if (const std::string why = contradiction(*w); !why.empty()) return refuse(why);
        welcomed_ = live_ = true;
        last_entry_ = Clock::now();
        retries_ = 0;
        lost_.clear();
        code_ = w->code;
        seed_ = w->seed;
        log_announced_ = std::min<std::size_t>(w->log_entries, net::max_log_entries);
        if (!w->yours.empty()) seats_ = w->yours;
        in_flight_ = 0;
        take_lobby(w->lobby);
    } else if (const auto* l = std::get_if<net::LobbyState>(&m)) {
        take_lobby(l->lobby);
    } else if (const auto* k = std::get_if<net::LogKey>(&m)) {
        last_entry_ = Clock::now();
        if (const std::optional<pc::Key> key = keys::key_of_token(k->key))
            add_entry(k->sequence, RoomEntry{false, k->seat, *key});
    } else if (const auto* c = std::get_if<net::LogComputer>(&m)) {
        last_entry_ = Clock::now();
        add_entry(c->sequence, RoomEntry{true, c->seat, {}});
    } else if (const auto* r = std::get_if<net::Rebuild>(&m)) {
        last_entry_ = Clock::now();
        rebuilding_ = r->log_entries;
        if (r->log_entries == 0) {
            log_.clear();
            rebuilding_.reset();
            rebuild_ = true;
        }
    } else if (const auto* p = std::get_if<net::Ping>(&m)) {
        send(net::Pong{p->nonce});
    } else if (const auto* c = std::get_if<net::Close>(&m)) {
        if (final_refusal(c->code) && !(c->code == net::CloseCode::other && welcomed_))
            refused_ = c->reason.empty() ? "the server closed the room to this client" : c->reason;
        lost_ = c->reason;
    }
}

bool RoomSession::caught_up() const {
    return live_ && !rebuilding_ && log_.size() >= log_announced_;
}

void RoomSession::watch_progress(Clock::time_point now) {
    if (caught_up()) {
        check_at_.reset();
        return;
    }
    const auto since = live_ ? last_entry_ : connected_at_;
    const auto limit = live_ ? entry_timeout : welcome_timeout;
    if (now - since >= limit) {
        const auto s = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
        return fault(live_ ? "the room's log stopped coming: no entry for " + s + " s"
                           : "no answer from " + server_ + " for " + s + " s");
    }
    // The timer wakes the front end when the time runs out (then looks again if an entry came
    // by then).
    const auto due = since + limit;
    if (!check_at_ || now >= *check_at_ || due < *check_at_) {
        check_at_ = due;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*check_at_ - now);
        timer_.schedule(static_cast<int>(ms.count()) + 1);
    }
}

void RoomSession::pump() {
    if (!transport_) return;
    // After a fault or a refusal nothing more the connection brings is believed.
    while (std::optional<net::Message> m = transport_->receive())
        if (fault_.empty() && refused_.empty()) handle(*m);
    const auto now = Clock::now();
    if (in_flight_ > 0 && now - in_flight_since_ > in_flight_timeout) in_flight_ = 0;
    if (!refused_.empty()) return;
    // The log came whole, with entries this copy had not had: the server works again.
    if (fault_.empty() && caught_up() && log_.size() > log_at_connect_) faults_ = 0;
    if (!transport_->closed()) {
        if (fault_.empty()) watch_progress(now);
        return;
    }
    // Lost: tried again after a pause that grows with the tries.
    if (fault_.empty() && transport_->broke_rules()) fault_ = transport_->close_reason();
    if (lost_.empty()) lost_ = transport_->close_reason();
    live_ = false;
    if (!retry_at_) {
        if (!fault_.empty() && ++faults_ >= max_faults) {
            refused_ = "gave up on " + server_ + " after " + std::to_string(faults_) +
                       " connections in a row broke the rules (the last: " + fault_ + ")";
            return;
        }
        const int delay_ms = retry_delay_ms(std::max(retries_++, faults_));
        retry_at_ = now + std::chrono::milliseconds(delay_ms);
        timer_.schedule(delay_ms);
        return;
    }
    if (now < *retry_at_) return;
    retry_at_.reset();
    if (!welcomed_ && retries_ > first_tries) {
        refused_ = lost_;
        return;
    }
    // Before the first Welcome a host's room does not exist yet: a new try makes one; after
    // it, everyone comes back by the room's code.
    connect();
}

} // namespace rooms
