// The host's own server: a Server on a thread, its notes kept off the game's screen, its rooms
// in the player's state folder or, without one, in a temporary folder of its own.
#include "server/own_server.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <thread>

#include "server/server.h"

namespace server {

namespace {

class ThreadServer : public OwnServer {
  public:
    ThreadServer(ServerOptions o, std::string own_folder)
        : server_(std::move(o)), own_folder_(std::move(own_folder)) {}
    ~ThreadServer() override {
        server_.stop();
        if (thread_.joinable()) thread_.join();
        std::error_code ec;
        if (!own_folder_.empty()) std::filesystem::remove_all(own_folder_, ec);
    }
    void start() {
        port_ = server_.start();
        thread_ = std::thread([this] { server_.run(); });
    }
    uint16_t port() const override { return port_; }

  private:
    Server server_;
    std::string own_folder_; // a folder of its own, removed when it goes
    std::thread thread_;
    uint16_t port_ = 0;
};

} // namespace

std::unique_ptr<OwnServer> start_own_server(int port, const std::string& state_dir,
                                            std::string& error) {
    ServerOptions o;
    o.port = static_cast<uint16_t>(port);
    o.state_dir = state_dir;
    // A table of friends, not a public server: caps whose descriptors fit the usual
    // open-files limit of 1,024 beside the game's own, so that hosting never needs it raised.
    o.max_connections = 256;
    o.max_connections_per_address = 64;
    o.max_rooms = 64;
    // Without a state folder (a headless run not told of one) the rooms live in a temporary
    // folder for as long as the server does, never in the player's own.
    std::string own_folder;
    if (state_dir.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brakvik-host-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
            return nullptr;
        }
        own_folder = o.state_dir = pattern;
    }
    // The game's own screen is the player's: the server's notes would only scribble on it.
    o.log = [](const std::string&) {};
    try {
        auto s = std::make_unique<ThreadServer>(std::move(o), own_folder);
        s->start();
        return s;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

} // namespace server
