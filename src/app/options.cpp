// Command-line parsing with CLI11.
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "rooms/connect.h"
#include "rooms/entry.h"

namespace app {

namespace {

const char* const key_help = R"(
Keys: F1-F10 as the menu bar shows them; letters, digits, Enter, Backspace and Esc when
the game asks for a number or a name; Space turns the help pages; F2 as the first key of a
name line on the entry screen makes that player a computer player.
Window: Alt+Enter or F11 toggles fullscreen, F12 saves a screenshot (PNG) here.
Terminal: Esc then 1..9, 0 types F1..F10 (for terminals that keep F1, F10 or F11 for
themselves); Ctrl+L redraws, Ctrl+Z suspends, Ctrl+C ends the game. Play needs 80x50.
Key notation (--keys, --record): a..z 0..9 and other printable characters type themselves,
and so do letters such as æ ø å Æ Ø Å (UTF-8: any character of code page 865);
<Space> <Enter> <Esc> <BS> <Tab> <F1>..<F12> <Up> <Down> <Left> <Right> <Home> <End>
<PgUp> <PgDn> <Ins> <Del> <lt> (for <), <xHH> (code page 865 code HH), <ahead> (typed ahead);
# starts a comment; a first line "# brakvik keys seed=N" sets the seed.
Exit status: 0 game ended, 1 start-up error, 2 bad command line, 3 headless keys used up,
130/143 interrupted.)";

template <typename E> using Choices = std::vector<std::pair<std::string, E>>;

// A value that must be one of a few words (any case); the message lists them in plain words.
template <typename E> CLI::Validator one_of(Choices<E> choices) {
    std::string names;
    for (const auto& [name, value] : choices)
        names += (names.empty() ? "" : "|") + name;
    auto check = [choices](std::string& value) -> std::string {
        std::string lower = value;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const auto& [name, e] : choices)
            if (name == lower) {
                value = std::to_string(static_cast<int>(e));
                return {};
            }
        std::string list;
        for (std::size_t i = 0; i < choices.size(); ++i)
            list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i].first;
        return "'" + value + "' is not one of " + list;
    };
    return CLI::Validator(check, names);
}

// Whether a file could be written at `path` as things stand, without creating or truncating
// it: empty when it could, else why not.
std::string output_problem(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return "needs a file name";
    const std::string cannot = "cannot write '" + path + "': ";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return cannot + "it is a folder";
        if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return cannot + std::strerror(errno);
        return {};
    }
    if (errno != ENOENT) return cannot + std::strerror(errno);
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    const std::string named = "the folder '" + folder.string() + "' ";
    if (stat(folder.c_str(), &st) != 0)
        return cannot + (errno == ENOENT ? named + "does not exist" : std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return cannot + "'" + folder.string() + "' is not a folder";
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return cannot + named + "does not let files be made in it";
    return {};
}

CLI::Validator writable_file() {
    return CLI::Validator(output_problem, "FILE");
}


// --host[=HOST:PORT], --join=CODE@HOST:PORT, --watch=CODE@HOST:PORT, and what goes with them.
void add_room_options(CLI::App& cli, rooms::Room& room) {
    auto* host = cli.add_option_function<std::string>(
                        "--host",
                        [&room](const std::string& v) {
                            room.mode = rooms::Room::Mode::host;
                            room.server = v;
                        },
                        "make a room for players elsewhere: on a server of this program's own, "
                        "or on the brakvik-server at HOST:PORT")
                     ->expected(0, 1)
                     ->option_text("[HOST:PORT]");
    auto split = [&room](rooms::Room::Mode mode) {
        return [&room, mode](const std::string& v) {
            room.mode = mode;
            const std::size_t at = v.find('@');
            room.code = v.substr(0, at);
            room.server = at == std::string::npos ? std::string() : v.substr(at + 1);
        };
    };
    auto* join = cli.add_option_function<std::string>("--join", split(rooms::Room::Mode::join),
                                                      "play in the room CODE on HOST:PORT")
                     ->option_text("CODE@HOST:PORT");
    auto* watch = cli.add_option_function<std::string>("--watch", split(rooms::Room::Mode::watch),
                                                       "watch the room CODE on HOST:PORT")
                      ->option_text("CODE@HOST:PORT");
    host->excludes(join)->excludes(watch);
    join->excludes(watch);
    cli.add_option("--name", room.names,
                   "a seat's name in a room; again for players sharing this keyboard")
        ->option_text("NAME");
    cli.add_option("--port", room.port, "the port of --host's own server (default: a free one)")
        ->check(CLI::Range(1, 65535))
        ->option_text("N");
    cli.add_option("--computers", room.computers, "a host's computer players, for scripts")
        ->check(CLI::Range(0, 5))
        ->option_text("N");
    cli.add_option("--start-with", room.start_with,
                   "a host starts the game once N seats are filled, for scripts")
        ->check(CLI::Range(2, 6))
        ->option_text("N");
}

std::string check_room(const Options& o) {
    const rooms::Room& r = o.room;
    if (r.mode == rooms::Room::Mode::none) {
        if (!r.names.empty() || r.port || r.computers || r.start_with)
            return "--name, --port, --computers and --start-with go with --host or --join";
        return {};
    }
    if (r.mode != rooms::Room::Mode::host || !r.server.empty()) {
        std::string host;
        uint16_t port = 0;
        bool tls = false;
        if (!rooms::split_server(r.server, host, port, tls))
            return "a room's server is written HOST:PORT (wss://HOST:PORT with TLS)";
    }
    if (r.mode != rooms::Room::Mode::host) {
        if (r.code.size() != 6) return "a room's code is six characters, as CODE@HOST:PORT";
        if (r.port || r.computers || r.start_with)
            return "--port, --computers and --start-with are a host's";
    } else if (!r.server.empty() && r.port) {
        return "--port names the port of --host's own server";
    }
    if (r.mode == rooms::Room::Mode::watch && !r.names.empty()) return "a watcher takes no seat (--name)";
    if (r.names.size() > 6) return "at most six names";
    for (const std::string& n : r.names)
        if (!rooms::seat_name(n))
            return n + " cannot be a name in the game: one word of 1 to 10 characters of its "
                       "code page";
    if (o.resume || o.fresh || o.load_file) return "a room's game is the room's: no --continue, --new or --load";
    return {};
}

} // namespace

std::optional<int> parse_options(int argc, char** argv, Options& out) {
    CLI::App cli{"Brakvik: a hot-seat property-trading game for two to six players.\n"
                 "Needs spillehi.raw, smlfntcp.raw and graf.raw in the data directory."};
    cli.footer(key_help);
    cli.set_version_flag("--version", "brakvik " BRAKVIK_VERSION);

    out.argv0 = argc > 0 ? argv[0] : "";
    cli.add_option("--video", out.video, "front end: auto (default), window, terminal, headless")
        ->transform(one_of(Choices<Video>{{"auto", Video::automatic},
                                          {"window", Video::window},
                                          {"terminal", Video::terminal},
                                          {"headless", Video::headless}}))
        ->option_text("auto|window|terminal|headless");
    cli.add_option("--seed", out.seed, "seed the random generator (default: the clock)")
        ->check(CLI::Range(uint32_t{0}, UINT32_MAX))
        ->option_text("N");
    cli.add_option("--keys", out.keys_file, "type the keys in FILE before the keyboard")
        ->check(CLI::ExistingFile)
        ->option_text("FILE");
    cli.add_option("--record", out.record_file, "write the seed and every key read to FILE")
        ->check(writable_file())
        ->option_text("FILE");
    cli.add_option("--data", out.data_dir,
                   "folder of the picture files (default: here if they are, else the "
                   "installed ones)")
        ->check(CLI::ExistingDirectory)
        ->option_text("DIR");
    cli.add_option("--screenshot", out.screenshot_file, "at exit, write the screen as PNG")
        ->check(writable_file())
        ->option_text("FILE");
    cli.add_option("--dump-screen", out.dump_screen_file, "at exit, write the text screen (UTF-8)")
        ->check(writable_file())
        ->option_text("FILE");
    cli.add_option("--dump-state", out.dump_state_file, "at exit, write the game state as JSON")
        ->check(writable_file())
        ->option_text("FILE");
    cli.add_option("--scale", out.scale,
                   "window size as a multiple of 640x480 (default: as last time)")
        ->check(CLI::Range(1, 16))
        ->option_text("N");
    cli.add_flag("--fullscreen", out.fullscreen, "start in fullscreen");
    cli.add_flag("--integer-scale", out.integer_scale, "scale the window picture by whole numbers");
    cli.add_option("--cpu-delay", out.cpu_delay_ms,
                   "pause before each key a computer player types, in a window or a terminal "
                   "(default 500)")
        ->check(CLI::Range(0, 60000))
        ->option_text("MS");
    cli.add_option("--cpu-read", out.cpu_read_ms,
                   "time to read a screen before a computer player's key leaves it: MS, and a "
                   "tenth of it a changed row, at most four times MS a screen and six times MS "
                   "a turn (default 600; headless 0; 0: off)")
        ->check(CLI::Range(0, 60000))
        ->option_text("MS");
    cli.add_option("--term-gfx", out.term_gfx,
                   "graphics in the terminal: auto (ask it, default), kitty, sixel, blocks, "
                   "text (the board as text)")
        ->transform(one_of(Choices<TermGfx>{{"auto", TermGfx::automatic},
                                            {"kitty", TermGfx::kitty},
                                            {"sixel", TermGfx::sixel},
                                            {"blocks", TermGfx::blocks},
                                            {"text", TermGfx::text}}))
        ->option_text("auto|kitty|sixel|blocks|text");
    auto* resume = cli.add_flag("--continue", out.resume,
                                "go on with the unfinished game at once (no help pages)");
    auto* fresh = cli.add_flag("--new", out.fresh,
                               "start a new game; the unfinished one is replaced when its "
                               "first throw starts");
    auto* load = cli.add_option("--load", out.load_file,
                                "go on from a saved game: continue.sav, or its 12 blocks alone")
                     ->check(CLI::ExistingFile)
                     ->option_text("FILE");
    resume->excludes(fresh)->excludes(load);
    fresh->excludes(load);
    cli.add_option("--state-dir", out.state_dir,
                   "where the unfinished game is kept (default: $XDG_STATE_HOME/brakvik, "
                   "else ~/.local/state/brakvik)")
        ->check([](const std::string& v) { return v.empty() ? "needs a folder" : ""; })
        ->option_text("DIR");

    add_room_options(cli, out.room);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return 2;
    }
    if (const std::string why = check_room(out); !why.empty()) {
        std::fprintf(stderr, "brakvik: %s\n", why.c_str());
        return 2;
    }
    return std::nullopt;
}

} // namespace app
