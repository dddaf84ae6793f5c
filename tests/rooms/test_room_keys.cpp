// A room's keys on one copy, against a room kept in the test: keys from a seat the game does
// not wait for are dropped alike by a copy that plays live and by copies built from the log,
// and change nothing a log without them would not give; a log handing a seat to a computer
// is followed at its point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brakvik.h"
#include "keys/keyscript.h"
#include "machine_fixture.h"
#include "net/local_pair.h"
#include "players/paced_source.h"
#include "rooms/entry.h"
#include "rooms/room_keys.h"
#include "rooms/session.h"
#include "view/dumps.h"
#include "view/whose_key.h"

namespace {

const net::SeatToken token_a = net::SeatToken::parse("000102030405060708090a0b0c0d0e0f").value();
const net::SeatToken token_b = net::SeatToken::parse("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff").value();

// Two people at one keyboard (Ann and Bob, seats 0 and 1): the room numbers their keys, and
// `meddle` may put keys of the seat the game does not wait for before each. The room is the
// server's end of an in-process connection, and answers what the client sends at once, from
// the wake of its end.
struct TestRoom {
    uint32_t seed = 11;
    net::Lobby lobby{{{net::SeatKind::person, true, true, "Ann"},
                      {net::SeatKind::person, true, true, "Bob"}},
                     1000000, -500000, true, true};
    std::vector<net::Message> log; // LogKey and LogComputer
    bool meddle = false;
    int meddled = 0;
    // The log's entries kept back after the Welcome, as a browser hands them over one at a
    // time after it.
    bool hold_log = false;
    std::vector<net::Message> held;
    std::unique_ptr<net::LocalEnd> end; // the room's end of the client's connection

    // The client's end of a new connection to this room.
    std::unique_ptr<net::Transport> connect(net::Wake wake) {
        net::LocalPair pair = net::make_local_pair(std::move(wake));
        end = std::move(pair.server);
        end->set_wake([this] { serve(); });
        return std::move(pair.client);
    }
    void serve() {
        while (const std::optional<net::Message> m = end->receive())
            from_client(*m);
    }
    void append(net::Message e) {
        log.push_back(e);
        end->send(e);
    }
    void from_client(const net::Message& m) {
        if (std::holds_alternative<net::CreateRoom>(m) || std::holds_alternative<net::JoinRoom>(m)) {
            end->send(net::Welcome{net::RoomCode::parse("ACDEFH").value(), seed,
                                   static_cast<uint32_t>(log.size()),
                                   {{0, token_a}, {1, token_b}}, lobby});
            for (const net::Message& e : log) {
                if (hold_log) held.push_back(e);
                else end->send(e);
            }
            return;
        }
        const auto* k = std::get_if<net::KeyPress>(&m);
        if (!k) return;
        const view::Waiting w = view::whose_key(dos::machine());
        if (meddle && w.who == view::Waiting::Who::player) {
            // The other seat presses keys that would end the game or open the bank.
            const uint8_t other = static_cast<uint8_t>(1 - k->seat);
            for (const char* key : {"<F10>", "<F10>", "<F8>"})
                append(net::LogKey{static_cast<uint32_t>(log.size()), other, key});
            ++meddled;
        }
        append(net::LogKey{static_cast<uint32_t>(log.size()), k->seat, k->key});
    }
};

class RoomKeysTest : public MachineTest {
  protected:
    ~RoomKeysTest() override { dos::set_current_dir("."); }

    // Ann and Bob's client of `room`, with both seats' tokens.
    static rooms::RoomSession player_session(TestRoom& room) {
        return rooms::RoomSession(
            [&room](const std::string&, net::Wake wake) { return room.connect(std::move(wake)); },
            [] {}, rooms::RoomSession::Role::player, {}, net::RoomCode::parse("ACDEFH"),
            {{0, token_a}, {1, token_b}}, "test");
    }

    // The whole game on this copy: the room's log played (and, with `script`, this client's
    // own keys sent) until the game ends; the state it ends in.
    std::string play(TestRoom& room, const std::string& script) {
        keys::KeyScript keys;
        keys::KeyScriptError err;
        EXPECT_TRUE(keys::parse_key_script(script, keys, err));
        rooms::RoomSession session = player_session(room);
        session.pump();
        players::Computers computers;
        const bool scripted = !keys.keys.empty();
        rooms::RoomKeys source(session, computers, std::move(keys.keys), scripted);
        players::PacedSource paced(source);
        dos::set_current_dir(BRAKVIK_BUILD_DIR);
        m.set_fixed_seed(session.seed());
        Tilvalg.Komfort = true;
        m.set_key_source(&paced);
        m.set_event_listener(players::Computers::take_event);
        source.restart(m);
        status = -1;
        try {
            brakvik();
        } catch (const pc::ProgramExit& e) {
            status = e.status;
        }
        m.set_key_source(nullptr);
        const std::string state = view::state_json(m);
        frigjoer_blokker();
        nullstill_spill();
        return state;
    }
    int status = -1;
};

std::string f1s(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "<F1>";
    return s;
}

// The lobby types into the entry screen what a recording of the same entry holds, key for
// key: the help pages, the limits, each seat's name line (a computer's F2), the empty line.
TEST(RoomEntry, TheLobbyTypesTheKeysARecordingOfTheEntryHolds) {
    const net::Lobby lobby{{{net::SeatKind::person, true, true, "Ann"},
                            {net::SeatKind::computer, false, false, ""},
                            {net::SeatKind::person, false, false, "Bj\x9Brn<#"}},
                           2500000,
                           -750000,
                           true,
                           true};
    keys::KeyScript want;
    keys::KeyScriptError err;
    ASSERT_TRUE(keys::parse_key_script("<Space><Space>2500000<Enter>-750000<Enter>Ann<Enter><F2>"
                                       "Bj<x9B>rn<lt><x23><Enter><Enter>",
                                       want, err))
        << err.message;
    const std::vector<pc::Key> got = rooms::entry_keys(lobby);
    ASSERT_EQ(got.size(), want.keys.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].ascii, want.keys[i].ascii) << i;
        EXPECT_EQ(got[i].scan, want.keys[i].scan) << i;
        EXPECT_FALSE(got[i].ahead) << i;
    }
    // Six seats leave no empty line to type.
    net::Lobby full = lobby;
    full.seats.resize(net::max_seats, {net::SeatKind::computer, false, false, ""});
    const std::vector<pc::Key> six = rooms::entry_keys(full);
    ASSERT_FALSE(six.empty());
    EXPECT_EQ(keys::key_token(six.back()), "<F2>");
}

TEST_F(RoomKeysTest, KeysOutOfTurnAreDroppedByEveryCopy) {
    TestRoom live;
    live.meddle = true;
    const std::string played = play(live, f1s(4000));
    ASSERT_EQ(status, 0) << "the game did not end with a winner";
    ASSERT_GT(live.meddled, 10);

    // A copy built from the same log, keys out of turn and all.
    TestRoom again;
    again.log = live.log;
    EXPECT_EQ(play(again, ""), played);
    EXPECT_EQ(status, 0);

    // And the log without them: they changed nothing.
    TestRoom clean;
    for (const net::Message& e : live.log) {
        auto k = std::get<net::LogKey>(e);
        if (k.key != "<F1>") continue;
        k.sequence = static_cast<uint32_t>(clean.log.size());
        clean.log.push_back(k);
    }
    EXPECT_EQ(play(clean, ""), played);
}

TEST_F(RoomKeysTest, ASeatHandedToAComputerPlaysOnFromThatPointOfTheLog) {
    TestRoom live;
    const std::string head = f1s(6);
    play(live, head);
    ASSERT_EQ(status, 3) << "the few keys should run out mid-game";
    // From here on a computer plays Bob; Ann ends her throws.
    TestRoom handed;
    handed.log = live.log;
    handed.log.push_back(net::LogComputer{static_cast<uint32_t>(handed.log.size()), 1});
    const std::size_t handed_at = handed.log.size();
    const std::string one = play(handed, f1s(4000));
    EXPECT_EQ(status, 0);
    // The computer typed for Bob from there: this client sent no more keys of his.
    for (std::size_t i = handed_at; i < handed.log.size(); ++i)
        EXPECT_NE(std::get<net::LogKey>(handed.log[i]).seat, 1) << "entry " << i;
    TestRoom again;
    again.log = handed.log;
    EXPECT_EQ(play(again, ""), one) << "a copy built from the log follows the hand-over alike";
}

TEST_F(RoomKeysTest, ACopyBuiltBeforeTheLogArrivedCatchesUpAllTheWelcomeAnnounced) {
    TestRoom live;
    play(live, f1s(8));
    ASSERT_EQ(status, 3);
    ASSERT_FALSE(live.log.empty());

    TestRoom later;
    later.log = live.log;
    later.hold_log = true;
    rooms::RoomSession session = player_session(later);
    session.pump();
    ASSERT_TRUE(session.welcomed());
    ASSERT_TRUE(session.log().empty()) << "the entries were to come after the Welcome";
    EXPECT_EQ(session.log_announced(), live.log.size());
    players::Computers computers;
    rooms::RoomKeys source(session, computers, {}, false);
    source.restart(m);
    EXPECT_TRUE(source.catching_up()) << "the log still to come is played as caught up";
    EXPECT_TRUE(m.catching_up());
    for (const net::Message& e : later.held)
        later.end->send(e);
    session.pump();
    EXPECT_EQ(session.log().size(), live.log.size());
    EXPECT_TRUE(source.catching_up());
}

} // namespace
