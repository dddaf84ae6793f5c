// brakvik-server: the room server's command line, its log on stderr and an orderly stop on
// SIGINT or SIGTERM.
#include <CLI/CLI.hpp>
#include <pthread.h>
#include <signal.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "net/room_code.h"
#include "server/origin.h"
#include "server/server.h"
#include "server/state_folder.h"

namespace {

void log_line(const std::string& line) {
    static std::mutex mutex;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "brakvik-server: %s %s\n", when, line.c_str());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv) {
    server::ServerOptions o;
    CLI::App app{"brakvik-server: rooms for Brakvik games over the network", "brakvik-server"};
    app.set_version_flag("--version", std::string("brakvik-server ") + BRAKVIK_VERSION);
    std::string web, cert, key;
    app.add_option("--bind", o.bind, "Address to listen on")->capture_default_str();
    app.add_option("--port", o.port, "TCP port (0: any free port)")->capture_default_str();
    app.add_option("--state-dir", o.state_dir, "Folder of the rooms (default: " +
                                                   server::default_state_dir() + ")");
    app.add_option("--web", web, "Serve the files of this folder over HTTP GET");
    app.add_option("--tls-cert", cert, "TLS certificate chain (PEM); with --tls-key");
    app.add_option("--tls-key", key, "TLS private key (PEM); with --tls-cert");
    app.add_option("--max-rooms", o.max_rooms, "Rooms at most")->capture_default_str()
        ->check(CLI::Range(1u, 1000000u));
    app.add_option("--max-connections", o.max_connections, "Connections at most")
        ->capture_default_str()->check(CLI::Range(1u, 1000000u));
    app.add_option("--max-connections-per-address", o.max_connections_per_address,
                   "Connections from one address at most")
        ->capture_default_str()->check(CLI::Range(1u, 1000000u));
    app.add_option("--max-spectators-per-room", o.max_spectators_per_room,
                   "Spectators of one room at most")
        ->capture_default_str()->check(CLI::Range(0u, 1000000u));
    app.add_option("--max-spectators-per-address", o.max_spectators_per_address,
                   "Spectators from one address at most, over all rooms")
        ->capture_default_str()->check(CLI::Range(0u, 1000000u));
    app.add_option("--keys-per-second", o.keys_per_second,
                   "Keys a connection may send a second (twice as many at once)")
        ->capture_default_str()->check(CLI::Range(1.0, 10000.0));
    app.add_option("--joins-per-minute", o.joins_per_minute,
                   "Rooms made and joins refused a minute from one address (good joins "
                   "and rejoins are not counted)")
        ->capture_default_str()->check(CLI::Range(1.0, 100000.0));
    app.add_option("--keep-finished", o.keep_finished_minutes,
                   "Minutes a finished room is kept")
        ->capture_default_str()->check(CLI::Range(0.0, 1e6));
    app.add_option("--keep-idle", o.keep_idle_hours, "Hours a room with no activity is kept")
        ->capture_default_str()->check(CLI::Range(0.0, 1e6));
    app.add_option("--write-timeout", o.write_timeout_s,
                   "Seconds a write to a connection may wait for the peer to read before the "
                   "connection is cut")
        ->capture_default_str()->check(CLI::Range(1.0, 3600.0));
    app.add_option("--max-web-responses", o.max_web_responses,
                   "Files of --web sent at once at most (past it: 503, try again)")
        ->capture_default_str()->check(CLI::Range(1u, 100000u));
    app.add_option("--allow-origin", o.allowed_origins,
                   "A web page's origin (scheme://host[:port]) that may open rooms here, "
                   "besides the server's own; repeatable")
        ->check([](const std::string& v) {
            return server::parse_origin(v) ? std::string() : "an origin: scheme://host[:port]";
        });
    std::string prefix;
    app.add_option("--code-prefix", prefix,
                   "First character of every room code made here, so that a load balancer "
                   "can route by code (one of " + std::string(net::room_code_alphabet) + ")")
        ->check([](const std::string& v) {
            const std::string upper = v.size() == 1 ? std::string(1, static_cast<char>(std::toupper(
                                                          static_cast<unsigned char>(v[0]))))
                                                    : v;
            return upper.size() == 1 && net::room_code_alphabet.find(upper[0]) != std::string::npos
                       ? std::string()
                       : "one character of the room codes' alphabet";
        });
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    if (cert.empty() != key.empty()) {
        std::fprintf(stderr, "brakvik-server: --tls-cert and --tls-key go together\n");
        return 2;
    }
    if (!prefix.empty()) o.code_prefix = static_cast<char>(std::toupper(static_cast<unsigned char>(prefix[0])));
    if (!web.empty()) o.web_dir = web;
    if (!cert.empty()) {
        o.tls_cert = cert;
        o.tls_key = key;
    }
    o.key_burst = 2 * o.keys_per_second;
    o.join_burst = std::max(1.0, o.joins_per_minute / 3);
    o.log = log_line;

    // Signals are taken by one thread of their own, so the server stops in order.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        server::Server s(o);
        const uint16_t port = s.start();
        std::fprintf(stderr, "brakvik-server: listening on %s:%u\n", o.bind.c_str(), port);
        std::fflush(stderr);
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&signals, &sig);
            if (sig != SIGUSR1) {
                log_line(std::string("stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
                s.stop();
            }
        });
        s.run();
        pthread_kill(waiter.native_handle(), SIGUSR1);
        waiter.join();
        log_line("stopped");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brakvik-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
