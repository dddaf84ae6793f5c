// The rooms' wire: every message comes back as it went, every malformed frame is refused
// with its reason, keys travel only as the notation's own tokens, and room codes and seat
// tokens are drawn and checked as players and the server will use them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "keys/key_token.h"
#include "keys/keyscript.h"
#include "net/message.h"
#include "net/room_code.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A source of "random" bytes that the tests can repeat: a counter through a multiplier.
net::RandomFill counter_source(uint64_t start = 1) {
    // The state n lives in the lambda, so successive calls carry on where the last stopped, while
    // two sources made with the same start give the same bytes.
    return [n = start](std::span<uint8_t> out) mutable {
        for (uint8_t& b : out) {
            // Unsigned arithmetic wraps at 64 bits by definition. The top byte is taken because
            // the low bits of such a generator repeat after short periods.
            n = n * 6364136223846793005u + 1442695040888963407u;
            b = static_cast<uint8_t>(n >> 56);
        }
    };
}

// For literals known to be valid codes only: the optional is dereferenced without a check.
net::RoomCode code(const char* text) {
    return *net::RoomCode::parse_exact(text);
}

net::SeatToken token(uint8_t fill) {
    // Consecutive bytes from fill, so different fills give different tokens: token(0xF0) is F0h to
    // FFh, token(1) is 01h to 10h.
    net::SeatToken::Bytes b{};
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(fill + i);
    return net::SeatToken(b);
}

net::Lobby full_lobby() {
    net::Lobby l;
    // Fills seats 0 to 5. A computer may have an empty name; a person may not. Two names hold
    // bytes above 7Fh, and one has ten characters, the longest taken.
    l.seats = {{net::SeatKind::person, true, true, "Kari"},
               {net::SeatKind::person, false, false, "Bj\x9Brn"}, // ø in code page 865
               {net::SeatKind::computer, false, false, ""},
               {net::SeatKind::computer, false, false, "Golem"},
               {net::SeatKind::person, true, false, "Abcdefghij"},
               {net::SeatKind::person, true, false, "\xFE!"}};
    l.upper = 1000000;
    // The lowest 32-bit value, written as a difference because 2147483648 does not fit an int
    // before the minus is applied. It checks that the sign survives the wire.
    l.lower = -2147483647 - 1;
    // Limits other than 0 need this flag: both the encoder and the decoder refuse them without it.
    l.limits_typed = true;
    l.started = true;
    return l;
}

// One of each message, with the limits reached where a message has them.
std::vector<net::Message> every_message() {
    const std::string six_names[] = {"A", "Bb", "Ccc", "Dddd", "Eeeee", "Abcdefghij"};
    // The round trip and the cutting test both run over this list, so a new kind of message needs
    // an entry here. In JoinRoom names and tokens share the six seats: two names with one token
    // fit, as do six tokens alone.
    return {
        net::Hello{net::Wants::create, "brakvik 1.4 terminal"},
        net::Hello{net::Wants::join, ""},
        net::Hello{net::Wants::watch, std::string(net::max_program, '~')},
        net::CreateRoom{{"Kari"}},
        net::CreateRoom{{std::begin(six_names), std::end(six_names)}},
        net::JoinRoom{code("ACDEFH"), {}, {}}, // a spectator
        net::JoinRoom{code("Y34679"), {"Ola", "Per"}, {{5, token(0xF0)}}},
        net::JoinRoom{code("TUWXYM"), {}, {{0, token(1)}, {1, token(2)}, {2, token(3)},
                                           {3, token(4)}, {4, token(5)}, {5, token(6)}}},
        net::HostCommand{net::HostAction::limits, 0, 2000000, -500000},
        net::HostCommand{net::HostAction::add_computer, 0, 0, 0},
        net::HostCommand{net::HostAction::seat_to_computer, 5, 0, 0},
        net::HostCommand{net::HostAction::start, 0, 0, 0},
        net::KeyPress{0, "a"},
        net::KeyPress{5, "<Enter>"},
        net::KeyPress{3, "<x9B>"},
        net::StateHash{0xFFFFFFFFu, 0x0123456789ABCDEFu},
        net::GameOver{412, 0xFEDCBA9876543210u},
        net::Welcome{code("KMNPRT"), 0xDEADBEEFu, 123456, {{0, token(9)}, {4, token(7)}},
                     full_lobby()},
        net::Welcome{code("KMNPRT"), 0, 0, {}, {}},
        net::LobbyState{full_lobby()},
        net::LobbyState{{{{net::SeatKind::person, true, true, "Kari"}}, 0, 0, false, false}},
        net::LogKey{0, 0, "<F2>"},
        net::LogKey{0xFFFFFFFFu, 5, "<lt>"},
        net::LogComputer{77, 2},
        net::Rebuild{12, 3456},
        net::Close{net::CloseCode::bye, ""},
        net::Close{net::CloseCode::other, std::string(net::max_reason, 'x')},
        net::Ping{0},
        net::Pong{0xCAFEF00Du},
    };
}

std::string shown(const Bytes& b) {
    std::string out;
    char buf[4];
    for (uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02X ", x);
        out += buf;
    }
    return out;
}

// A frame of the given type around a body, its length field set to the body's.
Bytes frame(uint8_t type, const Bytes& body, uint8_t version = net::protocol_version) {
    // Sized once: GCC 12 warns wrongly (-Warray-bounds) about an insert that grows a vector
    // made from a list of six bytes.
    Bytes f(6 + body.size());
    // Six header bytes: the mark BK, version, type, and the body's length with the low byte first.
    // A body of 300 bytes, 012Ch, gives 2Ch in f[4] and 01h in f[5].
    f[0] = 'B';
    f[1] = 'K';
    f[2] = version;
    f[3] = type;
    f[4] = static_cast<uint8_t>(body.size());
    f[5] = static_cast<uint8_t>(body.size() >> 8);
    std::copy(body.begin(), body.end(), f.begin() + 6);
    return f;
}

Bytes with_text(Bytes head, const std::string& text) {
    // One length byte precedes the text, so 255 characters is the longest that can be stated
    // truthfully. head holds the fields before it: a seat for a key, a count for names.
    head.push_back(static_cast<uint8_t>(text.size()));
    head.insert(head.end(), text.begin(), text.end());
    return head;
}

// Makes the length field agree with the frame's real size. The frame must hold at least the
// header, else the subtraction wraps and the writes can miss the vector.
void set_length(Bytes& f) {
    const std::size_t n = f.size() - net::header_size;
    f[4] = static_cast<uint8_t>(n);
    f[5] = static_cast<uint8_t>(n >> 8);
}

TEST(NetMessage, EveryMessageComesBackAsItWent) {
    std::set<std::size_t> kinds;
    for (const net::Message& m : every_message()) {
        kinds.insert(m.index());
        const Bytes f = net::encode(m);
        SCOPED_TRACE("message kind " + std::to_string(m.index()) + ": " + shown(f));
        ASSERT_GE(f.size(), net::header_size);
        EXPECT_LE(f.size(), net::max_frame);
        const net::Decoded d = net::decode(f);
        ASSERT_TRUE(d.message) << net::describe(d.refusal);
        EXPECT_TRUE(*d.message == m);
        const bool both_ways = std::holds_alternative<net::Close>(m) ||
                               std::holds_alternative<net::Ping>(m) ||
                               std::holds_alternative<net::Pong>(m);
        EXPECT_TRUE(net::from_client(m) || net::from_server(m));
        EXPECT_EQ(net::from_client(m) && net::from_server(m), both_ways);
    }
    EXPECT_EQ(kinds.size(), std::variant_size_v<net::Message>) << "a message kind untested";
}

// A round trip cannot notice a change made to the encoder and decoder alike; fixed bytes do.
// KeyPress has the body seat 2, text length 4 and four characters, so its length field is 6, 0.
TEST(NetMessage, LayoutIsLittleEndianWithTheHeaderFirst) {
    // Pinned bytes: a client built elsewhere (the page) must produce these.
    EXPECT_EQ(net::encode(net::KeyPress{2, "<F2>"}),
              (Bytes{'B', 'K', 1, 5, 6, 0, 2, 4, '<', 'F', '2', '>'}));
    // Length 7: four bytes of sequence from the lowest up, seat, text length and one character.
    EXPECT_EQ(net::encode(net::LogKey{0x01020304u, 1, "a"}),
              (Bytes{'B', 'K', 1, 18, 7, 0, 4, 3, 2, 1, 1, 1, 'a'}));
    EXPECT_EQ(net::encode(net::StateHash{1, 0x0102030405060708u}),
              (Bytes{'B', 'K', 1, 6, 12, 0, 1, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(NetMessage, EveryCutOrLengthenedFrameIsRefused) {
    for (const net::Message& m : every_message()) {
        const Bytes f = net::encode(m);
        // Take KeyPress{0, "a"}, nine bytes with a body of 3: cut at 8 it still says 3 and is
        // refused as wrong_length; with the length set to 2, its text of one character lies past
        // the end, so it is truncated.
        for (std::size_t cut = 0; cut < f.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + shown(f));
            Bytes part(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(cut));
            const net::Decoded as_is = net::decode(part);
            ASSERT_FALSE(as_is.message);
            EXPECT_EQ(as_is.refusal, cut < net::header_size ? net::Refusal::too_short
                                                              : net::Refusal::wrong_length);
            // With the length made to agree, the last field runs past the end.
            if (cut < net::header_size) continue;
            set_length(part);
            const net::Decoded short_body = net::decode(part);
            ASSERT_FALSE(short_body.message);
            EXPECT_EQ(short_body.refusal, net::Refusal::truncated);
        }
        Bytes longer = f;
        // The same two stages from the other side: one byte too many first contradicts the length
        // field, then, once that agrees, is left over after the last field.
        longer.push_back(0);
        EXPECT_EQ(net::decode(longer).refusal, net::Refusal::wrong_length);
        set_length(longer);
        EXPECT_EQ(net::decode(longer).refusal, net::Refusal::trailing_bytes) << shown(longer);
    }
}

TEST(NetMessage, MalformedFramesAreRefusedWithTheirReason) {
    using net::Refusal;
    const Bytes key_a = {0, 1, 'a'};
    // One byte over max_frame. The next line sets its length field to FFFFh, and the reason asked
    // for is still too_big.
    Bytes oversized = frame(33, Bytes(net::max_frame - net::header_size + 1, 0));
    oversized[4] = oversized[5] = 0xFF;
    Bytes past_end = frame(33, {1, 2, 3, 4});
    past_end[4] = 5;
    // One person named Kari with 4 in the flag byte, which is not a flag a seat can have; the nine
    // zeros are both limits and the lobby's flags.
    const Bytes flags_lobby = {1, 0, 4, 4, 'K', 'a', 'r', 'i', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // No seats, an upper limit of 1 and flags 0: a limit with limits_typed unset.
    const Bytes untyped_limits = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    // Where a frame has two defects the order of the checks shows. Four names and three tokens
    // make seven claims and the frame stops after the count 3: bad_count must come before the
    // missing tokens would give truncated.
    struct Case {
        const char* what;
        Bytes frame;
        Refusal refusal;
    } cases[] = {
        {"empty", {}, Refusal::too_short},
        {"header cut", {'B', 'K', 1, 33, 0}, Refusal::too_short},
        {"oversized", oversized, Refusal::too_big},
        {"other magic", {'B', 'X', 1, 33, 4, 0, 1, 2, 3, 4}, Refusal::not_brakvik},
        {"version 2", frame(33, {1, 2, 3, 4}, 2), Refusal::wrong_version},
        {"version 0", frame(33, {1, 2, 3, 4}, 0), Refusal::wrong_version},
        {"type 0", frame(0, {}), Refusal::unknown_type},
        {"type 8", frame(8, key_a), Refusal::unknown_type},
        {"type 255", frame(255, {}), Refusal::unknown_type},
        {"length past the end", past_end, Refusal::wrong_length},
        {"text length past the end", frame(1, {1, 9, 'a', 'b'}), Refusal::truncated},
        {"name of 11", frame(2, with_text({1}, "Abcdefghijk")), Refusal::bad_name},
        {"name of 255", frame(2, with_text({1}, std::string(255, 'a'))), Refusal::bad_name},
        {"empty name", frame(2, with_text({1}, "")), Refusal::bad_name},
        {"blank in a name", frame(2, with_text({1}, "Ola Nor")), Refusal::bad_name},
        {"FFh in a name", frame(2, with_text({1}, "Ola\xFF")), Refusal::bad_name},
        {"no seats to create", frame(2, {0}), Refusal::bad_count},
        {"seven seats", frame(2, {7, 1, 'a', 1, 'b', 1, 'c', 1, 'd', 1, 'e', 1, 'f', 1, 'g'}),
         Refusal::bad_count},
        {"four names and three tokens",
         frame(3, {'A', 'C', 'D', 'E', 'F', 'H', 4, 1, 'a', 1, 'b', 1, 'c', 1, 'd', 3}),
         Refusal::bad_count},
        {"seat 6", frame(5, {6, 1, 'a'}), Refusal::bad_seat},
        {"seat 255 relayed", frame(18, {0, 0, 0, 0, 255, 1, 'a'}), Refusal::bad_seat},
        {"room code with O", frame(3, {'A', 'C', 'D', 'E', 'F', 'O', 0, 0}),
         Refusal::bad_room_code},
        {"room code with 0", frame(3, {'A', 'C', 'D', 'E', 'F', '0', 0, 0}),
         Refusal::bad_room_code},
        {"room code in lower case", frame(3, {'a', 'c', 'd', 'e', 'f', 'h', 0, 0}),
         Refusal::bad_room_code},
        {"program with a tab", frame(1, with_text({1}, "brakvik\t1")), Refusal::bad_text},
        {"program of 33", frame(1, with_text({1}, std::string(33, 'a'))), Refusal::bad_text},
        {"reason with UTF-8", frame(32, with_text({0}, "bl\xC3\xA5")), Refusal::bad_text},
        {"wants 0", frame(1, {0, 0}), Refusal::bad_value},
        {"wants 4", frame(1, {4, 0}), Refusal::bad_value},
        {"close code 9", frame(32, {9, 0}), Refusal::bad_value},
        {"host action 5", frame(4, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0}), Refusal::bad_value},
        {"start with a seat", frame(4, {4, 3, 0, 0, 0, 0, 0, 0, 0, 0}), Refusal::bad_value},
        {"seat kind 2", frame(17, {1, 2, 0, 1, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         Refusal::bad_value},
        {"unknown seat flag", frame(17, flags_lobby), Refusal::bad_value},
        {"limits before typed", frame(17, untyped_limits), Refusal::bad_value},
        {"a person without a name", frame(17, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         Refusal::bad_name},
    };
    for (const Case& c : cases) {
        const net::Decoded d = net::decode(c.frame);
        EXPECT_FALSE(d.message) << c.what;
        EXPECT_EQ(d.refusal, c.refusal) << c.what << ": " << net::describe(d.refusal);
    }
}

TEST(NetMessage, KeysOutsideTheNotationAreRefused) {
    // A key has one spelling on the wire: 41h must be a plain A, 20h <Space>, 0Dh <Enter> and 3Ch
    // <lt>, so their <xHH> forms are refused, as are lower-case digits, names in the wrong case
    // and two keys in one text.
    for (const char* k : {"", " ", "#", "<", "ab", "<ahead>", "<x41>", "<x20>", "<x0D>",
                          "<x3C>", "<x00>", "<x9b>", "<xG1>", "<F13>", "<enter>", "<Space",
                          "\xC3\xB8", "<x9B><x9B>", "<Enter> ", "<Computer1>"}) {
        EXPECT_FALSE(keys::is_key_token(k)) << k;
        const net::Decoded d = net::decode(frame(5, with_text({0}, k)));
        EXPECT_FALSE(d.message) << k;
    }
}

TEST(NetMessage, KeyTokensAreExactlyTheOnesARecordingWrites) {
    // Every key a front end delivers travels as its recording token...
    for (int scan = 0; scan < 256; ++scan)
        for (int ascii : {0, 1, 8, 13, 27, 32, 35, 60, 65, 126, 127, 155, 255}) {
            const pc::Key k{static_cast<uint8_t>(ascii), static_cast<uint8_t>(scan)};
            const std::string t = keys::key_token(k);
            if (!t.empty()) {
                EXPECT_TRUE(keys::is_key_token(t)) << t;
            }
        }
    // ...and every token the wire takes reads back as one key written the same way.
    std::set<std::string> candidates = {"<Space>", "<Enter>", "<Esc>", "<BS>",   "<Tab>",
                                           "<F1>",    "<F12>",   "<Up>",  "<PgDn>", "<Ins>",
                                           "<Del>",   "<lt>",    "<Right>"};
    for (int c = 0; c < 256; ++c) {
        candidates.emplace(1, static_cast<char>(c));
        char buf[8];
        std::snprintf(buf, sizeof buf, "<x%02X>", c);
        candidates.emplace(buf);
        // Without a letter among the digits this is the same text as above and the set keeps one;
        // <x9b> and its like are new and must be refused.
        std::snprintf(buf, sizeof buf, "<x%02x>", c);
        candidates.emplace(buf);
    }
    int taken = 0;
    for (const std::string& t : candidates) {
        // Refusals are not checked one by one; the total at the end catches a token wrongly
        // refused or wrongly taken.
        if (!keys::is_key_token(t)) continue;
        ++taken;
        keys::KeyScript s;
        keys::KeyScriptError err;
        ASSERT_TRUE(keys::parse_key_script(t, s, err)) << t;
        ASSERT_EQ(s.keys.size(), 1u) << t;
        EXPECT_EQ(keys::key_token(s.keys[0]), t);
        // The wire's own reader gives the key the parser gives.
        const std::optional<pc::Key> k = keys::key_of_token(t);
        ASSERT_TRUE(k.has_value()) << t;
        EXPECT_EQ(k->ascii, s.keys[0].ascii) << t;
        EXPECT_EQ(k->scan, s.keys[0].scan) << t;
    }
    // 92 printable characters (not ' ', '<', '#'), 157 <xHH> codes (255 less those 92 and
    // the 6 with names), and the 13 names among the candidates.
    EXPECT_EQ(taken, 92 + 157 + 13);
}

TEST(NetMessage, MessagesOutsideTheLimitsEncodeToNothing) {
    // Each breaks a rule the decoder also keeps. The name of 300 is the sharp one: 300 cast to a
    // byte is 44, so 44 would be announced and 256 characters left over.
    const net::Message cases[] = {
        net::CreateRoom{{"Abcdefghijk"}},
        net::CreateRoom{{std::string(300, 'a')}}, // would wrap a length byte
        net::CreateRoom{{"a", "b", "c", "d", "e", "f", "g"}},
        net::CreateRoom{{}},
        net::JoinRoom{}, // no room code
        net::KeyPress{0, "<ahead>"},
        net::KeyPress{6, "a"},
        net::Hello{net::Wants::join, std::string(256, 'a')},
        net::Close{static_cast<net::CloseCode>(200), ""},
        net::LobbyState{{{}, 5, 5, false, false}},
    };
    for (const net::Message& m : cases)
        EXPECT_TRUE(net::encode(m).empty()) << "message kind " << m.index();
}

TEST(RoomCode, AlphabetHasNoLookAlikes) {
    const std::string_view a = net::room_code_alphabet;
    // The 36 digits and capitals less the 14 refused below leave these 22; the set's size shows
    // that none is there twice.
    EXPECT_EQ(a.size(), 22u);
    EXPECT_EQ(std::set<char>(a.begin(), a.end()).size(), a.size());
    // Of each look-alike group at most one is kept (6 of 6/G, U of U/V); no lower case.
    for (char c : std::string_view("0OQ1IL2Z5S8BGVabcdefghijklmnopqrstuvwxyz"))
        EXPECT_EQ(a.find(c), std::string_view::npos) << c;
}

TEST(RoomCode, DrawnFromTheGivenSourceAndTheWholeAlphabet) {
    // Both start from 1 and are drawn from in step, one code each per round; a code made with
    // bytes from elsewhere would make them differ.
    const net::RandomFill source = counter_source();
    const net::RandomFill again = counter_source();
    std::set<char> seen;
    std::set<std::string> codes;
    for (int i = 0; i < 1000; ++i) {
        const net::RoomCode c = net::RoomCode::generate(source);
        EXPECT_EQ(c, net::RoomCode::generate(again)); // the same source, the same codes
        ASSERT_TRUE(net::RoomCode::parse_exact(c.text())) << c.text();
        seen.insert(c.text().begin(), c.text().end());
        codes.emplace(c.text());
    }
    EXPECT_EQ(seen.size(), net::room_code_alphabet.size());
    // 22 to the power 6 is 113,379,904 codes; among 1000 draws even one repeat is unlikely, and
    // the bound leaves ample room.
    EXPECT_GT(codes.size(), 990u);
}

TEST(RoomCode, TypedCodesAreNormalisedOrRefused) {
    struct Case {
        const char* typed;
        const char* code; // nullptr: refused
    } cases[] = {
        {"ACDEFH", "ACDEFH"}, {"acdefh", "ACDEFH"}, {"y3k4m9", "Y3K4M9"},
        {"ACDEF0", nullptr},  {"ACDEFO", nullptr},  {"acdefo", nullptr},  {"ACDEF1", nullptr},
        {"ACDEFl", nullptr},  {"ACDEFI", nullptr},  {"ACDEF5", nullptr},  {"ACDEFs", nullptr},
        {"ACDEF2", nullptr},  {"ACDEF8", nullptr},  {"ACDEFB", nullptr},  {"ACDEF", nullptr},
        {"ACDEFHJ", nullptr}, {" ACDEF", nullptr},  {"ACD\xC3\xB8", nullptr}, {"", nullptr},
    };
    // parse raises lower case to capitals but does not swap look-alikes, so O is refused and not
    // read as something else, and it neither trims blanks nor accepts five or seven characters.
    for (const Case& c : cases) {
        const auto got = net::RoomCode::parse(c.typed);
        if (!c.code) {
            EXPECT_FALSE(got) << c.typed;
        } else {
            ASSERT_TRUE(got) << c.typed;
            EXPECT_EQ(got->text(), c.code);
        }
    }
    // On the wire, only the normalised code.
    EXPECT_FALSE(net::RoomCode::parse_exact("acdefh"));
}

TEST(SeatToken, HexRoundTripsAndForgeriesDiffer) {
    const net::RandomFill source = counter_source(42);
    const net::SeatToken t = net::SeatToken::generate(source);
    const std::string hex = t.hex();
    // Sixteen bytes at two digits each.
    ASSERT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(net::SeatToken::parse(hex), t);
    std::string upper = hex;
    // toupper is undefined for negative values other than EOF, hence the cast by way of unsigned
    // char. Tokens are read in either case but written in lower.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(net::SeatToken::parse(upper), t);
    EXPECT_NE(net::SeatToken::generate(source), t); // the source moves on

    // First, middle and last byte, each with just its lowest bit turned over: a comparison that
    // leaves out either end would call one of these equal.
    for (std::size_t at : {0u, 7u, 15u}) {
        net::SeatToken::Bytes b = t.bytes();
        b[at] ^= 1;
        EXPECT_FALSE(net::SeatToken(b) == t) << "differs at byte " << at;
    }
    // A non-hex first digit, made in place: GCC 12 warns wrongly (-Wrestrict) about
    // "g" + string in an optimised build.
    std::string not_hex = hex;
    not_hex[0] = 'g';
    for (const std::string& bad : {hex.substr(1), hex + "0", not_hex, hex.substr(0, 31) + " ",
                                   std::string()})
        EXPECT_FALSE(net::SeatToken::parse(bad)) << bad;
    // b is the start of a, so a comparison over the shorter length alone would find them equal.
    const uint8_t a[] = {1, 2, 3};
    const uint8_t b[] = {1, 2};
    EXPECT_FALSE(net::equal_in_constant_time(a, b));
    EXPECT_TRUE(net::equal_in_constant_time(a, a));
}

} // namespace
