// The rooms' messages: the frame's own fields over the byte codec, written, and read with
// every field checked against the bytes there are and the limits, and the two between them.
// The reader is the one place the limits are written.
#include "net/message.h"

#include "files/bytes.h"
#include "keys/key_token.h"

namespace net {

namespace {

enum Type : uint8_t {
    t_hello = 1, t_create = 2, t_join = 3, t_host = 4, t_key = 5, t_hash = 6, t_game_over = 7,
    t_welcome = 16, t_lobby = 17, t_log_key = 18, t_log_computer = 19, t_rebuild = 20,
    t_close = 32, t_ping = 33, t_pong = 34,
};

// The codec's fields and the frame's own: texts, room codes, tokens, claims, a lobby.
class Writer : public files::ByteWriter {
  public:
    explicit Writer(std::vector<uint8_t>& out) : files::ByteWriter(out) {}

    // Lengths past a byte are cut here and the frame refused by the check in encode.
    void str(const std::string& s) {
        u8(static_cast<uint8_t>(s.size()));
        bytes(s.data(), s.size());
    }
    void code(const RoomCode& c) { bytes(c.text().data(), c.text().size()); }
    void token(const SeatToken& t) { bytes(t.bytes()); }
    void claims(const std::vector<SeatClaim>& cs) {
        u8(static_cast<uint8_t>(cs.size()));
        for (const SeatClaim& c : cs) {
            u8(c.seat);
            token(c.token);
        }
    }
    void lobby(const Lobby& l) {
        u8(static_cast<uint8_t>(l.seats.size()));
        for (const LobbySeat& s : l.seats) {
            u8(static_cast<uint8_t>(s.kind));
            u8(static_cast<uint8_t>((s.held ? 1 : 0) | (s.host ? 2 : 0)));
            str(s.name);
        }
        i32(l.upper);
        i32(l.lower);
        u8(static_cast<uint8_t>((l.limits_typed ? 1 : 0) | (l.started ? 2 : 0)));
    }
};

// Reads the body's fields through the codec's reader, whose first fault sticks: every read
// after it yields zeros, so that a message is built without a check after each field and
// refused once at the end, for the first reason found.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> body) : in_(body) {}

    bool ok() const { return !fault_; }
    Refusal fault() const { return *fault_; }
    void fail(Refusal r) {
        if (!fault_) fault_ = r;
        in_.fail();
    }
    void end() {
        if (in_.remaining() != 0) fail(Refusal::trailing_bytes);
    }

    uint8_t u8() { return noted(in_.u8()); }
    uint32_t u32() { return noted(in_.u32()); }
    uint64_t u64() { return noted(in_.u64()); }
    int32_t i32() { return noted(in_.i32()); }

    uint8_t seat() {
        const uint8_t s = u8();
        if (s >= max_seats) fail(Refusal::bad_seat);
        return s;
    }
    uint8_t flags(uint8_t allowed) {
        const uint8_t f = u8();
        if ((f & ~allowed) != 0) fail(Refusal::bad_value);
        return f;
    }
    uint8_t count(std::size_t least, std::size_t most) {
        const uint8_t n = u8();
        if (n < least || n > most) fail(Refusal::bad_count);
        return ok() ? n : 0;
    }
    std::string name(bool may_be_empty) {
        std::string s = bytes(max_name, Refusal::bad_name);
        if (!(s.empty() && may_be_empty) && !is_seat_name(s)) fail(Refusal::bad_name);
        return s;
    }
    std::string text(std::size_t most) {
        std::string s = bytes(most, Refusal::bad_text);
        for (char c : s)
            if (c < 0x20 || c > 0x7E) fail(Refusal::bad_text);
        return s;
    }
    std::string key() {
        std::string s = bytes(keys::max_key_token, Refusal::bad_key);
        if (ok() && !keys::is_key_token(s)) fail(Refusal::bad_key);
        return s;
    }
    RoomCode code() {
        const std::span<const uint8_t> b = take(RoomCode::length);
        if (!ok()) return {};
        const std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
        const auto c = RoomCode::parse_exact(text);
        if (!c) fail(Refusal::bad_room_code);
        return c.value_or(RoomCode{});
    }
    SeatToken token() {
        const std::span<const uint8_t> b = take(SeatToken::size);
        SeatToken::Bytes t{};
        if (ok())
            for (std::size_t i = 0; i < t.size(); ++i)
                t[i] = b[i];
        return SeatToken(t);
    }
    std::vector<SeatClaim> claims(std::size_t most) {
        std::vector<SeatClaim> cs(count(0, most));
        for (SeatClaim& c : cs) {
            c.seat = seat();
            c.token = token();
        }
        return cs;
    }
    std::vector<std::string> names(std::size_t least, std::size_t most) {
        std::vector<std::string> ns(count(least, most));
        for (std::string& n : ns)
            n = name(false);
        return ns;
    }
    Lobby lobby() {
        Lobby l;
        l.seats.resize(count(0, max_seats));
        for (LobbySeat& s : l.seats) {
            const uint8_t kind = u8();
            if (kind > 1) fail(Refusal::bad_value);
            s.kind = static_cast<SeatKind>(kind);
            const uint8_t f = flags(3);
            s.held = f & 1;
            s.host = f & 2;
            s.name = name(s.kind == SeatKind::computer);
        }
        l.upper = i32();
        l.lower = i32();
        const uint8_t f = flags(3);
        l.limits_typed = f & 1;
        l.started = f & 2;
        if (!l.limits_typed && (l.upper != 0 || l.lower != 0)) fail(Refusal::bad_value);
        return l;
    }

  private:
    // A read past the body is the fault, unless one came before it.
    template <typename T> T noted(T v) {
        if (!in_.ok() && !fault_) fault_ = Refusal::truncated;
        return v;
    }
    std::span<const uint8_t> take(std::size_t n) { return noted(in_.take(n)); }
    // A length byte and that many bytes, the length no more than `most`.
    std::string bytes(std::size_t most, Refusal too_long) {
        const uint8_t n = u8();
        if (ok() && n > most) fail(too_long);
        const std::span<const uint8_t> b = take(ok() ? n : 0);
        return std::string(b.begin(), b.end());
    }

    files::ByteReader in_;
    std::optional<Refusal> fault_;
};

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>; // clang does not yet deduce an aggregate's arguments

uint8_t type_of(const Message& m) {
    return std::visit(
        Overload{
            [](const Hello&) { return t_hello; }, [](const CreateRoom&) { return t_create; },
            [](const JoinRoom&) { return t_join; }, [](const HostCommand&) { return t_host; },
            [](const KeyPress&) { return t_key; }, [](const StateHash&) { return t_hash; },
            [](const GameOver&) { return t_game_over; },
            [](const Welcome&) { return t_welcome; }, [](const LobbyState&) { return t_lobby; },
            [](const LogKey&) { return t_log_key; },
            [](const LogComputer&) { return t_log_computer; },
            [](const Rebuild&) { return t_rebuild; }, [](const Close&) { return t_close; },
            [](const Ping&) { return t_ping; }, [](const Pong&) { return t_pong; },
        },
        m);
}

void write_body(Writer& w, const Message& m) {
    std::visit(Overload{
                   [&](const Hello& h) {
                       w.u8(static_cast<uint8_t>(h.wants));
                       w.str(h.program);
                   },
                   [&](const CreateRoom& c) {
                       w.u8(static_cast<uint8_t>(c.names.size()));
                       for (const std::string& n : c.names)
                           w.str(n);
                   },
                   [&](const JoinRoom& j) {
                       w.code(j.code);
                       w.u8(static_cast<uint8_t>(j.names.size()));
                       for (const std::string& n : j.names)
                           w.str(n);
                       w.claims(j.rejoin);
                   },
                   [&](const HostCommand& h) {
                       w.u8(static_cast<uint8_t>(h.what));
                       w.u8(h.seat);
                       w.i32(h.upper);
                       w.i32(h.lower);
                   },
                   [&](const KeyPress& k) {
                       w.u8(k.seat);
                       w.str(k.key);
                   },
                   [&](const StateHash& s) {
                       w.u32(s.throw_number);
                       w.u64(s.hash);
                   },
                   [&](const GameOver& s) {
                       w.u32(s.throw_number);
                       w.u64(s.hash);
                   },
                   [&](const Welcome& s) {
                       w.code(s.code);
                       w.u32(s.seed);
                       w.u32(s.log_entries);
                       w.claims(s.yours);
                       w.lobby(s.lobby);
                   },
                   [&](const LobbyState& s) { w.lobby(s.lobby); },
                   [&](const LogKey& k) {
                       w.u32(k.sequence);
                       w.u8(k.seat);
                       w.str(k.key);
                   },
                   [&](const LogComputer& c) {
                       w.u32(c.sequence);
                       w.u8(c.seat);
                   },
                   [&](const Rebuild& r) {
                       w.u32(r.throw_number);
                       w.u32(r.log_entries);
                   },
                   [&](const Close& c) {
                       w.u8(static_cast<uint8_t>(c.code));
                       w.str(c.reason);
                   },
                   [&](const Ping& p) { w.u32(p.nonce); },
                   [&](const Pong& p) { w.u32(p.nonce); },
               },
               m);
}

HostCommand read_host_command(Reader& r) {
    HostCommand h;
    const uint8_t what = r.u8();
    if (what < 1 || what > 4) r.fail(Refusal::bad_value);
    h.what = static_cast<HostAction>(what);
    h.seat = r.seat();
    h.upper = r.i32();
    h.lower = r.i32();
    // Fields an action does not use are 0, so that one command has one frame.
    const bool uses_seat = h.what == HostAction::seat_to_computer;
    const bool uses_limits = h.what == HostAction::limits;
    if ((!uses_seat && h.seat != 0) || (!uses_limits && (h.upper != 0 || h.lower != 0)))
        r.fail(Refusal::bad_value);
    return h;
}

std::optional<Message> read_body(uint8_t type, Reader& r) {
    switch (type) {
    case t_hello: {
        Hello h;
        const uint8_t wants = r.u8();
        if (wants < 1 || wants > 3) r.fail(Refusal::bad_value);
        h.wants = static_cast<Wants>(wants);
        h.program = r.text(max_program);
        return h;
    }
    case t_create:
        return CreateRoom{r.names(1, max_seats)};
    case t_join: {
        JoinRoom j;
        j.code = r.code();
        j.names = r.names(0, max_seats);
        j.rejoin = r.claims(max_seats - j.names.size());
        return j;
    }
    case t_host:
        return read_host_command(r);
    case t_key: {
        KeyPress k;
        k.seat = r.seat();
        k.key = r.key();
        return k;
    }
    case t_hash: {
        StateHash s;
        s.throw_number = r.u32();
        s.hash = r.u64();
        return s;
    }
    case t_game_over: {
        GameOver s;
        s.throw_number = r.u32();
        s.hash = r.u64();
        return s;
    }
    case t_welcome: {
        Welcome w;
        w.code = r.code();
        w.seed = r.u32();
        w.log_entries = r.u32();
        w.yours = r.claims(max_seats);
        w.lobby = r.lobby();
        return w;
    }
    case t_lobby:
        return LobbyState{r.lobby()};
    case t_log_key: {
        LogKey k;
        k.sequence = r.u32();
        k.seat = r.seat();
        k.key = r.key();
        return k;
    }
    case t_log_computer: {
        LogComputer c;
        c.sequence = r.u32();
        c.seat = r.seat();
        return c;
    }
    case t_rebuild: {
        Rebuild b;
        b.throw_number = r.u32();
        b.log_entries = r.u32();
        return b;
    }
    case t_close: {
        Close c;
        const uint8_t code = r.u8();
        if (code > static_cast<uint8_t>(CloseCode::other)) r.fail(Refusal::bad_value);
        c.code = static_cast<CloseCode>(code);
        c.reason = r.text(max_reason);
        return c;
    }
    case t_ping:
        return Ping{r.u32()};
    case t_pong:
        return Pong{r.u32()};
    default:
        return std::nullopt;
    }
}

Decoded refused(Refusal r) {
    Decoded d;
    d.refusal = r;
    return d;
}

} // namespace

bool is_seat_name(std::string_view cp865) {
    if (cp865.empty() || cp865.size() > max_name) return false;
    for (char c : cp865)
        if (static_cast<uint8_t>(c) < 0x21 || static_cast<uint8_t>(c) > 0xFE) return false;
    return true;
}

bool limits_in_range(int32_t upper, int32_t lower) {
    return upper >= min_upper && upper <= max_upper && lower >= min_lower && lower <= max_lower;
}

bool from_client(const Message& m) {
    const uint8_t t = type_of(m);
    return t < t_welcome || t >= t_close;
}

bool from_server(const Message& m) {
    return type_of(m) >= t_welcome;
}

const char* describe(Refusal r) {
    switch (r) {
    case Refusal::too_short: return "frame shorter than its header";
    case Refusal::too_big: return "frame over 4096 bytes";
    case Refusal::not_brakvik: return "not a Brakvik frame";
    case Refusal::wrong_version: return "protocol version not spoken here";
    case Refusal::unknown_type: return "unknown message type";
    case Refusal::wrong_length: return "body length does not match the frame";
    case Refusal::truncated: return "a field runs past the end";
    case Refusal::trailing_bytes: return "bytes after the message";
    case Refusal::bad_name: return "bad name";
    case Refusal::bad_count: return "bad number of seats";
    case Refusal::bad_seat: return "bad seat number";
    case Refusal::bad_key: return "not a key token";
    case Refusal::bad_room_code: return "bad room code";
    case Refusal::bad_text: return "bad text";
    case Refusal::bad_value: return "value out of range";
    }
    return "refused";
}

std::vector<uint8_t> encode(const Message& m) {
    std::vector<uint8_t> out;
    Writer w(out);
    w.u8('B');
    w.u8('K');
    w.u8(protocol_version);
    w.u8(type_of(m));
    w.u16(0); // the body's length, filled in below
    write_body(w, m);
    if (out.size() > max_frame) return {};
    const std::size_t body = out.size() - header_size;
    out[4] = static_cast<uint8_t>(body);
    out[5] = static_cast<uint8_t>(body >> 8);
    // The decoder holds the limits: a message outside them comes back other than it went.
    const Decoded back = decode(out);
    if (!back.message || !(*back.message == m)) return {};
    return out;
}

Decoded decode(std::span<const uint8_t> frame) {
    if (frame.size() > max_frame) return refused(Refusal::too_big);
    if (frame.size() < header_size) return refused(Refusal::too_short);
    if (frame[0] != 'B' || frame[1] != 'K') return refused(Refusal::not_brakvik);
    if (frame[2] != protocol_version) return refused(Refusal::wrong_version);
    files::ByteReader head(frame.subspan(4, 2));
    const std::size_t length = head.u16();
    if (length != frame.size() - header_size) return refused(Refusal::wrong_length);
    Reader r(frame.subspan(header_size));
    std::optional<Message> m = read_body(frame[3], r);
    if (!m) return refused(Refusal::unknown_type);
    r.end();
    if (!r.ok()) return refused(r.fault());
    Decoded d;
    d.message = std::move(m);
    return d;
}

} // namespace net
