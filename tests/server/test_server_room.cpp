// The room model: seats made and taken back only with their tokens, the host's commands and
// their bounds (and the bound on lobby changes), keys only from a seat's own connection after
// the start, and the hash judge: who has a say, and which throws it judges.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "server/room.h"

namespace {

using server::ConnectionId;
using server::Room;

// The returned filler is a linear congruential generator that hands out the top byte of each step,
// so every run of the tests sees the same bytes. Its state is captured by value and the lambda is
// mutable, so one filler moves on from call to call, while two made with the same start give the
// same stream.
net::RandomFill counter_source(uint64_t start = 7) {
    return [n = start](std::span<uint8_t> out) mutable {
        for (uint8_t& b : out) {
            n = n * 6364136223846793005u + 1442695040888963407u;
            b = static_cast<uint8_t>(n >> 56);
        }
    };
}

// The hash tests below write these connections as the plain numbers 1, 2 and 3, and add 4 for a
// fourth player and 10 to 12 for spectators.
constexpr ConnectionId host = 1, guest = 2, other = 3;

// The room and the plain tokens its creation handed out. The tokens must be kept here for the
// rejoin test, since a seat itself has just the hash; entry i of the list belongs to seat i.
struct Made {
    Room room;
    std::vector<net::SeatClaim> tokens;
};

// One seat is made for each name, and all of them are held by the host's connection until somebody
// else joins or rejoins.
Made make_room(std::vector<std::string> names = {"Ann"}) {
    Made m;
    m.room = Room::create(*net::RoomCode::parse_exact("ACDEFH"), 42, names, host,
                          counter_source(), 1000, m.tokens);
    return m;
}

// The seat comes last here but second in the command itself, so that limits can be written without
// one. For example, command(seat_to_computer, 0, 0, 1) names seat 1 and leaves both limits at
// zero.
net::HostCommand command(net::HostAction what, int32_t upper = 0, int32_t lower = 0,
                         uint8_t seat = 0) {
    return {what, seat, upper, lower};
}

// Ann (host) and Bob, limits typed, started.
Made started_room() {
    // The order matters: a start is refused while there is one seat or while no limits are typed,
    // so Bob joins and the limits are set first. An empty result from host_command means the
    // command was taken.
    Made m = make_room();
    EXPECT_FALSE(m.room.join({"Bob"}, {}, guest, counter_source(9), 1001).refusal);
    EXPECT_FALSE(m.room.host_command(command(net::HostAction::limits, 2'000'000, -1'000'000), host, 1002));
    EXPECT_FALSE(m.room.host_command(command(net::HostAction::start), host, 1003));
    return m;
}

TEST(ServerRoom, CreateGivesTheHostEverySeatAndKeepsOnlyHashes) {
    Made m = make_room({"Ann", "Per", "Kari"});
    ASSERT_EQ(m.tokens.size(), 3u);
    std::set<std::string> distinct;
    // All three tokens are drawn from one filler, so they differ just because its state runs on
    // between seats. The set would come out smaller than three if a token were repeated.
    for (std::size_t i = 0; i < 3; ++i) {
        const server::Seat& s = m.room.seats()[i];
        EXPECT_EQ(m.tokens[i].seat, i);
        EXPECT_TRUE(s.host);
        EXPECT_EQ(s.holder, host);
        EXPECT_EQ(s.token_hash, server::hash_token(m.tokens[i].token));
        distinct.insert(m.tokens[i].token.hex());
    }
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_TRUE(m.room.holds_host_seat(host));
    const net::Lobby l = m.room.lobby();
    EXPECT_EQ(l.seats[1].name, "Per");
    EXPECT_TRUE(l.seats[1].held && l.seats[1].host);
    EXPECT_FALSE(l.started || l.limits_typed);
}

TEST(ServerRoom, JoinsWithNames) {
    struct Case {
        const char* what;
        std::size_t host_seats, names;
        bool start;
        std::optional<net::CloseCode> refused;
    };
    // Six seats is the bound: one host seat and five names make six and are taken, one and six
    // make seven and are refused whole. Once started, a join with a name gets room_full even with
    // seats to spare, while a join with no names takes no seat and is let in.
    const Case cases[] = {
        {"one more", 1, 1, false, std::nullopt},
        {"up to six", 1, 5, false, std::nullopt},
        {"seven", 1, 6, false, net::CloseCode::room_full},
        {"six taken", 6, 1, false, net::CloseCode::room_full},
        {"after the start", 1, 1, true, net::CloseCode::room_full},
        {"a spectator after the start", 2, 0, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Made m = make_room(std::vector<std::string>(c.host_seats, "H"));
        if (c.start) {
            // A start needs two seats, so a room with a single host seat first gets one from a
            // third connection. The guest stays unused for the join under test.
            if (c.host_seats < 2) {
                ASSERT_FALSE(m.room.join({"B"}, {}, other, counter_source(), 1).refusal);
            }
            m.room.host_command(command(net::HostAction::limits, 1'000'000, -500'000), host, 1);
            ASSERT_FALSE(m.room.host_command(command(net::HostAction::start), host, 1));
        }
        // Counted after the setup, which may have added a seat itself, so that the checks below
        // measure the tested join alone.
        const std::size_t before = m.room.seats().size();
        const server::JoinResult r =
            m.room.join(std::vector<std::string>(c.names, "G"), {}, guest, counter_source(3), 2);
        ASSERT_EQ(r.refusal.has_value(), c.refused.has_value());
        if (c.refused) {
            EXPECT_EQ(r.refusal->code, *c.refused);
            EXPECT_EQ(m.room.seats().size(), before);
        } else {
            EXPECT_EQ(r.yours.size(), c.names);
            EXPECT_EQ(m.room.seats().size(), before + c.names);
            for (const auto& y : r.yours)
                EXPECT_EQ(m.room.seats()[y.seat].token_hash, server::hash_token(y.token));
        }
    }
}

// A rejoin is a join with claims and no names. The claims stand or fall together, and a good one
// moves its seat to the claiming connection.
TEST(ServerRoom, RejoinNeedsTheSeatsOwnToken) {
    Made m = make_room({"Ann", "Per"});
    // This becomes seat 2, which a case below tries to claim with a default-made token.
    m.room.host_command(command(net::HostAction::add_computer), host, 1);
    const net::SeatToken ann = m.tokens[0].token, per = m.tokens[1].token;
    net::SeatToken forged = ann;
    {
        auto b = forged.bytes();
        // One flipped bit keeps the token well formed but changes its hash, so it must fail
        // against seat 0.
        b[15] ^= 1;
        forged = net::SeatToken(b);
    }
    struct Case {
        const char* what;
        std::vector<net::SeatClaim> claims;
        bool ok;
    };
    // The cases share one room, so their order counts: each refused one must leave both seats with
    // the host, and the one that succeeds comes last because it moves them. "One good, one bad"
    // shows that seat 0 is not handed over before the claim on seat 1 has been checked.
    const Case cases[] = {
        {"a forged token", {{0, forged}}, false},
        {"another seat's token", {{1, ann}}, false},
        {"a seat past the end", {{5, ann}}, false},
        {"the computer's seat", {{2, net::SeatToken{}}}, false},
        {"the same seat twice", {{0, ann}, {0, ann}}, false},
        {"one good, one bad", {{0, ann}, {1, forged}}, false},
        {"both good", {{0, ann}, {1, per}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const server::JoinResult r = m.room.join({}, c.claims, guest, counter_source(), 5);
        if (!c.ok) {
            ASSERT_TRUE(r.refusal);
            EXPECT_EQ(r.refusal->code, net::CloseCode::bad_token);
            EXPECT_EQ(m.room.seats()[0].holder, host); // nothing changed
            EXPECT_EQ(m.room.seats()[1].holder, host);
        } else {
            ASSERT_FALSE(r.refusal);
            EXPECT_EQ(r.yours, c.claims);
            // The former holder is listed once for each seat taken, so a host who loses two seats
            // appears twice.
            EXPECT_EQ(r.displaced, std::vector<ConnectionId>({host, host}));
            EXPECT_EQ(m.room.seats()[0].holder, guest);
            EXPECT_FALSE(m.room.holds_seat(host));
        }
    }
}

TEST(ServerRoom, HostCommands) {
    using A = net::HostAction;
    struct Case {
        const char* what;
        ConnectionId who;
        net::HostCommand c;
        bool ok;
    };
    // Both ends of each range are themselves allowed: the upper limit runs from 1,000,000 to
    // 999,999,999 and the lower from -999,999,999 to -500,000. Each refused case from the host
    // steps one past an end and keeps the other limit valid, so just one bound can be the cause.
    const Case limits[] = {
        {"not the host", guest, command(A::limits, 2'000'000, -1'000'000), false},
        {"lowest upper", host, command(A::limits, 1'000'000, -500'000), true},
        {"highest upper, lowest lower", host, command(A::limits, 999'999'999, -999'999'999), true},
        {"upper too low", host, command(A::limits, 999'999, -500'000), false},
        {"upper too high", host, command(A::limits, 1'000'000'000, -500'000), false},
        {"lower too high", host, command(A::limits, 1'000'000, -499'999), false},
        {"lower too low", host, command(A::limits, 1'000'000, -1'000'000'000), false},
    };
    for (const Case& c : limits) {
        SCOPED_TRACE(c.what);
        // A fresh room for each case, as limits_typed would otherwise still be true from an
        // earlier accepted one.
        Made m = make_room();
        m.room.join({"Bob"}, {}, guest, counter_source(), 1);
        EXPECT_EQ(!m.room.host_command(c.c, c.who, 2).has_value(), c.ok);
        EXPECT_EQ(m.room.limits_typed(), c.ok);
        if (c.ok) {
            EXPECT_EQ(m.room.upper(), c.c.upper);
        }
    }

    // From here a single room is walked through its whole lobby, each refusal being cleared by the
    // step after it: one seat, then a computer makes two, then the limits are typed. Four more
    // computers make six seats, and the next is refused.
    Made m = make_room();
    EXPECT_TRUE(m.room.host_command(command(A::start), host, 1)) << "one seat";
    EXPECT_FALSE(m.room.host_command(command(A::add_computer), host, 1));
    EXPECT_TRUE(m.room.host_command(command(A::start), host, 1)) << "no limits";
    EXPECT_FALSE(m.room.host_command(command(A::limits, 1'000'000, -500'000), host, 1));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(m.room.host_command(command(A::add_computer), host, 1));
    EXPECT_TRUE(m.room.host_command(command(A::add_computer), host, 1)) << "a seventh seat";
    EXPECT_EQ(m.room.seats()[5].kind, net::SeatKind::computer);
    EXPECT_TRUE(m.room.seats()[5].name.empty());
    EXPECT_FALSE(m.room.host_command(command(A::start), host, 1));
    EXPECT_TRUE(m.room.started());
    EXPECT_TRUE(m.room.host_command(command(A::start), host, 1)) << "twice";
    EXPECT_TRUE(m.room.host_command(command(A::add_computer), host, 1)) << "after the start";
}

TEST(ServerRoom, TheLobbyTakesABoundedNumberOfChangesButAlwaysItsStart) {
    Made m = make_room();
    m.room.join({"Bob"}, {}, guest, counter_source(), 1);
    // Typing the same limits again still uses up a change. Bob's join does not, since the full
    // number of commands is accepted after it.
    for (std::size_t i = 0; i < server::max_lobby_changes; ++i)
        ASSERT_FALSE(m.room.host_command(command(net::HostAction::limits, 1'000'000, -500'000), host, 2))
            << "change " << i;
    EXPECT_EQ(m.room.host_command(command(net::HostAction::limits, 2'000'000, -500'000), host, 3),
              "too many lobby changes");
    EXPECT_EQ(m.room.host_command(command(net::HostAction::add_computer), host, 3),
              "too many lobby changes");
    EXPECT_EQ(m.room.upper(), 1'000'000) << "the refused change changed nothing";
    EXPECT_EQ(m.room.seats().size(), 2u);
    // The start is let through with the budget spent; otherwise a room that had used it up could
    // not begin play.
    EXPECT_FALSE(m.room.host_command(command(net::HostAction::start), host, 4));
    EXPECT_TRUE(m.room.started());
}

TEST(ServerRoom, SeatToComputerBeforeAndAfterTheStart) {
    Made before = make_room();
    before.room.join({"Bob"}, {}, guest, counter_source(), 1);
    EXPECT_FALSE(before.room.host_command(command(net::HostAction::seat_to_computer, 0, 0, 1), host, 2));
    EXPECT_EQ(before.room.seats()[1].kind, net::SeatKind::computer);
    // Before the start the change shows in the seat alone. After it, the change also goes into the
    // log, in its place among the keys.
    EXPECT_TRUE(before.room.log().empty());
    EXPECT_FALSE(before.room.holds_seat(guest));

    Made after = started_room();
    // The sequence is an optional, so this asks whether the key was taken; its number here is 0,
    // which still counts as true.
    ASSERT_TRUE(after.room.append_key(1, "a", guest, 5).sequence);
    EXPECT_FALSE(after.room.host_command(command(net::HostAction::seat_to_computer, 0, 0, 1), host, 6));
    ASSERT_EQ(after.room.log().size(), 2u);
    EXPECT_EQ(after.room.log()[1], (server::LogEntry{server::LogEntry::Kind::computer, 1, {}}));
    EXPECT_FALSE(after.room.append_key(1, "b", guest, 7).sequence) << "the computer types now";
    // The seat is already the computer's, so the second command is refused; the next line names a
    // seat that does not exist.
    EXPECT_TRUE(after.room.host_command(command(net::HostAction::seat_to_computer, 0, 0, 1), host, 8));
    EXPECT_TRUE(after.room.host_command(command(net::HostAction::seat_to_computer, 0, 0, 9), host, 8));
}

TEST(ServerRoom, KeysOnlyFromTheSeatsConnectionWhileThePlayGoesOn) {
    Made early = make_room({"Ann", "Per"});
    EXPECT_FALSE(early.room.append_key(0, "a", host, 1).sequence) << "not started";

    Made m = started_room();
    struct Case {
        const char* what;
        uint8_t seat;
        std::string key;
        ConnectionId who;
        std::optional<uint32_t> sequence;
    };
    // Sequence numbers run through the whole room, not seat by seat, and a refused key uses none:
    // seat 0 gets 0, seat 1 gets 1, and after four refusals seat 0 gets 2. The cases must
    // therefore run in this order.
    const Case cases[] = {
        {"the host's own seat", 0, "a", host, 0},
        {"the guest's own seat", 1, "<Enter>", guest, 1},
        {"another's seat", 1, "a", host, std::nullopt},
        {"a spectator", 0, "a", other, std::nullopt},
        {"no such seat", 4, "a", host, std::nullopt},
        {"not a key token", 0, "<x41>", host, std::nullopt},
        {"then again", 0, "<F1>", host, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m.room.append_key(c.seat, c.key, c.who, 10).sequence, c.sequence);
    }
    EXPECT_EQ(m.room.log().size(), 3u);
    EXPECT_TRUE(m.room.release(guest));
    EXPECT_FALSE(m.room.lobby().seats[1].held);
    EXPECT_FALSE(m.room.append_key(1, "a", guest, 11).sequence) << "after it went";
    // The host still holds seat 0 at this point, so the refusal below comes from the finish and
    // not from a lost seat.
    m.room.finish(12);
    EXPECT_FALSE(m.room.append_key(0, "a", host, 13).sequence) << "finished";
}

// Ann (the host), Bob, Cy and Di, each on a connection of its own (1 to 4), started.
Made four_players() {
    Made m = make_room();
    const std::pair<const char*, ConnectionId> joins[] = {{"Bob", guest}, {"Cy", other}, {"Di", 4}};
    // Each join gets its own start for the filler, since equal starts would give the players equal
    // random bytes.
    for (const auto& [name, who] : joins)
        EXPECT_FALSE(m.room.join({name}, {}, who, counter_source(who), 1001).refusal);
    EXPECT_FALSE(m.room.host_command(command(net::HostAction::limits, 2'000'000, -1'000'000), host, 1002));
    EXPECT_FALSE(m.room.host_command(command(net::HostAction::start), host, 1003));
    return m;
}

// judge_hash returns the connections newly found to differ from the majority for that throw. With
// 111 against 222 there is none; the third report makes it two to one and names connection 2.
// After that, a repeat from 2 is silent and the 333 from 4 names 4 alone.
TEST(ServerRoom, TheHashJudgeTellsTheOddCopyOnce) {
    Made m = four_players();
    Room& r = m.room;
    EXPECT_TRUE(r.judge_hash(1, 5, 111).empty());
    EXPECT_TRUE(r.judge_hash(2, 5, 222).empty()) << "one against one: no majority";
    EXPECT_EQ(r.judge_hash(3, 5, 111), std::vector<ConnectionId>{2});
    EXPECT_TRUE(r.judge_hash(2, 5, 222).empty()) << "once per throw";
    EXPECT_EQ(r.judge_hash(4, 5, 333), std::vector<ConnectionId>{4}) << "a late odd copy";
    EXPECT_TRUE(r.judge_hash(1, 6, 7).empty());
    EXPECT_TRUE(r.judge_hash(2, 6, 7).empty()) << "all agree";
}

TEST(ServerRoom, SpectatorsCopiesAreJudgedButHaveNoSay) {
    Made m = four_players();
    Room& r = m.room;
    constexpr ConnectionId watchers[] = {10, 11, 12};
    for (ConnectionId w : watchers)
        EXPECT_TRUE(r.judge_hash(w, 1, 999).empty()) << "three spectators agreeing are no majority";
    EXPECT_TRUE(r.judge_hash(1, 1, 111).empty());
    // Two agreeing players settle the throw without waiting for the other two, and the spectators'
    // earlier reports are then judged all at once. The third player's report below does not name
    // them again.
    EXPECT_EQ(r.judge_hash(2, 1, 111), (std::vector<ConnectionId>{10, 11, 12}))
        << "the players agree: the spectators' copies differ";
    EXPECT_TRUE(r.judge_hash(3, 1, 111).empty());
    // A seat's holder that went has no say either.
    EXPECT_TRUE(r.release(4));
    // Connection 4 now counts as a spectator: its 5 has no weight against the 6 from connection 1,
    // and it is named once a second player also reports 6.
    EXPECT_TRUE(r.judge_hash(4, 2, 5).empty());
    EXPECT_TRUE(r.judge_hash(1, 2, 6).empty());
    EXPECT_EQ(r.judge_hash(2, 2, 6), std::vector<ConnectionId>{4});
}

TEST(ServerRoom, OnlyThrowsNearTheRoomsAreJudged) {
    Made m = four_players();
    Room& r = m.room;
    // Far-future throws, from an outsider and from one seated copy, judge nothing and do
    // not move the room's throw: the real throws are judged as before.
    for (uint32_t t : {1'000'000'000u, 4'294'967'295u, 4'294'967'290u}) {
        EXPECT_TRUE(r.judge_hash(10, t, 1).empty());
        EXPECT_TRUE(r.judge_hash(4, t, 1).empty());
    }
    EXPECT_EQ(r.throw_at(), 0u);
    // The room's throw moves up as two seated copies report each number. The third copy sends t +
    // 1 as its hash, so it is the odd one every time.
    for (uint32_t t = 1; t <= 20; ++t) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(r.judge_hash(1, t, t).empty());
        EXPECT_TRUE(r.judge_hash(2, t, t).empty());
        EXPECT_EQ(r.judge_hash(3, t, t + 1), std::vector<ConnectionId>{3});
    }
    EXPECT_EQ(r.throw_at(), 20u);
    // A throw left behind is not judged again.
    struct Case {
        uint32_t throw_number;
        bool judged;
    } const behind[] = {{12, false}, {13, true}};
    // With the room at throw 20, throw 13, seven behind, is still judged, and throw 12, eight
    // behind, is not. Both were already reported in the loop above; the 6 sent here differs from
    // the old hashes as well as from the new 5, so the spectator is odd against either.
    for (const Case& c : behind) {
        SCOPED_TRACE(c.throw_number);
        r.judge_hash(1, c.throw_number, 5);
        r.judge_hash(2, c.throw_number, 5);
        EXPECT_EQ(r.judge_hash(10, c.throw_number, 6).size(), c.judged ? 1u : 0u);
    }
    // A room whose copies came back far along (the server started again): judged again
    // once two seated copies have said where they are.
    Made again = four_players();
    // One seated copy at 500 is not enough to move the room from 0; the second one there brings
    // throw_at to 500, and 501 is then judged in the usual way.
    EXPECT_TRUE(again.room.judge_hash(1, 500, 7).empty());
    EXPECT_TRUE(again.room.judge_hash(2, 500, 7).empty());
    EXPECT_EQ(again.room.throw_at(), 500u);
    again.room.judge_hash(1, 501, 7);
    again.room.judge_hash(2, 501, 7);
    EXPECT_EQ(again.room.judge_hash(3, 501, 8), std::vector<ConnectionId>{3});
    // A copy a little ahead (through computers' throws, say) is heard; one further ahead
    // than any copy runs is not, until a second seated copy gets there too.
    const uint32_t near = 501 + server::judged_ahead;
    EXPECT_TRUE(again.room.judge_hash(1, near, 5).empty());
    EXPECT_TRUE(again.room.judge_hash(2, near, 5).empty());
    EXPECT_EQ(again.room.judge_hash(3, near, 6), std::vector<ConnectionId>{3});
    EXPECT_EQ(again.room.throw_at(), near);
    // One throw past what is heard ahead, so the first report is dropped and the second seated
    // copy moves the room there. The 6 from copy 2 does count: with the 6 from copy 3 it makes the
    // majority that names copy 4. Had the 5 from copy 1 been kept, copy 3's report would have
    // named copy 1.
    const uint32_t far = near + server::judged_ahead + 1;
    EXPECT_TRUE(again.room.judge_hash(1, far, 5).empty());
    EXPECT_TRUE(again.room.judge_hash(2, far, 6).empty());
    EXPECT_TRUE(again.room.judge_hash(3, far, 6).empty()) << "the first copy's hash was not counted";
    EXPECT_EQ(again.room.judge_hash(4, far, 5), std::vector<ConnectionId>{4});
}

} // namespace
