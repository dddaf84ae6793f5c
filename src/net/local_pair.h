// A connection inside one process, for tests: two ends, each a Transport, whose messages go
// through the wire's encoder and decoder as they would over a socket, a close from either end,
// and a wake at each end when something comes to it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/transport.h"

namespace net {

struct LocalLink;

class LocalEnd : public Transport {
  public:
    LocalEnd(std::shared_ptr<LocalLink> link, int side);
    ~LocalEnd() override; // as a socket that is dropped: the other end loses the connection
    LocalEnd(const LocalEnd&) = delete;
    LocalEnd& operator=(const LocalEnd&) = delete;

    // Encoded; a message the encoder refuses is not sent. Nothing goes once the link ended.
    void send(const Message& m) override;
    // Any bytes at all as one frame, as a careless or hostile peer may send them.
    void send_frame(std::vector<uint8_t> frame);
    // The next frame decoded; a frame the decoder refuses ends the connection here, as a
    // client ends it.
    std::optional<Message> receive() override;
    // The next frame as it came, for an end that decodes for itself (a server's).
    std::optional<std::vector<uint8_t>> receive_frame();
    // Frames sent before the end are still received at either end.
    bool closed() const override;
    std::string close_reason() const override;
    bool broke_rules() const override;
    // A Close (bye), then the end.
    void close() override;
    // The end with nothing more said, as a socket closed.
    void hang_up();
    // Called (on the thread that sends, or ends the link) when a frame comes to this end or
    // the link ends; never under a lock of the link's.
    void set_wake(Wake wake);

  private:
    void end_link(const std::string& here, const std::string& there, bool broke_rules = false);

    std::shared_ptr<LocalLink> link_;
    int side_;
};

struct LocalPair {
    std::unique_ptr<LocalEnd> client, server;
};

LocalPair make_local_pair(Wake client_wake = {}, Wake server_wake = {});

} // namespace net
