// A client's connection to a room server as the game's thread sees it: messages in and out,
// and never a call that blocks. The native build has a Beast WebSocket behind it on a thread of
// its own (net/beast_transport.h), the page the browser's (net/web_transport.h), and the tests
// an in-process pair (net/local_pair.h).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "net/message.h"

namespace net {

class Transport {
  public:
    virtual ~Transport() = default;
    // Queued for sending; dropped without a word once the connection is closed.
    virtual void send(const Message& m) = 0;
    // The next message that arrived, if any.
    virtual std::optional<Message> receive() = 0;
    // Whether the connection has ended (refused, lost, or closed by either side), and why in
    // a few plain words. Messages that arrived before the end are still received first.
    virtual bool closed() const = 0;
    virtual std::string close_reason() const = 0;
    // Whether it ended because the server broke the wire's rules (a frame too big, or one the
    // decoder refuses), rather than by a network's fault or an orderly close.
    virtual bool broke_rules() const { return false; }
    // An orderly end: a Close is sent when the connection is open.
    virtual void close() = 0;
};

// Called on any thread when a message arrives or the connection ends, so that a front end
// waiting for input wakes up and asks again. Must be cheap and never block.
using Wake = std::function<void()>;

} // namespace net
