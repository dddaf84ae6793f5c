// What the room client takes from its server: a Welcome that is not the room asked for, or
// that contradicts what the client keeps of it, is refused for good; a server whose
// connections keep breaking the rules is given up, unless its log moves on between.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/local_pair.h"
#include "rooms/session.h"

namespace {

using namespace std::chrono_literals;
using Role = rooms::RoomSession::Role;

const net::RoomCode asked = net::RoomCode::parse("ACDEFH").value();
const net::RoomCode other = net::RoomCode::parse("ACDEFJ").value();
const net::SeatToken token_a = net::SeatToken::parse("000102030405060708090a0b0c0d0e0f").value();
const net::SeatToken token_b = net::SeatToken::parse("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff").value();

// The server's end of each connection a session makes: `answer` says what goes back to the
// CreateRoom or JoinRoom of the n-th connection (from 1).
struct ScriptedServer {
    std::function<void(net::LocalEnd&, int n)> answer;
    std::unique_ptr<net::LocalEnd> end;
    int connections = 0;

    rooms::Connect connector() {
        return [this](const std::string&, net::Wake) {
            net::LocalPair pair = net::make_local_pair();
            end = std::move(pair.server);
            ++connections;
            return std::unique_ptr<net::Transport>(std::move(pair.client));
        };
    }
    void serve() {
        while (end && !end->closed())
            if (const std::optional<net::Message> m = end->receive()) {
                if (std::holds_alternative<net::CreateRoom>(*m) ||
                    std::holds_alternative<net::JoinRoom>(*m))
                    answer(*end, connections);
            } else {
                break;
            }
    }
};

// Serves and pumps until `done`; false when a minute went by first.
bool run_until(ScriptedServer& server, rooms::RoomSession& s, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
        server.serve();
        s.pump();
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

net::Lobby lobby_of(std::vector<std::string> names) {
    net::Lobby l;
    for (const std::string& n : names)
        l.seats.push_back({net::SeatKind::person, true, false, n});
    return l;
}

struct WelcomeCase {
    const char* what;
    Role role;
    std::vector<std::string> names;
    std::vector<net::SeatClaim> claims;
    std::optional<uint32_t> kept_seed;
    net::Welcome welcome;
    bool taken;
};

// Every case asks for room `asked` (a host's create for a new one) and is answered once.
TEST(RoomSessionWelcome, AWelcomeThatIsNotTheRoomAskedForOrKeptIsRefusedForGood) {
    const net::Lobby ann_bo = lobby_of({"Ann", "Bo"});
    const std::vector<WelcomeCase> cases = {
        {"a join's Welcome of its code", Role::player, {"Bo"}, {}, {},
         {asked, 1, 0, {{0, token_a}}, lobby_of({"Bo"})}, true},
        {"a join's Welcome of another code", Role::player, {"Bo"}, {}, {},
         {other, 1, 0, {{0, token_a}}, lobby_of({"Bo"})}, false},
        {"a join's Welcome with two seats for one name", Role::player, {"Bo"}, {}, {},
         {asked, 1, 0, {{0, token_a}, {1, token_b}}, ann_bo}, false},
        {"a join's Welcome with the seat of another name", Role::player, {"Bo"}, {}, {},
         {asked, 1, 0, {{0, token_a}}, ann_bo}, false},
        {"a join's Welcome with a seat past the lobby's", Role::player, {"Bo"}, {}, {},
         {asked, 1, 0, {{2, token_a}}, ann_bo}, false},
        {"a rejoin's Welcome with the seats claimed", Role::player, {}, {{1, token_b}, {0, token_a}},
         {}, {asked, 1, 0, {{0, token_a}, {1, token_b}}, ann_bo}, true},
        {"a rejoin's Welcome with a seat of another token", Role::player, {}, {{1, token_b}}, {},
         {asked, 1, 0, {{1, token_a}}, ann_bo}, false},
        {"a rejoin's Welcome with a seat more", Role::player, {}, {{1, token_b}}, {},
         {asked, 1, 0, {{0, token_a}, {1, token_b}}, ann_bo}, false},
        {"a rejoin's Welcome with no seats", Role::player, {}, {{1, token_b}}, {},
         {asked, 1, 0, {}, ann_bo}, false},
        {"a rejoin's Welcome of the kept seed", Role::player, {}, {{1, token_b}}, 7,
         {asked, 7, 0, {{1, token_b}}, ann_bo}, true},
        {"a rejoin's Welcome of another seed than kept", Role::player, {}, {{1, token_b}}, 7,
         {asked, 8, 0, {{1, token_b}}, ann_bo}, false},
        {"a create's Welcome of a new code with the seats asked", Role::host, {"Ann", "Bo"}, {}, {},
         {other, 1, 0, {{0, token_a}, {1, token_b}}, ann_bo}, true},
        {"a create's Welcome with one seat of two", Role::host, {"Ann", "Bo"}, {}, {},
         {other, 1, 0, {{0, token_a}}, ann_bo}, false},
        {"a watch's Welcome", Role::watcher, {}, {}, {}, {asked, 1, 0, {}, ann_bo}, true},
        {"a watch's Welcome that gives seats", Role::watcher, {}, {}, {},
         {asked, 1, 0, {{0, token_a}}, ann_bo}, false},
    };
    for (const WelcomeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server;
        server.answer = [&c](net::LocalEnd& end, int) { end.send(c.welcome); };
        const std::optional<net::RoomCode> code =
            c.role == Role::host ? std::nullopt : std::optional<net::RoomCode>(asked);
        rooms::RoomSession s(server.connector(), [] {}, c.role, c.names, code, c.claims, "test",
                             "test-server", c.kept_seed);
        ASSERT_TRUE(run_until(server, s, [&s] { return s.welcomed() || !s.refused().empty(); }));
        EXPECT_EQ(s.welcomed(), c.taken) << s.refused();
        EXPECT_EQ(s.refused().empty(), c.taken);
        if (c.taken) {
            EXPECT_EQ(s.code(), c.welcome.code);
        } else {
            // Nothing of it is taken: the room is still the one asked for, with the seats claimed.
            if (code) {
                EXPECT_EQ(s.code(), asked);
            }
            EXPECT_EQ(s.seats(), c.claims);
        }
    }
}

// Four connections with a gap in the log, then one that brings the log whole with an entry
// new to this copy, then gaps again: the count starts again after the good one, and the
// server is given up at the fifth faulty connection in a row, with nothing more tried.
TEST(RoomSessionFaults, AServerThatKeepsBreakingTheRulesIsGivenUpUnlessItsLogMovesOn) {
    ScriptedServer server;
    uint32_t log = 0; // the entries the good connections have numbered
    server.answer = [&log](net::LocalEnd& end, int n) {
        const bool good = n == 5;
        end.send(net::Welcome{asked, 1, log + (good ? 1 : 5), {{0, token_a}}, lobby_of({"Bo"})});
        if (good) {
            end.send(net::LogKey{log++, 0, "<F1>"});
            end.hang_up(); // an honest drop
        } else {
            end.send(net::LogKey{log + 1, 0, "<F1>"});
        }
    };
    rooms::RoomSession s(server.connector(), [] {}, Role::player, {}, asked, {{0, token_a}},
                         "test", "test-server");
    ASSERT_TRUE(run_until(server, s, [&s] { return !s.refused().empty(); }))
        << server.connections << " connections, " << s.lost();
    EXPECT_EQ(server.connections, 10);
    EXPECT_EQ(s.refused(), "gave up on test-server after 5 connections in a row broke the rules "
                           "(the last: entries of the room's log went missing)");
    EXPECT_EQ(s.log().size(), 1u);
    // Given up: no more connections, however long it is pumped.
    for (int i = 0; i < 50; ++i) {
        server.serve();
        s.pump();
    }
    EXPECT_EQ(server.connections, 10);
}

// A frame the client's decoder refuses counts as the server's fault, as a gap does; a server
// that only goes away does not, and is tried again for as long as it takes.
TEST(RoomSessionFaults, ABadFrameIsAFaultAndAnHonestDropIsNot) {
    for (const bool bad_frame : {true, false}) {
        SCOPED_TRACE(bad_frame ? "bad frames" : "drops");
        ScriptedServer server;
        server.answer = [bad_frame](net::LocalEnd& end, int) {
            end.send(net::Welcome{asked, 1, 0, {{0, token_a}}, lobby_of({"Bo"})});
            if (bad_frame) end.send_frame({'B', 'K', 0xff});
            else end.hang_up();
        };
        rooms::RoomSession s(server.connector(), [] {}, Role::player, {}, asked, {{0, token_a}},
                             "test", "test-server");
        ASSERT_TRUE(run_until(server, s, [&] { return !s.refused().empty() || server.connections > 6; }));
        if (bad_frame) {
            EXPECT_EQ(server.connections, 5);
            EXPECT_NE(s.refused().find("(the last: the other end sent a bad frame"), std::string::npos)
                << s.refused();
        } else {
            EXPECT_EQ(s.refused(), "");
        }
    }
}

} // namespace
