// The server's set-up and its one thread: the state folder, the open-files limit its caps
// need, the listening socket, TLS, the accept loop with its connection limits, the sweep
// timer and an orderly stop.
#include "server/server.h"

#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "files/safe_file.h"
#include "server/http_session.h"
#include "server/state_folder.h"

namespace server {

namespace {

void os_random(std::span<uint8_t> out) {
    std::size_t at = 0;
    while (at < out.size()) {
        const ssize_t n = getrandom(out.data() + at, out.size() - at, 0);
        if (n > 0)
            at += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            throw std::runtime_error(std::string("no random bytes: ") + std::strerror(errno));
    }
}

constexpr auto sweep_period = std::chrono::seconds(2);
constexpr auto stop_grace = std::chrono::seconds(3);
// Connections past the limits still get a Close saying so, up to this many more; beyond
// that they are dropped at once.
constexpr unsigned told_over_limit = 64;
// Descriptors beyond the connections and the room files: the listening socket, the log, the
// lock, the folder while it is read or synced, a web file being read, a socket being refused.
constexpr rlim_t spare_descriptors = 64;
// Failures to accept are logged at most this often; accepting is tried again after the pause.
constexpr auto accept_log_period = std::chrono::seconds(10);
constexpr auto accept_pause = std::chrono::milliseconds(200);

// Raises the open-files limit to what the caps need, up to the hard limit; where that is too
// low, the server does not start: it would fail later, with rooms and players in it.
void plan_descriptors(const ServerOptions& o, std::size_t room_files,
                      const std::function<void(const std::string&)>& log) {
    const rlim_t need = static_cast<rlim_t>(o.max_connections) + told_over_limit +
                        static_cast<rlim_t>(room_files) + spare_descriptors;
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY || r.rlim_cur >= need)
        return;
    const rlim_t had = r.rlim_cur;
    if (r.rlim_max == RLIM_INFINITY || r.rlim_max >= need) {
        r.rlim_cur = need;
        if (setrlimit(RLIMIT_NOFILE, &r) == 0) {
            log("open files: limit raised from " + std::to_string(had) + " to " +
                std::to_string(need));
            return;
        }
    }
    const rlim_t most = r.rlim_max == RLIM_INFINITY ? had : std::max(had, r.rlim_max);
    const rlim_t others = need - o.max_connections;
    throw std::runtime_error(
        "the open-files limit is " + std::to_string(had) + " (at most " + std::to_string(most) +
        "), and " + std::to_string(o.max_connections) + " connections (--max-connections), " +
        std::to_string(room_files) + " open room files and " +
        std::to_string(told_over_limit + spare_descriptors) + " more need " +
        std::to_string(need) + ": raise the limit (ulimit -n " + std::to_string(need) +
        ") or lower --max-connections to at most " +
        std::to_string(most > others ? most - others : 0));
}

} // namespace

struct Server::Impl {
    explicit Impl(ServerOptions o)
        : options(with_defaults(std::move(o))), acceptor(ioc), sweep_timer(ioc), stop_timer(ioc),
          store(options.state_dir + "/rooms", options.log),
          hub(options, store, [this](std::function<void()> f) { asio::post(ioc, std::move(f)); },
              options.log, os_random) {
        shared.hub = &hub;
        shared.options = &options;
        shared.log = options.log;
    }

    static ServerOptions with_defaults(ServerOptions o) {
        if (o.state_dir.empty()) o.state_dir = default_state_dir();
        if (!o.log) o.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
        return o;
    }

    void setup_tls() {
        if (options.tls_cert.has_value() != options.tls_key.has_value())
            throw std::runtime_error("TLS needs both a certificate and a key");
        if (!options.tls_cert) return;
        tls.emplace(asio::ssl::context::tls_server);
        tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                         asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                         asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
        beast::error_code ec;
        tls->use_certificate_chain_file(*options.tls_cert, ec);
        if (ec)
            throw std::runtime_error("cannot use the TLS certificate " + *options.tls_cert + ": " +
                                     ec.message());
        tls->use_private_key_file(*options.tls_key, asio::ssl::context::pem, ec);
        if (ec)
            throw std::runtime_error("cannot use the TLS key " + *options.tls_key + ": " +
                                     ec.message());
    }

    void setup_web() {
        if (!options.web_dir) return;
        WebFolder web;
        if (const std::string err = open_web_folder(*options.web_dir, web); !err.empty())
            throw std::runtime_error(err);
        options.log(web.listed ? "serving the web build's " + std::to_string(web.listed->size()) +
                                     " files from " + web.root
                               : "serving " + web.root + " (no web build's list there: every "
                                 "file but those whose names begin with a dot)");
        shared.web = std::move(web);
    }

    void setup_origins() {
        for (const std::string& text : options.allowed_origins) {
            const auto o = parse_origin(text);
            if (!o) throw std::runtime_error("not an origin (scheme://host[:port]): " + text);
            shared.allowed_origins.push_back(*o);
        }
    }

    uint16_t listen() {
        beast::error_code ec;
        const auto address = asio::ip::make_address(options.bind, ec);
        if (ec) throw std::runtime_error("cannot listen on " + options.bind + ": not an address");
        const tcp::endpoint at(address, options.port);
        const std::string where = options.bind + ":" + std::to_string(options.port);
        acceptor.open(at.protocol(), ec);
        if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(at, ec);
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) throw std::runtime_error("cannot listen on " + where + ": " + ec.message());
        return acceptor.local_endpoint().port();
    }

    void do_accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (!acceptor.is_open()) return;
            if (ec) {
                // Out of descriptors, say: wait a moment rather than spin, and say so once in
                // a while rather than at every try.
                ++accept_failures;
                const auto now = std::chrono::steady_clock::now();
                if (now - accept_logged >= accept_log_period) {
                    options.log("cannot accept a connection: " + ec.message() +
                                (accept_failures > 1 ? " (" + std::to_string(accept_failures) +
                                                           " times since the last note)"
                                                     : std::string()));
                    accept_logged = now;
                    accept_failures = 0;
                }
                sweep_later_accept();
                return;
            }
            accepted(std::move(socket));
            do_accept();
        });
    }

    void sweep_later_accept() {
        auto t = std::make_shared<asio::steady_timer>(ioc, accept_pause);
        t->async_wait([this, t](beast::error_code) {
            if (!stopping) do_accept();
        });
    }

    void accepted(tcp::socket socket) {
        beast::error_code ec;
        const auto remote = socket.remote_endpoint(ec);
        if (ec) return;
        const std::string address = remote.address().to_string();
        const auto it = shared.per_address.find(address);
        const unsigned from_here = it == shared.per_address.end() ? 0 : it->second;
        std::string refusal;
        if (shared.connections >= options.max_connections)
            refusal = "too many connections on this server";
        else if (from_here >= options.max_connections_per_address)
            refusal = "too many connections from your address";
        if (!refusal.empty() &&
            (shared.connections >= options.max_connections + told_over_limit ||
             from_here >= options.max_connections_per_address + told_over_limit))
            return; // closed as it goes out of scope
        auto slot = std::make_shared<Slot>(shared, address);
        if (tls)
            std::make_shared<HttpSession<TlsStream>>(
                shared, TlsStream(beast::tcp_stream(std::move(socket)), *tls), slot, refusal)
                ->run();
        else
            std::make_shared<HttpSession<beast::tcp_stream>>(
                shared, beast::tcp_stream(std::move(socket)), slot, refusal)
                ->run();
    }

    void sweep() {
        sweep_timer.expires_after(sweep_period);
        sweep_timer.async_wait([this](beast::error_code ec) {
            if (ec || stopping) return;
            hub.sweep();
            sweep();
        });
    }

    void begin_stop() {
        if (stopping) return;
        stopping = true;
        beast::error_code ignored;
        acceptor.close(ignored);
        sweep_timer.cancel();
        hub.stop_all();
        stop_started = std::chrono::steady_clock::now();
        wait_for_connections();
    }

    void wait_for_connections() {
        if (hub.connections() == 0 || std::chrono::steady_clock::now() - stop_started > stop_grace) {
            ioc.stop();
            return;
        }
        stop_timer.expires_after(std::chrono::milliseconds(20));
        stop_timer.async_wait([this](beast::error_code) { wait_for_connections(); });
    }

    ServerOptions options;
    Shared shared;
    asio::io_context ioc{1};
    std::optional<asio::ssl::context> tls;
    tcp::acceptor acceptor;
    asio::steady_timer sweep_timer, stop_timer;
    RoomStore store;
    Hub hub;
    files::FolderLock lock;
    bool stopping = false;
    std::chrono::steady_clock::time_point stop_started;
    std::chrono::steady_clock::time_point accept_logged{};
    unsigned long accept_failures = 0;
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Server::~Server() {
    if (impl_) impl_->store.flush();
}

uint16_t Server::start() {
    Impl& s = *impl_;
    if (const std::string err = make_state_folder(s.options.state_dir); !err.empty())
        throw std::runtime_error(err);
    long holder = 0;
    std::string error;
    switch (s.lock.try_lock(s.options.state_dir + "/server.lock", holder, error)) {
    case files::FolderLock::Result::held:
        break;
    case files::FolderLock::Result::busy:
        throw std::runtime_error("the state folder " + s.options.state_dir +
                                 " is in use by another server" +
                                 (holder > 0 ? " (process " + std::to_string(holder) + ")" : ""));
    case files::FolderLock::Result::failed:
        throw std::runtime_error("cannot lock the state folder: " + error);
    }
    if (const std::string err = s.store.open(); !err.empty()) throw std::runtime_error(err);
    plan_descriptors(s.options, s.store.limits().open_files, s.options.log);
    s.setup_tls();
    s.setup_web();
    s.setup_origins();
    s.hub.load();
    const uint16_t port = s.listen();
    s.do_accept();
    s.sweep();
    return port;
}

void Server::run() {
    impl_->ioc.run();
    impl_->store.flush();
}

void Server::stop() {
    Impl* s = impl_.get();
    asio::post(s->ioc, [s] { s->begin_stop(); });
}

} // namespace server
