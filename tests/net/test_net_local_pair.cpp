// The in-process connection: messages both ways through the wire's encoder and decoder, a bad
// frame ending the connection where it arrives, the end from either side with what each end
// is told, and the wakes, which may answer at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/local_pair.h"

namespace {

TEST(NetLocalPair, MessagesGoBothWaysAsFramesOfTheWire) {
    net::LocalPair p = net::make_local_pair();
    const net::Message to_server[] = {net::Hello{net::Wants::join, "test"},
                                      net::KeyPress{1, "<F1>"}, net::StateHash{3, 0x1234}};
    for (const net::Message& m : to_server)
        p.client->send(m);
    for (const net::Message& m : to_server) {
        // Taken as raw bytes and compared with net::encode's own, which shows that the pair
        // carries wire frames and does not hand message objects across.
        const auto frame = p.server->receive_frame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(*frame, net::encode(m));
    }
    EXPECT_FALSE(p.server->receive());

    const net::Message to_client = net::LogKey{7, 2, "<Enter>"};
    p.server->send(to_client);
    p.server->send(net::KeyPress{0, "<NoSuchKey>"}); // refused by the encoder: never sent
    const auto got = p.client->receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, to_client);
    // The refused KeyPress left nothing behind: no second message, and the connection is still
    // open.
    EXPECT_FALSE(p.client->receive());
    EXPECT_FALSE(p.client->closed());
}

TEST(NetLocalPair, ABadFrameEndsTheConnectionWhereItArrives) {
    net::LocalPair p = net::make_local_pair();
    p.server->send(net::Ping{1});
    // A complete header with length 0 and version 9, which the decoder does not speak. The Ping
    // sent after it must be lost with the connection.
    p.server->send_frame({'B', 'K', 9, 33, 0, 0});
    p.server->send(net::Ping{2});
    const auto first = p.client->receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, net::Message(net::Ping{1}));
    // The bad frame is met by this receive, not by the one before, so the Ping ahead of it is
    // still delivered.
    EXPECT_FALSE(p.client->receive());
    EXPECT_TRUE(p.client->closed());
    EXPECT_EQ(p.client->close_reason(),
              "the other end sent a bad frame: protocol version not spoken here");
    EXPECT_FALSE(p.client->receive()) << "nothing after the bad frame is taken";
    // The end that sent the bad frame is given no Close with a reason; it reports just a lost
    // connection.
    EXPECT_TRUE(p.server->closed());
    EXPECT_EQ(p.server->close_reason(), "connection lost");
}

TEST(NetLocalPair, EitherEndEndsItAndWhatWasSentBeforeStillArrives) {
    struct Case {
        const char* what;
        bool by_client;
        std::function<void(net::LocalPair&, net::LocalEnd&)> end;
        // What the ending side reports, or nullptr where that end has been destroyed and must not
        // be touched again.
        const char* here;
        const char* there;
        std::size_t messages_there; // the Ping, and a Close if one was sent
    };
    const Case cases[] = {
        {"client closes", true, [](net::LocalPair&, net::LocalEnd& e) { e.close(); }, "closed",
         "closed by the other end: bye", 2},
        {"server closes", false, [](net::LocalPair&, net::LocalEnd& e) { e.close(); }, "closed",
         "closed by the other end: bye", 2},
        {"server refuses, then hangs up", false,
         [](net::LocalPair&, net::LocalEnd& e) {
             e.send(net::Close{net::CloseCode::no_room, "no room with that code"});
             e.hang_up();
         },
         "closed", "closed by the other end: no_room: no room with that code", 2},
        {"server hangs up saying nothing", false,
         [](net::LocalPair&, net::LocalEnd& e) { e.hang_up(); }, "closed",
         "closed by the other end", 1},
        {"client is dropped", true, [](net::LocalPair& p, net::LocalEnd&) { p.client.reset(); },
         nullptr, "connection lost", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int woken_there = 0;
        net::LocalPair p = net::make_local_pair();
        // In the dropping case here refers to a destroyed object once c.end has run; the checks of
        // c.here below keep it from being used.
        net::LocalEnd& here = c.by_client ? *p.client : *p.server;
        net::LocalEnd& there = c.by_client ? *p.server : *p.client;
        there.set_wake([&] { ++woken_there; });
        here.send(net::Ping{5});
        c.end(p, here);
        // One wake for each message and one for the end: a close gives Ping, Close, end, thus 3; a
        // bare hang-up gives 2.
        EXPECT_EQ(woken_there, static_cast<int>(c.messages_there) + 1);
        if (c.here) {
            EXPECT_TRUE(here.closed());
            EXPECT_EQ(here.close_reason(), c.here);
            here.send(net::Ping{6}); // too late: dropped
        }
        // closed() is already true while the messages sent before the end wait unread; the loop
        // below must still get them.
        EXPECT_TRUE(there.closed());
        EXPECT_EQ(there.close_reason(), c.there);
        std::size_t n = 0;
        while (const auto m = there.receive()) {
            if (n++ == 0) {
                EXPECT_EQ(*m, net::Message(net::Ping{5}));
            }
        }
        EXPECT_EQ(n, c.messages_there);
        there.send(net::Ping{7});
        if (c.here) {
            EXPECT_FALSE(here.receive()) << "nothing is sent once the link ended";
        }
    }
}

TEST(NetLocalPair, AWakeMaySendAtOnce) {
    // The server answers every Ping from its wake, as a test's room does; the client's wake
    // counts what comes back.
    net::LocalPair p = net::make_local_pair();
    int answers = 0;
    p.client->set_wake([&] { ++answers; });
    net::LocalEnd& server = *p.server;
    // Runs inside the client's send, and its own send runs the client's wake in turn, with no
    // second thread. A pair that called a wake while holding a lock it needs again would hang
    // here.
    server.set_wake([&server] {
        while (const auto m = server.receive())
            if (const auto* ping = std::get_if<net::Ping>(&*m)) server.send(net::Pong{ping->nonce});
    });
    for (uint32_t i = 0; i < 100; ++i)
        p.client->send(net::Ping{i});
    // The answers are counted before the client has received one, since each came during the send
    // of its Ping.
    EXPECT_EQ(answers, 100);
    for (uint32_t i = 0; i < 100; ++i) {
        const auto m = p.client->receive();
        ASSERT_TRUE(m);
        EXPECT_EQ(*m, net::Message(net::Pong{i}));
    }
}

} // namespace
