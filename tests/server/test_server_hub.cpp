// The hub with real room files, its thread and the store's sync thread run for real, and
// clients speaking the wire's messages: a room made, joined, started and its keys numbered
// and sent in one order to every client once written; keys it does not take; messages out of
// place and the Close each earns; seats taken back by their tokens, from a connection that
// drops and from the next hub over the same files; the copy out of step rebuilt; the limits,
// and an address past its failed joins that can still take its seats back; the finished room
// removed and the hub stopping; a change shown only once durable, a change that cannot be
// written refused and undone, a full log ending the room for everyone, a file that cannot be
// made durable ending its room and kept as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "hub_fixture.h"
#include "net/close_code.h"

namespace {

using server::LogEntry;
using server::Room;

const net::RoomCode unknown_code = *net::RoomCode::parse_exact("YYYYYY");

// Ann (the host, seat 0) and Bob (seat 1) in a started room, a spectator watching.
struct StartedRoom {
    net::RoomCode code;
    HubClient* ann = nullptr;
    HubClient* bob = nullptr;
    HubClient* watcher = nullptr;
    net::SeatClaim ann_seat, bob_seat;
};

class Hub : public HubTest {
  protected:
    Hub() { start_hub(); }

    void start_room(StartedRoom& r) {
        r.ann = &connect("127.0.0.1");
        r.ann->send(net::Hello{net::Wants::create, "test"});
        r.ann->send(net::CreateRoom{{"Ann"}});
        const auto made = next<net::Welcome>(*r.ann);
        ASSERT_TRUE(made);
        ASSERT_EQ(made->yours.size(), 1u);
        r.code = made->code;
        r.ann_seat = made->yours[0];
        EXPECT_EQ(made->log_entries, 0u);
        EXPECT_TRUE(room_file(r.code).header_ok) << "the room is on disk before its Welcome";

        r.bob = &connect("127.0.0.2");
        r.bob->send(net::Hello{net::Wants::join, "test"});
        r.bob->send(net::JoinRoom{r.code, {"Bob"}, {}});
        const auto joined = next<net::Welcome>(*r.bob);
        ASSERT_TRUE(joined);
        ASSERT_EQ(joined->yours.size(), 1u);
        r.bob_seat = joined->yours[0];
        EXPECT_EQ(r.bob_seat.seat, 1);
        EXPECT_EQ(joined->seed, made->seed);

        r.watcher = &connect("127.0.0.3");
        r.watcher->send(net::Hello{net::Wants::watch, "test"});
        r.watcher->send(net::JoinRoom{r.code, {}, {}});
        const auto watching = next<net::Welcome>(*r.watcher);
        ASSERT_TRUE(watching);
        EXPECT_TRUE(watching->yours.empty());

        r.ann->send(net::HostCommand{net::HostAction::limits, 0, 2'000'000, -1'000'000});
        r.ann->send(net::HostCommand{net::HostAction::start, 0, 0, 0});
        for (HubClient* c : {r.ann, r.bob, r.watcher}) {
            std::optional<net::LobbyState> l;
            do
                l = next<net::LobbyState>(*c);
            while (l && !l->lobby.started);
            ASSERT_TRUE(l) << "every client hears of the start";
            ASSERT_EQ(l->lobby.seats.size(), 2u);
            EXPECT_EQ(l->lobby.seats[1].name, "Bob");
            EXPECT_TRUE(l->lobby.seats[0].held && l->lobby.seats[1].held);
        }
    }

    // The next `n` log entries that come to `c`, as (sequence, seat, key); at each, the room's
    // file already holds the entry.
    std::vector<net::LogKey> log_keys(HubClient& c, std::size_t n, const net::RoomCode& code) {
        std::vector<net::LogKey> out;
        while (out.size() < n) {
            const auto k = next<net::LogKey>(c);
            if (!k) break;
            EXPECT_GT(room_file(code).room.log().size(), k->sequence)
                << "entry " << k->sequence << " was sent before it was written";
            out.push_back(*k);
        }
        return out;
    }

    // The Close `c` was sent, once its connection has ended.
    std::optional<net::Close> closed(HubClient& c) {
        const auto close = next<net::Close>(c);
        run_until([&] { return c.end->closed(); });
        EXPECT_TRUE(c.end->closed());
        return close;
    }
};

TEST_F(Hub, KeysAreNumberedInOneOrderAndReachEveryClientOnceWritten) {
    StartedRoom r;
    ASSERT_NO_FATAL_FAILURE(start_room(r));
    const std::vector<std::pair<HubClient*, net::KeyPress>> typed = {
        {r.ann, {0, "<F1>"}},    {r.bob, {1, "<F2>"}},  {r.ann, {0, "a"}},
        {r.ann, {0, "<Enter>"}}, {r.bob, {1, "<Esc>"}}, {r.bob, {1, "7"}},
    };
    for (const auto& [who, key] : typed)
        who->send(key);

    std::map<HubClient*, std::vector<net::LogKey>> heard;
    for (HubClient* c : {r.ann, r.bob, r.watcher}) {
        heard[c] = log_keys(*c, typed.size(), r.code);
        ASSERT_EQ(heard[c].size(), typed.size());
        for (std::size_t i = 0; i < typed.size(); ++i)
            EXPECT_EQ(heard[c][i].sequence, i);
    }
    EXPECT_EQ(heard[r.bob], heard[r.ann]);
    EXPECT_EQ(heard[r.watcher], heard[r.ann]);
    // Each seat's keys in the order it typed them.
    for (const uint8_t seat : {0, 1}) {
        std::vector<std::string> sent, logged;
        for (const auto& [who, key] : typed)
            if (key.seat == seat) sent.push_back(key.key);
        for (const net::LogKey& k : heard[r.ann])
            if (k.seat == seat) logged.push_back(k.key);
        EXPECT_EQ(logged, sent) << "seat " << int(seat);
    }
    settle();
    const auto file = room_file(r.code).room.log();
    ASSERT_EQ(file.size(), typed.size());
    for (std::size_t i = 0; i < file.size(); ++i)
        EXPECT_EQ(file[i].key, heard[r.ann][i].key);

    r.watcher->send(net::Ping{42});
    const auto pong = next<net::Pong>(*r.watcher);
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->nonce, 42u);
}

TEST_F(Hub, NothingIsSentBeforeTheStoreSaysItIsDurable) {
    StartedRoom r;
    ASSERT_NO_FATAL_FAILURE(start_room(r));
    hold_durable();
    r.ann->send(net::KeyPress{0, "<F1>"});
    HubClient& cy = connect("127.0.0.5");
    cy.send(net::Hello{net::Wants::watch, "test"});
    cy.send(net::JoinRoom{r.code, {}, {}});
    ASSERT_TRUE(run_until([&] { return room_file(r.code).room.log().size() == 1; }));
    settle(); // the file synced, its news held
    for (HubClient* c : {r.ann, r.bob, &cy})
        EXPECT_TRUE(std::none_of(c->inbox.begin(), c->inbox.end(), [](const net::Message& m) {
            return std::holds_alternative<net::LogKey>(m) ||
                   std::holds_alternative<net::Welcome>(m);
        }));
    release_durable();
    ASSERT_TRUE(next<net::Welcome>(cy));
    for (HubClient* c : {r.ann, r.bob, &cy}) {
        const auto k = next<net::LogKey>(*c);
        ASSERT_TRUE(k);
        EXPECT_EQ(k->key, "<F1>");
    }
}

TEST_F(Hub, KeysTheRoomDoesNotTakeAreDroppedAndTakeNoNumber) {
    // Before the start: Ann's key goes nowhere.
    HubClient& ann = connect("127.0.0.1");
    ann.send(net::Hello{net::Wants::create, "test"});
    ann.send(net::CreateRoom{{"Ann", "Per"}});
    ASSERT_TRUE(next<net::Welcome>(ann));
    ann.send(net::KeyPress{0, "<F1>"});
    settle();
    EXPECT_TRUE(std::none_of(ann.inbox.begin(), ann.inbox.end(), [](const net::Message& m) {
        return std::holds_alternative<net::LogKey>(m);
    }));

    StartedRoom r;
    ASSERT_NO_FATAL_FAILURE(start_room(r));
    struct Case {
        const char* what;
        HubClient* from;
        uint8_t seat;
    };
    const Case cases[] = {
        {"another connection's seat", r.bob, 0},
        {"a seat the room does not have", r.ann, 5},
        {"a spectator's key", r.watcher, 1},
    };
    uint32_t sequence = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.from->send(net::KeyPress{c.seat, "<F10>"});
        r.ann->send(net::KeyPress{0, "<F1>"});
        const auto got = log_keys(*r.bob, 1, r.code);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].sequence, sequence++);
        EXPECT_EQ(got[0].seat, 0);
        EXPECT_EQ(got[0].key, "<F1>");
        EXPECT_FALSE(c.from->end->closed()) << "a key refused is dropped, not the connection";
    }
}

TEST_F(Hub, MessagesOutOfPlaceEndTheConnectionWithTheirClose) {
    StartedRoom r;
    ASSERT_NO_FATAL_FAILURE(start_room(r));
    const net::RoomCode code = r.code;
    const net::SeatToken wrong = *net::SeatToken::parse("00000000000000000000000000000000");
    std::vector<uint8_t> bad_key = net::encode(net::KeyPress{0, "<F1>"});
    bad_key[bad_key.size() - 3] = 'Q'; // "<Q1>": no key of the notation
    std::vector<uint8_t> old_version = net::encode(net::Hello{net::Wants::join, "test"});
    old_version[2] = 0;
    const net::Hello join{net::Wants::join, "test"};

    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> frames;
        net::CloseCode code;
        std::string reason;
    };
    auto frames = [](std::initializer_list<net::Message> ms) {
        std::vector<std::vector<uint8_t>> out;
        for (const net::Message& m : ms)
            out.push_back(net::encode(m));
        return out;
    };
    const Case cases[] = {
        {"a key before Hello", frames({net::KeyPress{0, "<F1>"}}), net::CloseCode::other,
         "Hello first"},
        {"Hello twice", frames({join, join}), net::CloseCode::other, "Hello twice"},
        {"a server's message", frames({join, net::LogKey{0, 0, "<F1>"}}), net::CloseCode::malformed,
         "a message only a server sends"},
        {"not the wire's frame",
         {{'h', 'e', 'l', 'l', 'o', '!', '!'}},
         net::CloseCode::malformed,
         net::describe(net::Refusal::not_brakvik)},
        {"a key the notation has not",
         {net::encode(join), bad_key},
         net::CloseCode::malformed,
         net::describe(net::Refusal::bad_key)},
        {"another protocol version",
         {old_version},
         net::CloseCode::malformed,
         net::describe(net::Refusal::wrong_version)},
        {"a join after asking to make a room",
         frames({net::Hello{net::Wants::create, "t"}, net::JoinRoom{code, {"Cy"}, {}}}),
         net::CloseCode::other, "not expecting JoinRoom"},
        {"a room made after asking to join", frames({join, net::CreateRoom{{"Cy"}}}),
         net::CloseCode::other, "not expecting CreateRoom"},
        {"a key outside a room", frames({join, net::KeyPress{0, "<F1>"}}), net::CloseCode::other,
         "not in a room"},
        {"a room that is not here", frames({join, net::JoinRoom{unknown_code, {"Cy"}, {}}}),
         net::CloseCode::no_room, "no room with that code"},
        {"a new seat after the start", frames({join, net::JoinRoom{code, {"Cy"}, {}}}),
         net::CloseCode::room_full, "the game has started"},
        {"a spectator asking for a seat",
         frames({net::Hello{net::Wants::watch, "t"}, net::JoinRoom{code, {"Cy"}, {}}}),
         net::CloseCode::other, "a spectator takes no seats"},
        {"a seat claimed with a wrong token", frames({join, net::JoinRoom{code, {}, {{1, wrong}}}}),
         net::CloseCode::bad_token, "a seat token does not match"},
    };
    const std::size_t before = hub->connections();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HubClient& x = connect("10.0.1." + std::to_string(++n));
        for (const auto& f : c.frames)
            x.end->send_frame(f);
        const auto close = closed(x);
        ASSERT_TRUE(close);
        EXPECT_EQ(close->code, c.code);
        EXPECT_EQ(close->reason, c.reason);
        EXPECT_TRUE(run_until([&] { return hub->connections() == before; }))
            << "the hub let the connection go";
    }
    // The room and its players are as they were.
    r.bob->send(net::KeyPress{1, "<F1>"});
    EXPECT_EQ(log_keys(*r.ann, 1, code).size(), 1u);
    EXPECT_EQ(room_file(code).room.seats().size(), 2u);
}

TEST_F(Hub, ASeatIsTakenBackWithItsTokenAndTheLogComesAgain) {
    StartedRoom r;
    ASSERT_NO_FATAL_FAILURE(start_room(r));
    for (const char* k : {"<F1>", "<F2>", "<F3>"})
        r.ann->send(net::KeyPress{0, k});
    ASSERT_EQ(log_keys(*r.bob, 3, r.code).size(), 3u);

    // Bob's connection drops: his seat is no longer held.
    const std::size_t before = hub->connections();
    r.bob->end.reset();
    std::optional<net::LobbyState> l;
    do
        l = next<net::LobbyState>(*r.ann);
    while (l && l->lobby.seats[1].held);
    ASSERT_TRUE(l);
    EXPECT_TRUE(logged(" left room " + std::string(r.code.text())));
    EXPECT_EQ(hub->connections(), before - 1);

    // He comes back with his token and gets the whole log again.
    HubClient& back = connect("127.0.0.2");
    back.send(net::Hello{net::Wants::join, "test"});
    back.send(net::JoinRoom{r.code, {}, {r.bob_seat}});
    const auto w = next<net::Welcome>(back);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->log_entries, 3u);
    ASSERT_EQ(w->yours.size(), 1u);
    EXPECT_EQ(w->yours[0], r.bob_seat);
    const auto again = log_keys(back, 3, r.code);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2].key, "<F3>");
    back.send(net::KeyPress{1, "<F4>"});
    const auto fourth = log_keys(*r.ann, 1, r.code);
    ASSERT_EQ(fourth.size(), 1u);
    EXPECT_EQ(fourth[0].sequence, 3u);

    // Taken back from a connection that still holds it: the old one types for it no more.
    HubClient& third = connect("127.0.0.4");
    third.send(net::Hello{net::Wants::join, "test"});
    third.send(net::JoinRoom{r.code, {}, {r.bob_seat}});
    ASSERT_TRUE(next<net::Welcome>(third));
    back.send(net::KeyPress{1, "<F9>"});
    third.send(net::KeyPress{1, "<F5>"});
    const auto fifth = log_keys(*r.ann, 1, r.code);
    ASSERT_EQ(fifth.size(), 1u);
    EXPECT_EQ(fifth[0].sequence, 4u);
    EXPECT_EQ(fifth[0].key, "<F5>");
}

TEST_F(Hub, TheNextHubServesTheRoomsKeptOnDisk) {
    StartedRoom r;
    ASSERT_NO_FATAL_FAILURE(start_room(r));
    r.ann->send(net::KeyPress{0, "<F1>"});
    r.bob->send(net::KeyPress{1, "<F2>"});
    ASSERT_EQ(log_keys(*r.watcher, 2, r.code).size(), 2u);

    start_hub(); // the old hub goes, its clients lose their connections
    EXPECT_TRUE(r.ann->end->closed());
    EXPECT_EQ(hub->rooms(), 1u);
    HubClient& ann = connect("127.0.0.1");
    ann.send(net::Hello{net::Wants::join, "test"});
    ann.send(net::JoinRoom{r.code, {}, {r.ann_seat}});
    const auto w = next<net::Welcome>(ann);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->log_entries, 2u);
    EXPECT_TRUE(w->lobby.started);
    const auto log = log_keys(ann, 2, r.code);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].key, "<F2>");
    ann.send(net::KeyPress{0, "<F3>"});
    const auto more = log_keys(ann, 1, r.code);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0].sequence, 2u);
}

TEST_F(Hub, TheCopyOutOfStepIsToldToRebuildAndGetsTheLogAgain) {
    StartedRoom r;
    ASSERT_NO_FATAL_FAILURE(start_room(r));
    r.ann->send(net::KeyPress{0, "<F1>"});
    ASSERT_EQ(log_keys(*r.watcher, 1, r.code).size(), 1u);
    r.ann->send(net::StateHash{1, 0xAAAA});
    r.bob->send(net::StateHash{1, 0xAAAA});
    r.watcher->send(net::StateHash{1, 0xBBBB});
    const auto rebuild = next<net::Rebuild>(*r.watcher);
    ASSERT_TRUE(rebuild);
    EXPECT_EQ(rebuild->throw_number, 1u);
    EXPECT_EQ(rebuild->log_entries, 1u);
    const auto log = log_keys(*r.watcher, 1, r.code);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].sequence, 0u) << "the log comes again from its start";
    settle();
    for (HubClient* c : {r.ann, r.bob})
        EXPECT_TRUE(std::none_of(c->inbox.begin(), c->inbox.end(), [](const net::Message& m) {
            return std::holds_alternative<net::Rebuild>(m);
        }));
}

TEST_F(Hub, LimitsEndTheConnectionThatGoesPastThem) {
    struct Case {
        const char* what;
        std::function<void(server::ServerOptions&)> set;
        std::function<void(HubTest&, HubClient&)> go; // from one address, past the limit
        std::string reason;
    };
    const Case cases[] = {
        {"a connection over the server's limits", [](server::ServerOptions&) {},
         [](HubTest& t, HubClient&) { t.connect("10.0.2.1", "too many connections"); },
         "too many connections"},
        {"keys faster than the bucket",
         [](server::ServerOptions& o) {
             o.key_burst = 2;
             o.keys_per_second = 0.001;
         },
         [](HubTest& t, HubClient& c) {
             c.send(net::Hello{net::Wants::create, "t"});
             c.send(net::CreateRoom{{"Ann"}});
             ASSERT_TRUE(t.next<net::Welcome>(c));
             for (int i = 0; i < 3; ++i)
                 c.send(net::KeyPress{0, "<F1>"}); // not started: dropped, but counted
         },
         "too many keys"},
        {"joins faster than the bucket",
         [](server::ServerOptions& o) {
             o.join_burst = 1;
             o.joins_per_minute = 0.001;
         },
         [](HubTest& t, HubClient& c) {
             c.send(net::Hello{net::Wants::create, "t"});
             c.send(net::CreateRoom{{"Ann"}});
             HubClient& again = t.connect("10.0.2.1");
             again.send(net::Hello{net::Wants::create, "t"});
             again.send(net::CreateRoom{{"Per"}});
         },
         "too many joins; wait a minute"},
        {"more rooms than the server takes", [](server::ServerOptions& o) { o.max_rooms = 1; },
         [](HubTest& t, HubClient& c) {
             c.send(net::Hello{net::Wants::create, "t"});
             c.send(net::CreateRoom{{"Ann"}});
             HubClient& again = t.connect("10.0.2.2");
             again.send(net::Hello{net::Wants::create, "t"});
             again.send(net::CreateRoom{{"Per"}});
         },
         "this server has as many rooms as it takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stop_hub();
        clients.clear();
        std::filesystem::remove_all(folder + "/rooms"); // each case with no rooms of the last
        options = server::ServerOptions{};
        c.set(options);
        start_hub();
        HubClient& first = connect("10.0.2.1");
        c.go(*this, first);
        HubClient& last = *clients.back();
        const auto close = closed(last);
        ASSERT_TRUE(close);
        EXPECT_EQ(close->code, net::CloseCode::limited);
        EXPECT_EQ(close->reason, c.reason);
        EXPECT_TRUE(logged("limit: "));
        if (&last != &first) {
            EXPECT_FALSE(first.end->closed()) << "the first stays";
        }
    }
}

TEST_F(Hub, AnAddressPastItsFailedJoinsStillTakesItsSeatsBackAndLearnsNothingElse) {
    options.join_burst = 1;
    options.joins_per_minute = 0.001;
    start_hub();
    StartedRoom r;
    ASSERT_NO_FATAL_FAILURE(start_room(r));
    const net::SeatClaim forged{1, *net::SeatToken::parse("0123456789abcdef0123456789abcdef")};
    // What one more connection from Bob's address is told for a join.
    const auto told = [&](const net::JoinRoom& j) {
        HubClient& c = connect("127.0.0.2");
        c.send(net::Hello{net::Wants::join, "t"});
        c.send(j);
        std::optional<net::Close> close;
        const bool answered = run_until([&] {
            for (const auto& m : c.inbox) {
                if (std::holds_alternative<net::Welcome>(m)) return true;
                if (const auto* x = std::get_if<net::Close>(&m)) close = *x;
            }
            return close.has_value();
        });
        EXPECT_TRUE(answered);
        return close ? std::string(net::close_code_name(close->code)) + ": " + close->reason
                     : std::string("welcome");
    };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(told({r.code, {}, {r.bob_seat}}), "welcome") << "rejoin " << i;
    EXPECT_EQ(told({unknown_code, {}, {}}), "no_room: no room with that code");
    // Past its one failure the address is refused whatever it asks, with no word on whether
    // a code exists or a token is wrong; but the seat's own token still takes it back.
    const std::string limited = "limited: too many joins; wait a minute";
    EXPECT_EQ(told({unknown_code, {}, {}}), limited);
    EXPECT_EQ(told({r.code, {}, {}}), limited);
    EXPECT_EQ(told({r.code, {}, {forged}}), limited);
    EXPECT_EQ(told({unknown_code, {}, {forged}}), limited);
    EXPECT_EQ(told({r.code, {}, {r.bob_seat}}), "welcome");
}

TEST_F(Hub, AFinishedRoomIsRemovedAndAStoppingHubSaysSo) {
    options.keep_finished_minutes = 0;
    start_hub();
    StartedRoom r;
    ASSERT_NO_FATAL_FAILURE(start_room(r));
    // A spectator cannot end the game; a seat's holder can.
    r.watcher->send(net::GameOver{5, 1});
    settle();
    hub->sweep();
    EXPECT_EQ(hub->rooms(), 1u);
    r.bob->send(net::GameOver{5, 1});
    settle();
    EXPECT_TRUE(room_file(r.code).room.finished());
    hub->sweep();
    EXPECT_EQ(hub->rooms(), 0u);
    for (HubClient* c : {r.ann, r.bob, r.watcher}) {
        const auto close = closed(*c);
        ASSERT_TRUE(close);
        EXPECT_EQ(close->code, net::CloseCode::no_room);
    }
    EXPECT_FALSE(
        std::filesystem::exists(folder + "/rooms/" + std::string(r.code.text()) + ".room"));

    HubClient& x = connect("127.0.0.9");
    x.send(net::Hello{net::Wants::create, "t"});
    hub->stop_all();
    const auto close = closed(x);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->code, net::CloseCode::server_going);
    EXPECT_TRUE(run_until([&] { return hub->connections() == 0; }));
}

// A host's lobby change reaches nobody, the host included, before its record is durable.
TEST_F(Hub, ALobbyChangeIsShownOnlyOnceDurable) {
    HubClient& ann = connect("127.0.0.1");
    ann.send(net::Hello{net::Wants::create, "test"});
    ann.send(net::CreateRoom{{"Ann"}});
    const auto made = next<net::Welcome>(ann);
    ASSERT_TRUE(made);
    settle();
    ann.inbox.clear();
    hold_durable();
    ann.send(net::HostCommand{net::HostAction::limits, 0, 2'000'000, -1'000'000});
    ASSERT_TRUE(run_until([&] { return room_file(made->code).room.limits_typed(); }));
    settle();
    EXPECT_TRUE(std::none_of(ann.inbox.begin(), ann.inbox.end(), [](const net::Message& m) {
        return std::holds_alternative<net::LobbyState>(m);
    }));
    release_durable();
    const auto l = next<net::LobbyState>(ann);
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->lobby.limits_typed);
}

// A lobby change, a join or a start whose record cannot be written is refused to its sender
// with a Close, shown to nobody, and not in the room: the next hub has the room as it was,
// and every token a client was given still takes its seat.
TEST_F(Hub, AChangeThatCannotBeWrittenIsRefusedAndChangesNothing) {
    // The lobby records of the steps, in bytes: Ann alone (made, limits), then with Bob.
    std::vector<net::SeatClaim> t;
    Room model = Room::create(unknown_code, 0, {"Ann"}, 1, counter_source(), 0, t);
    const std::size_t one = server::lobby_record(model).size();
    model.join({"Bob"}, {}, 2, counter_source(), 0);
    const std::size_t two = server::lobby_record(model).size();
    struct Case {
        const char* refused;
        std::size_t allowance; // lobby records the room may write
    };
    for (const Case& c : {Case{"limits", one}, Case{"join", 2 * one}, Case{"start", 2 * one + two}}) {
        SCOPED_TRACE(c.refused);
        stop_hub();
        clients.clear();
        std::filesystem::remove_all(folder + "/rooms");
        store_limits.lobby_bytes = c.allowance;
        start_hub();
        const std::string refused = c.refused;

        HubClient& ann = connect("127.0.0.1");
        ann.send(net::Hello{net::Wants::create, "test"});
        ann.send(net::CreateRoom{{"Ann"}});
        const auto made = next<net::Welcome>(ann);
        ASSERT_TRUE(made);
        std::vector<net::SeatClaim> tokens = made->yours;
        ann.send(net::HostCommand{net::HostAction::limits, 0, 2'000'000, -1'000'000});
        HubClient* bob = nullptr;
        if (refused != "limits") {
            std::optional<net::LobbyState> l;
            do
                l = next<net::LobbyState>(ann);
            while (l && !l->lobby.limits_typed);
            ASSERT_TRUE(l);
            bob = &connect("127.0.0.2");
            bob->send(net::Hello{net::Wants::join, "test"});
            bob->send(net::JoinRoom{made->code, {"Bob"}, {}});
        }
        if (refused == "start") {
            const auto joined = next<net::Welcome>(*bob);
            ASSERT_TRUE(joined);
            tokens.push_back(joined->yours.at(0));
            ann.send(net::HostCommand{net::HostAction::start, 0, 0, 0});
        }
        HubClient& sender = refused == "join" ? *bob : ann;
        const auto close = closed(sender);
        ASSERT_TRUE(close);
        EXPECT_EQ(close->code, net::CloseCode::limited);
        EXPECT_EQ(close->reason, "the room takes no more changes");
        settle();
        for (const auto& client : clients)
            for (const net::Message& m : client->inbox)
                if (const auto* l = std::get_if<net::LobbyState>(&m)) {
                    EXPECT_FALSE(refused == "limits" && l->lobby.limits_typed);
                    EXPECT_FALSE(refused == "join" && l->lobby.seats.size() > 1);
                    EXPECT_FALSE(l->lobby.started);
                }

        stop_hub();
        clients.clear();
        start_hub();
        const server::ParsedRoom kept = room_file(made->code);
        EXPECT_EQ(kept.room.limits_typed(), refused != "limits");
        EXPECT_EQ(kept.room.seats().size(), refused == "start" ? 2u : 1u);
        EXPECT_FALSE(kept.room.started());
        EXPECT_EQ(kept.good_bytes, std::filesystem::file_size(folder + "/rooms/" +
                                                              std::string(made->code.text()) +
                                                              ".room"));
        HubClient& back = connect("127.0.0.1");
        back.send(net::Hello{net::Wants::join, "test"});
        back.send(net::JoinRoom{made->code, {}, tokens});
        const auto again = next<net::Welcome>(back);
        ASSERT_TRUE(again) << "every token given is taken";
        EXPECT_EQ(again->yours.size(), tokens.size());
    }
}

// Once the room's file can take no more keys, the room ends: every client is told why, every
// key anyone was sent is kept, and the next hub has the room finished with them.
TEST_F(Hub, AFullLogEndsTheRoomForEveryoneAndKeepsEveryKeySent) {
    std::vector<net::SeatClaim> t;
    Room model = Room::create(unknown_code, 0, {"Ann"}, 1, counter_source(), 0, t);
    std::size_t written = server::header_record(model).size() + server::lobby_record(model).size();
    model.join({"Bob"}, {}, 2, counter_source(), 0);
    written += 3 * server::lobby_record(model).size(); // Bob's join, the limits, the start
    constexpr std::size_t fit = 5;
    store_limits.file_bytes =
        written + fit * server::entry_record({LogEntry::Kind::key, 0, "a"}).size() + 64;
    start_hub();
    StartedRoom r;
    ASSERT_NO_FATAL_FAILURE(start_room(r));
    for (std::size_t i = 0; i < fit + 3; ++i)
        r.ann->send(net::KeyPress{0, "a"});
    for (HubClient* c : {r.ann, r.bob, r.watcher}) {
        const std::vector<net::LogKey> keys = log_keys(*c, fit, r.code);
        EXPECT_EQ(keys.size(), fit);
        const auto close = closed(*c);
        ASSERT_TRUE(close);
        EXPECT_EQ(close->code, net::CloseCode::room_full);
        EXPECT_EQ(close->reason, "the room's log is full: the game cannot go on");
        EXPECT_TRUE(std::none_of(c->inbox.begin(), c->inbox.end(), [](const net::Message& m) {
            return std::holds_alternative<net::LogKey>(m);
        }));
    }
    EXPECT_TRUE(logged("its log is full"));
    stop_hub();
    clients.clear();
    start_hub();
    const server::ParsedRoom kept = room_file(r.code);
    EXPECT_EQ(kept.room.log().size(), fit);
    EXPECT_TRUE(kept.room.finished());
}

// A failed sync leaves nothing sure of the file: the key it held is told to nobody, the room's
// connections end and the room is no longer served; its file stays as it is for the next
// start, which serves it again.
TEST_F(Hub, AFileThatCannotBeMadeDurableEndsItsRoomAndStaysAsItIs) {
    StartedRoom r;
    ASSERT_NO_FATAL_FAILURE(start_room(r));
    settle();
    store->sync_with([](int) {
        errno = EIO;
        return -1;
    });
    r.ann->send(net::KeyPress{0, "a"});
    for (HubClient* c : {r.ann, r.bob, r.watcher}) {
        const auto close = closed(*c);
        ASSERT_TRUE(close);
        EXPECT_EQ(close->code, net::CloseCode::other);
        EXPECT_EQ(close->reason, "the server cannot keep this room now");
        EXPECT_TRUE(std::none_of(c->inbox.begin(), c->inbox.end(), [](const net::Message& m) {
            return std::holds_alternative<net::LogKey>(m);
        }));
    }
    EXPECT_TRUE(logged("could not be made durable"));
    HubClient& late = connect("127.0.0.4");
    late.send(net::Hello{net::Wants::watch, "test"});
    late.send(net::JoinRoom{r.code, {}, {}});
    const auto gone = closed(late);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->code, net::CloseCode::no_room);

    stop_hub();
    clients.clear();
    start_hub();
    HubClient& back = connect("127.0.0.1");
    back.send(net::Hello{net::Wants::join, "test"});
    back.send(net::JoinRoom{r.code, {}, {r.ann_seat}});
    const auto again = next<net::Welcome>(back);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->log_entries, 1u) << "the file as it was, the key in it";
}

} // namespace
