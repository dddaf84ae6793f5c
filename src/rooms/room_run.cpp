// A room's game on this copy. The lobby has a machine of its own, so that nothing of it
// (keys read, the screen) is part of the game every copy plays alike.
#include "rooms/room_run.h"

#include <cstdio>
#include <memory>

#include "brakvik.h"
#include "files/folders.h"
#include "files/safe_file.h"
#include "game/hooks.h"
#include "keep/game_keeper.h"
#include "keep/state_storage.h"
#include "net/host_addresses.h"
#include "pc/dos.h"
#include "players/game_machine.h"
#include "rooms/connect.h"
#include "rooms/entry.h"
#include "rooms/lobby.h"
#include "rooms/room_keys.h"
#include "rooms/seats.h"
#include "tilvalg.h"

#ifndef __EMSCRIPTEN__
#include "server/own_server.h"
#endif

namespace rooms {

namespace {

#ifdef __EMSCRIPTEN__
// The page hosts no server: its rooms are made on one.
struct OwnServer {
    uint16_t port() const { return 0; }
};
std::unique_ptr<OwnServer> start_own_server(int, const std::string&, std::string& error) {
    error = "the page cannot host a room";
    return nullptr;
}
#else
using server::OwnServer;
using server::start_own_server;
#endif

constexpr int refused_status = 1;
constexpr int usage_status = 2;

RoomSession::Role role_of(Room::Mode m) {
    return m == Room::Mode::host    ? RoomSession::Role::host
           : m == Room::Mode::watch ? RoomSession::Role::watcher
                                    : RoomSession::Role::player;
}

// How others join: a command for each address this machine has, or the server's own.
std::vector<std::string> join_lines(const Room& room, const std::string& code, uint16_t own_port) {
    std::vector<std::string> lines;
    if (room.server.empty()) {
        for (const std::string& a : net::reachable_addresses()) {
            if (lines.size() == 3) break;
            lines.push_back("Join: brakvik --join=" + code + "@" + a + ":" + std::to_string(own_port));
        }
    } else {
        lines.push_back("Join: brakvik --join=" + code + "@" + room.server);
    }
    return lines;
}

// The game as a fresh process starts it, for a copy built again.
void fresh_game() {
    frigjoer_blokker();
    nullstill_spill();
}

} // namespace

int run_room(const RoomRun& r) {
    const Room& room = r.room;
    pc::Frontend& fe = r.frontend;

    std::vector<std::string> names;
    for (const std::string& n : room.names)
        names.push_back(seat_name(n).value_or(std::string())); // checked with the options
    if (names.empty() && room.mode != Room::Mode::watch && r.headless) {
        std::fprintf(stderr, "brakvik: a room without a player at the keyboard needs --name\n");
        return usage_status;
    }

    // Where this client keeps the room's seats and its copy of the game.
    const bool keeps = !r.headless || r.state_dir;
    const std::string state = keeps ? files::state_dir(r.state_dir) : std::string();
    if (!state.empty()) files::make_state_dir(state);

    std::string host;
    uint16_t port = 0;
    bool tls = false;
    std::unique_ptr<OwnServer> own;
    if (room.mode == Room::Mode::host && room.server.empty()) {
        std::string error;
        const std::string server_dir = state.empty() ? std::string() : state + "/server";
        own = start_own_server(room.port, server_dir, error);
        if (!own) {
            std::fprintf(stderr, "brakvik: cannot start a room server: %s\n", error.c_str());
            return refused_status;
        }
        host = "127.0.0.1";
        port = own->port();
    } else {
        split_server(room.server, host, port, tls); // checked with the options
    }

    // The server as the player named it, for what he is told of it.
    const std::string server_name =
        room.server.empty() ? host + ":" + std::to_string(port) : room.server;

    std::optional<net::RoomCode> code;
    KeptRoom kept;
    // Seats kept by an earlier client under the room's code alone, whatever its server.
    std::string code_only;
    if (room.mode != Room::Mode::host) {
        code = net::RoomCode::parse(room.code);
        if (!code) {
            std::fprintf(stderr, "brakvik: %s is not a room's code\n", room.code.c_str());
            return usage_status;
        }
        if (!state.empty()) kept = read_kept_room(room_folder(state, host, port, *code));
        if (!state.empty() && room.mode == Room::Mode::join && kept.seats.empty()) {
            // Which server they came from cannot be known: they go to the first one they are
            // taken back at, and the folder becomes that server's (below).
            KeptRoom old = read_kept_room(code_only_folder(state, *code));
            if (!old.seats.empty()) {
                kept.seats = std::move(old.seats);
                code_only = code_only_folder(state, *code);
            }
        }
        if (room.mode != Room::Mode::join) kept.seats.clear();
    }
    const std::vector<net::SeatClaim> claims = kept.seats;

    std::unique_ptr<RoomSession> session;
    {
        pc::Machine lobby_machine(fe);
        dos::bind(&lobby_machine);
        try {
            if (names.empty() && claims.empty() && room.mode != Room::Mode::watch) {
                names = ask_names(lobby_machine);
                if (names.empty()) {
                    dos::bind(nullptr);
                    return 0;
                }
            }
            session = std::make_unique<RoomSession>(room_connector(host, port, tls),
                                                    [&fe] { fe.wake(); }, role_of(room.mode),
                                                    names, code, claims, "brakvik", server_name,
                                                    kept.seed);
            LobbyOptions lo;
            lo.computers = room.computers;
            lo.start_with = room.start_with;
            lo.interactive = !r.headless;
            const uint16_t own_port = own ? own->port() : 0;
            lo.join_lines = [&room, own_port](const std::string& c) {
                return join_lines(room, c, own_port);
            };
            const LobbyEnd end = run_lobby(lobby_machine, *session, lo);
            if (end == LobbyEnd::refused) {
                dos::bind(nullptr);
                std::fprintf(stderr, "brakvik: room %s: %s\n",
                             std::string(session->code().text()).c_str(), session->refused().c_str());
                return refused_status;
            }
            if (end == LobbyEnd::left) {
                dos::bind(nullptr);
                session->finish(std::nullopt);
                return 0;
            }
        } catch (const pc::ProgramExit& e) {
            dos::bind(nullptr);
            if (session) session->finish(std::nullopt);
            return e.status;
        }
        dos::bind(nullptr);
    }
    // Nothing is kept of a room before its server welcomed this client as the room asked for.
    const std::string folder =
        state.empty() ? std::string() : room_folder(state, host, port, session->code());
    if (!state.empty()) {
        // The server took the code-only folder's seats: it is theirs.
        if (!code_only.empty()) move_code_only_folder(code_only, folder);
        keep_room(folder, session->seats(), session->seed());
        // In a browser the folder is the page's storage: the tokens must be there for a reload.
        keep::state_files_changed();
    }

    int status = 0;
    bool ended = false;
    uint32_t throws = 0;
    bool first = true;
    std::vector<pc::Key> script = r.script;
    const bool scripted = !script.empty();
    for (;;) {
        if (!first) fresh_game();
        players::Computers computers;
        RoomKeys keys(*session, computers, std::move(script), scripted);
        std::unique_ptr<keep::GameKeeper> keeper;
        if (!state.empty()) {
            keep::KeeperOptions k;
            k.dir = folder;
            files::make_state_dir(k.dir);
            k.begin = keep::Begin::fresh;
            k.ask_when_busy = false;
            k.computers = &computers;
            // Caught up from the log, the copy is kept from where it has got.
            k.hold_off = [&keys] { return keys.catching_up(); };
            k.after_change = [](const std::string&) { keep::state_files_changed(); };
            keeper = std::make_unique<keep::GameKeeper>(std::move(k));
            std::string error;
            if (!keeper->prepare(error)) keeper.reset();
        }
        bool rebuild = false;
        {
            // The status line is the room's own: no note of the hurry on it. Every copy reads
            // keys alike: a room plays with the input comforts and the levels on.
            players::Pace pace = r.pace;
            pace.note = false;
            players::GameMachine game_machine(
                fe, players::GameSetup{keys, pace, r.data_dir, session->seed(),
                                       Porttilvalg{true, true}, {},
                                       first ? &r.recording : nullptr});
            pc::Machine& m = game_machine.machine();
            keys.restart(m);
            throws = 0;
            std::vector<game::Hook> hooks;
            hooks.push_back(game::Hook::add<void>(runde_kroker, [&] {
                ++throws;
                if (!m.catching_up())
                    session->send(net::StateHash{throws, state_hash(m, computers, throws)});
            }));
            if (keeper) keeper->install(m);
            std::function<void()> before_end = slutt_krok;
            hooks.push_back(game::Hook::set<void>(slutt_krok, [&ended, before_end] {
                ended = true;
                if (before_end) before_end();
            }));
            try {
                brakvik();
            } catch (const pc::ProgramExit& e) {
                status = e.status;
            } catch (const RoomRebuild&) {
                rebuild = true;
                // A script types on in the copy built again from where it had got.
                script = keys.rest_of_script();
            }
            hooks.clear();
            if (keeper) keeper->uninstall();
            if (!rebuild) {
                std::optional<net::GameOver> over;
                if (ended) over = net::GameOver{throws, state_hash(m, computers, throws)};
                session->finish(over);
                if (r.at_end) r.at_end(m);
            }
        }
        first = false;
        if (!rebuild) break;
        std::fprintf(stderr, "brakvik: room %s: this copy went out of step; built again from the log\n",
                     std::string(session->code().text()).c_str());
    }
    if (!session->refused().empty() && !ended)
        std::fprintf(stderr, "brakvik: room %s: %s\n", std::string(session->code().text()).c_str(),
                     session->refused().c_str());
    return status;
}

} // namespace rooms
