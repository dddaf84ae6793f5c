// The client's side of a room's protocol: Hello, then a room made or joined, then the log as
// the server numbers it. A connection lost for a reason that may pass is made again, sooner
// at first, then every few seconds; a refusal that will not pass ends the session.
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
                         std::vector<net::SeatClaim> claims, std::string program)
    : connect_fn_(std::move(connect)), wake_(std::move(wake)), timer_(wake_), role_(role),
      names_(std::move(names)), program_(std::move(program)), seats_(std::move(claims)) {
    if (code) code_ = *code;
    this->connect();
}

RoomSession::~RoomSession() = default;

void RoomSession::connect() {
    live_ = false;
    const net::Wants wants = role_ == Role::host && !welcomed_ ? net::Wants::create
                             : role_ == Role::watcher          ? net::Wants::watch
                                                               : net::Wants::join;
    transport_ = connect_fn_(wants == net::Wants::create ? std::string() : std::string(code_.text()),
                             wake_);
    transport_->send(net::Hello{wants, program_});
    if (wants == net::Wants::create) {
        transport_->send(net::CreateRoom{names_});
    } else if (role_ == Role::watcher) {
        transport_->send(net::JoinRoom{code_, {}, {}});
    } else if (!seats_.empty()) {
        // Back in the room: the seats held before, by their tokens.
        transport_->send(net::JoinRoom{code_, {}, seats_});
    } else {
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
    if (sequence > log_.size()) {
        // A gap: entries were lost on the way. The connection is made again, which sends
        // the log once more.
        lost_ = "entries of the room's log went missing";
        transport_->close();
        return;
    }
    log_.push_back(e);
    if (!e.computer && holds(e.seat) && in_flight_ > 0) --in_flight_;
}

void RoomSession::handle(const net::Message& m) {
    if (const auto* w = std::get_if<net::Welcome>(&m)) {
        if (welcomed_ && (w->seed != seed_ || !(w->code == code_)))
            return refuse("the server now holds another game under this room's code");
        welcomed_ = live_ = true;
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
        if (const std::optional<pc::Key> key = keys::key_of_token(k->key))
            add_entry(k->sequence, RoomEntry{false, k->seat, *key});
    } else if (const auto* c = std::get_if<net::LogComputer>(&m)) {
        add_entry(c->sequence, RoomEntry{true, c->seat, {}});
    } else if (const auto* r = std::get_if<net::Rebuild>(&m)) {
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

void RoomSession::pump() {
    if (!transport_) return;
    while (std::optional<net::Message> m = transport_->receive())
        handle(*m);
    if (in_flight_ > 0 && Clock::now() - in_flight_since_ > in_flight_timeout) in_flight_ = 0;
    if (!transport_->closed() || !refused_.empty()) return;
    // Lost: tried again after a pause that grows with the tries.
    if (lost_.empty()) lost_ = transport_->close_reason();
    live_ = false;
    const auto now = Clock::now();
    if (!retry_at_) {
        const int delay_ms = retry_delay_ms(retries_++);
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
