// libFuzzer target for the room server's hub: an input is a run of steps by up to eight
// connections at once (opened, a message sent, a raw frame, closed) and of the server's own
// (its sync thread's answers run, a sweep, a restart from its files). Most steps are messages
// built from the bytes, so that rooms are made, joined, started and played; codes and seat
// tokens come from what the connections were told. It holds the hub to its promises:
// - every connection of a room is sent one and the same entry at each place of the log;
// - a message that ends its sender's connection changes no room's file;
// - after a restart, every entry any connection was sent is in its room's file at its place.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

#include "net/message.h"
#include "server/hub.h"
#include "server/room_store.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void stopp(const std::string& why) {
    std::fprintf(stderr, "fuzz_hub: %s\n", why.c_str());
    std::abort();
}

// A connection as the hub sees it, which keeps what it was sent.
class FuzzPeer : public server::Peer {
  public:
    explicit FuzzPeer(server::Hub& hub) : hub_(hub) {}
    void send(const net::Message& m) override {
        if (stage != Stage::ending) inbox.push_back(m);
    }
    void end(net::CloseCode code, const std::string& reason, bool quietly) override {
        if (stage == Stage::ending) return;
        if (!quietly) inbox.push_back(net::Close{code, reason});
        stage = Stage::ending;
    }
    void pump() override {
        net::Message m;
        while (stage != Stage::ending && hub_.next_log(*this, m))
            inbox.push_back(m);
    }
    void drop() override { stage = Stage::ending; }

    std::vector<net::Message> inbox; // not yet looked at
    std::string code;                // of the room its Welcome named
    bool closed = false;             // the hub was told it went

  private:
    server::Hub& hub_;
};

// The same byte after byte for one input, so that a crash replays.
struct Random {
    uint64_t state = 0x9E3779B97F4A7C15u;
    void operator()(std::span<uint8_t> out) {
        for (uint8_t& b : out) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            b = static_cast<uint8_t>(state);
        }
    }
};

// The rooms' folder of every input in turn, on a memory file system where there is one, gone
// when the run ends.
struct Folder {
    std::string path;
    Folder() {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = (base / "brakvik-fuzz-hub-XXXXXX").string();
        if (!mkdtemp(path.data())) stopp("no temporary folder");
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const std::string& folder() {
    static const Folder made;
    return made.path;
}

// The sizes of the room files, to tell whether a step wrote any.
std::map<std::string, uintmax_t> file_sizes(const std::string& rooms) {
    std::map<std::string, uintmax_t> sizes;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(rooms, ec))
        sizes[e.path().filename().string()] = e.file_size(ec);
    return sizes;
}

class Server {
  public:
    Server() {
        options_.log = [](const std::string&) {};
        std::error_code ec;
        fs::remove_all(rooms(), ec);
        start();
    }
    ~Server() { stop(); }

    std::string rooms() const { return folder() + "/rooms"; }

    void start() {
        store_ = std::make_unique<server::RoomStore>(rooms(), [](const std::string&) {});
        if (const std::string err = store_->open(); !err.empty()) stopp("store: " + err);
        hub_ = std::make_unique<server::Hub>(
            options_, *store_,
            [this](std::function<void()> f) {
                std::lock_guard lock(mutex_);
                posted_.push_back(std::move(f));
            },
            [](const std::string&) {}, std::ref(random_));
        hub_->load();
    }

    // What the sync thread has sent back, run as the server's thread would, until nothing
    // more comes.
    void settle() {
        for (;;) {
            store_->flush();
            std::deque<std::function<void()>> now;
            {
                std::lock_guard lock(mutex_);
                now.swap(posted_);
            }
            if (now.empty()) return;
            for (auto& f : now)
                f();
        }
    }

    void stop() {
        if (!hub_) return;
        settle();
        hub_->stop_all();
        for (const auto& p : peers)
            if (!p->closed) hub_->closed(*p);
        peers.clear();
        hub_.reset();
        store_.reset();
        std::lock_guard lock(mutex_);
        posted_.clear();
    }

    void restart() {
        stop();
        start();
    }

    server::Hub& hub() { return *hub_; }

    server::ServerOptions options_;
    Random random_;
    std::vector<std::shared_ptr<FuzzPeer>> peers;

  private:
    std::unique_ptr<server::RoomStore> store_;
    std::unique_ptr<server::Hub> hub_;
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
};

const char* const names[] = {"Ola", "Kari", "Per", "\x9Bse", "A", "Bo"};
const char* const key_tokens[] = {"<Enter>", "<Esc>", "<Space>", "<F1>", "<F2>", "1",
                                  "2",       "j",     "n",       "y",    "a",    "<Up>"};
const int32_t limit_values[] = {
    0, 1, net::min_upper, net::max_lower, net::max_upper, net::min_lower, -1};

class Run {
  public:
    explicit Run(FuzzedDataProvider& in) : in_(in) {}

    void play() {
        for (int steps = 0; steps < 400 && in_.remaining_bytes() > 0; ++steps)
            step();
        restart();
        if (std::getenv("FUZZ_HUB_STATS")) { // how deep the corpus goes
            std::size_t n = 0;
            for (const auto& [code, log] : sent_)
                n += log.size();
            std::fprintf(stderr, "fuzz_hub: %zu entries sent in %zu rooms\n", n, sent_.size());
        }
    }

  private:
    FuzzPeer* pick() {
        if (s_.peers.empty()) return nullptr;
        FuzzPeer& p = *s_.peers[in_.ConsumeIntegralInRange<std::size_t>(0, s_.peers.size() - 1)];
        return p.closed ? nullptr : &p;
    }

    std::vector<std::string> some_names(std::size_t least) {
        std::vector<std::string> out(in_.ConsumeIntegralInRange<std::size_t>(least, 3));
        for (auto& n : out)
            n = names[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(names) - 1)];
        return out;
    }

    net::RoomCode some_code() {
        if (!codes_.empty() && in_.ConsumeBool())
            return codes_[in_.ConsumeIntegralInRange<std::size_t>(0, codes_.size() - 1)];
        const std::string text = in_.ConsumeBytesAsString(6);
        return net::RoomCode::parse_exact(text).value_or(net::RoomCode{});
    }

    std::optional<net::Message> message() {
        switch (in_.ConsumeIntegralInRange(0, 9)) {
        case 0:
            return net::Hello{static_cast<net::Wants>(in_.ConsumeIntegralInRange(1, 3)), "fuzz"};
        case 1:
            return net::CreateRoom{some_names(1)};
        case 2: {
            net::JoinRoom j;
            j.code = some_code();
            j.names = some_names(0);
            for (std::size_t n = in_.ConsumeIntegralInRange(0, 2); n > 0 && !tokens_.empty(); --n) {
                net::SeatClaim c =
                    tokens_[in_.ConsumeIntegralInRange<std::size_t>(0, tokens_.size() - 1)];
                if (in_.ConsumeIntegralInRange(0, 7) == 0) { // a token one bit off
                    net::SeatToken::Bytes b = c.token.bytes();
                    b[0] ^= 1;
                    c.token = net::SeatToken(b);
                }
                j.rejoin.push_back(c);
            }
            return j;
        }
        case 3: {
            net::HostCommand c;
            c.what = static_cast<net::HostAction>(in_.ConsumeIntegralInRange(1, 4));
            c.seat = in_.ConsumeIntegralInRange<uint8_t>(0, 6);
            c.upper = limit_values[in_.ConsumeIntegralInRange<std::size_t>(
                0, std::size(limit_values) - 1)];
            c.lower = limit_values[in_.ConsumeIntegralInRange<std::size_t>(
                0, std::size(limit_values) - 1)];
            return c;
        }
        case 4:
        case 5:
            return net::KeyPress{
                in_.ConsumeIntegralInRange<uint8_t>(0, 5),
                key_tokens[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(key_tokens) - 1)]};
        case 6:
            return net::StateHash{in_.ConsumeIntegralInRange<uint32_t>(0, 40),
                                  in_.ConsumeIntegralInRange<uint64_t>(0, 3)};
        case 7:
            return net::GameOver{in_.ConsumeIntegral<uint32_t>(), in_.ConsumeIntegral<uint64_t>()};
        case 8:
            return net::Ping{in_.ConsumeIntegral<uint32_t>()};
        default:
            return net::Close{net::CloseCode::bye, {}};
        }
    }

    void step() {
        const int what = in_.ConsumeIntegralInRange(0, 16);
        if (what == 0) {
            if (s_.peers.size() >= 8) return;
            auto p = std::make_shared<FuzzPeer>(s_.hub());
            p->address = "127.0.0." + std::to_string(in_.ConsumeIntegralInRange(1, 3));
            s_.peers.push_back(p);
            s_.hub().opened(p, {});
        } else if (what == 1) {
            if (FuzzPeer* p = pick())
                bytes(*p, in_.ConsumeBytes<uint8_t>(in_.ConsumeIntegralInRange(0, 64)));
        } else if (what == 2) {
            if (FuzzPeer* p = pick()) {
                p->closed = true;
                s_.hub().closed(*p);
            }
        } else if (what == 3) {
            s_.settle();
        } else if (what == 4) {
            s_.hub().sweep();
        } else if (what == 5) {
            restart();
        } else if (what == 6) {
            host_a_game();
        } else if (FuzzPeer* p = pick()) {
            if (const auto m = message()) bytes(*p, net::encode(*m));
        }
        look();
    }

    // The server stopped once what it was writing is durable (and sent), then started again
    // from its files.
    void restart() {
        s_.settle();
        look();
        s_.restart();
        check_kept();
    }

    // In one step, what takes a host five: a room of two seats made, its limits typed and
    // the game started, so that keys soon follow.
    void host_a_game() {
        if (s_.peers.size() >= 8) return;
        auto p = std::make_shared<FuzzPeer>(s_.hub());
        p->address = "127.0.0.9";
        s_.peers.push_back(p);
        s_.hub().opened(p, {});
        bytes(*p, net::encode(net::Hello{net::Wants::create, "fuzz"}));
        bytes(*p, net::encode(net::CreateRoom{{"Ola", "Kari"}}));
        s_.settle();
        bytes(*p, net::encode(net::HostCommand{net::HostAction::limits, 0, net::min_upper,
                                               net::max_lower}));
        bytes(*p, net::encode(net::HostCommand{net::HostAction::start, 0, 0, 0}));
        s_.settle();
    }

    // A frame from `p`; one that ends its connection writes nothing.
    void bytes(FuzzPeer& p, const std::vector<uint8_t>& frame) {
        if (p.stage == server::Peer::Stage::ending) return;
        const auto before = file_sizes(s_.rooms());
        s_.hub().frame(p, frame);
        if (p.stage == server::Peer::Stage::ending && file_sizes(s_.rooms()) != before)
            stopp("a message that ended its connection wrote to a room's file");
    }

    // What the connections were sent: codes and tokens to use, and the log's entries, which
    // must agree between every connection of a room.
    void look() {
        for (const auto& p : s_.peers) {
            for (const net::Message& m : p->inbox) {
                if (const auto* w = std::get_if<net::Welcome>(&m)) {
                    p->code = std::string(w->code.text());
                    if (std::find(codes_.begin(), codes_.end(), w->code) == codes_.end())
                        codes_.push_back(w->code);
                    for (const auto& c : w->yours)
                        tokens_.push_back(c);
                } else if (const auto* k = std::get_if<net::LogKey>(&m)) {
                    seen(*p, k->sequence, {server::LogEntry::Kind::key, k->seat, k->key});
                } else if (const auto* c = std::get_if<net::LogComputer>(&m)) {
                    seen(*p, c->sequence, {server::LogEntry::Kind::computer, c->seat, {}});
                }
            }
            p->inbox.clear();
            if (p->stage == server::Peer::Stage::ending && !p->closed) {
                p->closed = true;
                s_.hub().closed(*p);
            }
        }
    }

    void seen(const FuzzPeer& p, uint32_t sequence, const server::LogEntry& e) {
        if (p.code.empty()) stopp("a log entry before the Welcome");
        auto& log = sent_[p.code];
        if (log.size() <= sequence) log.resize(sequence + 1);
        if (!log[sequence])
            log[sequence] = e;
        else if (!(*log[sequence] == e))
            stopp("two connections of room " + p.code + " were sent other entries at " +
                  std::to_string(sequence));
    }

    // Every entry sent is in the room's file where it was sent.
    void check_kept() {
        for (const auto& [code, log] : sent_) {
            std::ifstream f(s_.rooms() + "/" + code + ".room", std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                             std::istreambuf_iterator<char>());
            const server::ParsedRoom parsed = server::parse_room_file(bytes);
            if (!parsed.header_ok) stopp("room " + code + " was sent entries and is not kept");
            const auto& kept = parsed.room.log();
            for (std::size_t i = 0; i < log.size(); ++i)
                if (log[i] && (i >= kept.size() || !(kept[i] == *log[i])))
                    stopp("room " + code + " lost entry " + std::to_string(i) +
                          " that a connection was sent");
        }
    }

    FuzzedDataProvider& in_;
    Server s_;
    std::vector<net::RoomCode> codes_;
    std::vector<net::SeatClaim> tokens_;
    std::map<std::string, std::vector<std::optional<server::LogEntry>>> sent_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Run(in).play();
    return 0;
}
