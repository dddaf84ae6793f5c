// What a room server is told: where to listen, where to keep rooms, its limits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct ServerOptions {
    std::string bind = "0.0.0.0";
    uint16_t port = 7353;
    std::string state_dir;                // rooms/ and the lock live here
    std::optional<std::string> web_dir;   // files served over plain HTTP(S) GET
    std::optional<std::string> tls_cert;  // with tls_key: the port speaks TLS only
    std::optional<std::string> tls_key;

    // The first character of every room code this server makes (one of the codes' alphabet):
    // servers behind one load balancer get one each, and it routes by the code.
    std::optional<char> code_prefix;

    unsigned max_rooms = 2000;
    unsigned max_connections = 10000;
    unsigned max_connections_per_address = 64;
    unsigned max_spectators_per_room = 200;
    unsigned max_spectators_per_address = 32;
    double keys_per_second = 20, key_burst = 40;
    // Rooms made and joins refused (unknown codes, tokens that do not match, rooms full), per
    // address; good joins and rejoins with a seat's token take nothing.
    double joins_per_minute = 30, join_burst = 10;
    // A connection's other messages. Past the bucket, host commands, pings and game-overs end
    // the connection; hashes are only dropped, as a copy playing computers' throws at full
    // speed may send them faster than any rate a person sets.
    double host_commands_per_second = 10, host_command_burst = 60;
    double hashes_per_second = 50, hash_burst = 500;
    double pings_per_second = 1, ping_burst = 10;
    double game_overs_per_second = 0.1, game_over_burst = 4;
    double keep_finished_minutes = 60;
    double keep_idle_hours = 168;
    std::size_t max_queue_bytes = 1u << 20; // a connection's unsent messages
    // A write to a connection (a message, a piece of a file) that waits longer than this for
    // the peer to read ends the connection at once.
    double write_timeout_s = 30;
    unsigned max_web_responses = 256; // files of web_dir sent at once; past it, 503 and retry
    // Pages of other origins ("https://host[:port]") that may open a room's WebSocket; the
    // server's own always may.
    std::vector<std::string> allowed_origins;

    // One line per event of note; stderr when unset.
    std::function<void(const std::string&)> log;
};

} // namespace server
