// The native build connects over Boost.Beast's WebSocket and can host a server of its own;
// the page's build connects over the browser's WebSocket, and hosts no server.
#include "rooms/connect.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string_view>
#include <thread>

#include "net/room_address.h"

#ifdef __EMSCRIPTEN__
#include "net/web_transport.h"
#else
#include <arpa/inet.h>
#include <stdlib.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "net/beast_transport.h"
#include "server/server.h"
#endif

namespace rooms {

bool split_server(const std::string& given, std::string& host, uint16_t& port, bool& tls) {
    constexpr std::string_view secure = "wss://";
    tls = given.compare(0, secure.size(), secure) == 0;
    const std::string server = tls ? given.substr(secure.size()) : given;
    const std::size_t colon = server.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = server.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string p = server.substr(colon + 1);
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long n = std::stoul(p);
    if (n < 1 || n > 65535) return false;
    port = static_cast<uint16_t>(n);
    return true;
}

#ifdef __EMSCRIPTEN__

Connect room_connector(const std::string& host, uint16_t port, bool tls) {
    return [host, port, tls](const std::string& code, net::Wake wake) {
        return net::open_web_socket(net::room_url(host, port, tls, code), std::move(wake));
    };
}

std::unique_ptr<OwnServer> start_own_server(int, const std::string&, std::string& error) {
    error = "the page cannot host a room";
    return nullptr;
}

std::vector<std::string> reachable_addresses() {
    return {};
}

#else

Connect room_connector(const std::string& host, uint16_t port, bool tls) {
    return [host, port, tls](const std::string& code, net::Wake wake) {
        return net::connect_room_server(host, port, tls, std::move(wake), net::room_target(code));
    };
}

namespace {

class ThreadServer : public OwnServer {
  public:
    ThreadServer(server::ServerOptions o, std::string own_folder)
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
    server::Server server_;
    std::string own_folder_; // a folder of its own, removed when it goes
    std::thread thread_;
    uint16_t port_ = 0;
};

} // namespace

std::unique_ptr<OwnServer> start_own_server(int port, const std::string& state_dir,
                                            std::string& error) {
    server::ServerOptions o;
    o.port = static_cast<uint16_t>(port);
    o.state_dir = state_dir;
    // Without a state folder (a headless run not told of one) the rooms live in a temporary
    // folder for as long as the server does, never in the player's own.
    std::string own_folder;
    if (state_dir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "brakvik-host-XXXXXX").string();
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

std::vector<std::string> reachable_addresses() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
            if ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
            char buf[INET_ADDRSTRLEN];
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) out.emplace_back(buf);
        }
        freeifaddrs(list);
    }
    if (out.empty()) out.emplace_back("127.0.0.1");
    return out;
}

#endif

} // namespace rooms
