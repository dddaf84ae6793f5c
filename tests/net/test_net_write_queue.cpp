// The Beast write queue: its bound on the bytes held, to the byte, and over a real WebSocket
// on 127.0.0.1 the frames arriving whole and in order, the close only after the last of them,
// and a write to a peer that has gone reported to the owner.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/write_queue.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using WebSocket = websocket::stream<beast::tcp_stream>;

// Every wait below ends by itself long before this; it only stops a hang.
constexpr auto deadline = std::chrono::seconds(20);

struct Owner {
    int refills = 0;
    std::optional<beast::error_code> failed, closed;
    void refill() { ++refills; }
    void write_failed(beast::error_code ec) { failed = ec; }
    void close_done(beast::error_code ec) { closed = ec; }
};

std::vector<uint8_t> frame_of(std::size_t size, uint8_t fill) {
    return std::vector<uint8_t>(size, fill);
}

TEST(NetWriteQueue, TheBoundIsKeptToTheByteAndTheLastFrameIsQueuedWhateverItSays) {
    asio::io_context ioc;
    WebSocket ws(ioc);
    Owner owner;
    net::WriteQueue<WebSocket, Owner> q(ws, owner, 100);
    struct Step {
        std::size_t size;
        bool taken;
        std::size_t held;
    };
    const Step steps[] = {
        {60, true, 60}, {41, false, 60}, {40, true, 100}, {1, false, 100}, {0, true, 100},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("a frame of " + std::to_string(s.size) + " bytes");
        EXPECT_EQ(q.push(frame_of(s.size, 1)), s.taken);
        EXPECT_EQ(q.bytes(), s.held);
    }
    q.push_last(frame_of(30, 2));
    EXPECT_EQ(q.bytes(), 130u);
    EXPECT_FALSE(q.push(frame_of(1, 3))) << "past the bound nothing more is taken";
    q.stop();
    EXPECT_TRUE(q.push(frame_of(1, 3)));
    EXPECT_EQ(q.bytes(), 130u) << "a stopped queue drops what it is given";
}

// A WebSocket server on 127.0.0.1 that takes one connection and reads every frame it gets.
struct Reader {
    asio::io_context& ioc;
    tcp::acceptor acceptor{ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::optional<WebSocket> ws;
    beast::flat_buffer buffer;
    std::vector<std::vector<uint8_t>> frames;
    std::optional<beast::error_code> ended;
    bool read = true;

    explicit Reader(asio::io_context& c) : ioc(c) {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket s) {
            if (ec) return;
            ws.emplace(std::move(s));
            ws->async_accept([this](beast::error_code aec) {
                if (!aec && read) next();
            });
        });
    }
    void next() {
        ws->async_read(buffer, [this](beast::error_code ec, std::size_t) {
            if (ec) {
                ended = ec;
                return;
            }
            const auto data = buffer.cdata();
            const auto* p = static_cast<const uint8_t*>(data.data());
            frames.emplace_back(p, p + data.size());
            buffer.consume(buffer.size());
            next();
        });
    }
    uint16_t port() const { return acceptor.local_endpoint().port(); }
};

template <class Done> bool run_until(asio::io_context& ioc, Done done) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done() && std::chrono::steady_clock::now() < until) {
        ioc.restart();
        ioc.run_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The client's WebSocket to `reader`: whether it opened in time.
bool open_to(asio::io_context& ioc, WebSocket& ws, const Reader& reader) {
    bool open = false;
    beast::get_lowest_layer(ws).async_connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), reader.port()),
        [&](beast::error_code ec) {
            if (!ec) ws.async_handshake("127.0.0.1", "/", [&](beast::error_code h) { open = !h; });
        });
    return run_until(ioc, [&] { return open && reader.ws; });
}

TEST(NetWriteQueue, FramesGoOutInOrderAndTheCloseAfterTheLast) {
    asio::io_context ioc;
    Reader reader(ioc);
    WebSocket ws(ioc);
    ws.binary(true);
    ASSERT_TRUE(open_to(ioc, ws, reader));

    Owner owner;
    net::WriteQueue<WebSocket, Owner> q(ws, owner);
    // Queued before the start, and while the first writes are under way.
    std::vector<std::vector<uint8_t>> sent;
    for (int i = 0; i < 20; ++i)
        sent.push_back(frame_of(1 + static_cast<std::size_t>(i) * 997, static_cast<uint8_t>(i)));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(q.push(sent[i]));
    q.start();
    for (int i = 10; i < 19; ++i) {
        ASSERT_TRUE(q.push(sent[i]));
        q.pump();
    }
    q.push_last(sent[19]);
    q.pump();
    ASSERT_TRUE(run_until(ioc, [&] { return reader.ended.has_value() && owner.closed; }));
    EXPECT_EQ(*reader.ended, websocket::error::closed) << reader.ended->message();
    EXPECT_EQ(reader.frames, sent);
    EXPECT_EQ(q.bytes(), 0u);
    EXPECT_FALSE(owner.failed);
    EXPECT_GE(owner.refills, 20) << "the owner is asked before every write";
}

TEST(NetWriteQueue, AWriteToAPeerThatHasGoneIsTheOwnersToHear) {
    asio::io_context ioc;
    Reader reader(ioc);
    reader.read = false;
    WebSocket ws(ioc);
    ASSERT_TRUE(open_to(ioc, ws, reader));
    beast::get_lowest_layer(*reader.ws).socket().close();

    Owner owner;
    net::WriteQueue<WebSocket, Owner> q(ws, owner);
    q.start();
    // The first writes may still land in the socket's buffer; the peer's reset ends them.
    ASSERT_TRUE(run_until(ioc, [&] {
        if (!owner.failed && q.bytes() == 0) {
            q.push(frame_of(1000, 7));
            q.pump();
        }
        return owner.failed.has_value();
    }));
    EXPECT_TRUE(*owner.failed);
    EXPECT_FALSE(owner.closed);
}

} // namespace
