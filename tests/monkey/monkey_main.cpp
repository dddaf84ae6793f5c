// brakvik_monkey: plays whole games with random keys, seed after seed, checking the game's
// invariants after every throw. A fault prints the seed and writes the key script that
// replays it; a crash does the same from the signal or sanitizer handler.
#include <CLI/CLI.hpp>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "monkey_game.h"

namespace {

std::string fail_dir = ".";
std::string data_dir;

std::string script_path(uint64_t seed) {
    return fail_dir + "/monkey-" + std::to_string(seed) + ".keys";
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void print_reproduction(uint64_t seed, const std::string& path) {
    std::fprintf(stderr,
                 "monkey: seed %" PRIu64 "; key script: %s\n"
                 "monkey: replay: brakvik --video=headless --data=%s --keys=%s\n"
                 "monkey: or again: brakvik_monkey --data=%s --seed=%" PRIu64 " --games=1\n",
                 seed, path.c_str(), data_dir.c_str(), path.c_str(), data_dir.c_str(), seed);
}

// Crash: write what the game had read so far, with async-signal-safe calls only.
char crash_path[4096];

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void dump_on_crash() {
    static volatile sig_atomic_t once = 0;
    if (once) return;
    once = 1;
    std::size_t len = 0;
    const char* script = monkey::current_script(len);
    char seed[32];
    std::snprintf(seed, sizeof seed, "%" PRIu64, monkey::current_seed());
    std::snprintf(crash_path, sizeof crash_path, "%s/monkey-%s.keys", fail_dir.c_str(), seed);
    const int fd = ::open(crash_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0 && script) {
        write_all(fd, script, len);
        ::close(fd);
    }
    const char* parts[] = {"\nmonkey: CRASH with seed ",
                           seed,
                           "; the keys read so far: ",
                           crash_path,
                           "\nmonkey: replay: brakvik --video=headless --data=",
                           data_dir.c_str(),
                           " --keys=",
                           crash_path,
                           "\n"};
    for (const char* p : parts)
        write_all(2, p, std::strlen(p));
}

void on_signal(int sig) {
    dump_on_crash();
    if (sig == SIGALRM) write_all(2, "monkey: a game took too long (hang?)\n", 37);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace

// The sanitizers call this before they end the process.
extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

// GCC links UndefinedBehaviorSanitizer as a runtime of its own beside AddressSanitizer's, with
// its own list of death callbacks: register there too.
void set_death_callbacks() {
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(dump_on_crash);
    if (void* ubsan = ::dlopen("libubsan.so.1", RTLD_LAZY | RTLD_NOLOAD)) {
        using Setter = void (*)(void (*)(void));
        if (auto set = reinterpret_cast<Setter>(::dlsym(ubsan, "__sanitizer_set_death_callback")))
            set(dump_on_crash);
    }
}

int main(int argc, char** argv) {
    CLI::App cli{"Plays whole games with random keys and checks the game after every throw."};
    uint64_t first_seed = 1;
    uint64_t games = 0;
    uint64_t throws = 0;
    uint64_t keys = 0;
    unsigned verify_every = 0;
    unsigned game_timeout_s = 120;
    double report_s = 0;
    bool verbose = false;
    std::string write_keys;
    std::string dump_state;
    monkey::GameLimits limits;
    data_dir = BRAKVIK_BUILD_DIR;
    cli.add_option("--data", data_dir, "where the picture files are");
    cli.add_option("--seed", first_seed, "the first game's seed; the next games take the next");
    cli.add_option("--games", games, "stop after this many games");
    cli.add_option("--throws", throws, "stop once this many throws were played in all");
    cli.add_option("--keys", keys, "stop once this many keys were typed in all");
    cli.add_option("--max-keys", limits.max_keys, "keys per game before it is stopped");
    cli.add_option("--max-throws", limits.max_throws, "throws per game before it is stopped");
    cli.add_option("--stuck", limits.stuck_keys, "keys without a throw that count as a fault");
    cli.add_option("--ahead", limits.ahead_per_mille,
                   "per mille chance of a key typed ahead at each pause");
    cli.add_option("--computers", limits.computer_per_mille,
                   "per mille chance that a name line makes a computer player (F2)");
    cli.add_option("--verify-every", verify_every,
                   "replay every Nth game from its script and compare the end state");
    cli.add_option("--game-timeout", game_timeout_s, "seconds one game may take (0: no limit)");
    cli.add_option("--fail-dir", fail_dir, "where failing key scripts are written");
    cli.add_option("--write-keys", write_keys, "write the last game's key script here");
    cli.add_option("--dump-state", dump_state, "write the last game's end state here");
    cli.add_option("--report", report_s, "print progress every this many seconds");
    cli.add_flag("--verbose", verbose, "a line for every game");
    cli.add_option("--kill", limits.kill_per_million,
                   "kill and continue: per million chance at each wait that the game is ended "
                   "as by SIGKILL and goes on from its kept file");
    cli.add_option("--state-dir", limits.state_dir,
                   "where the game is kept with --kill (default: a new folder in /dev/shm "
                   "or $TMPDIR, removed at the end)");
    CLI11_PARSE(cli, argc, argv);
    std::string own_state_dir;
    if (limits.kill_per_million && limits.state_dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : tmp ? tmp : "/tmp";
        std::string templ = base + "/brakvik-monkey.XXXXXX";
        if (!mkdtemp(templ.data())) {
            std::perror("monkey: a folder for the kept game");
            return 2;
        }
        limits.state_dir = own_state_dir = templ;
    }
    if (games == 0 && throws == 0 && keys == 0) games = 1;
    limits.keep_state = verify_every > 0 || !dump_state.empty();

    set_death_callbacks();
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS, SIGALRM})
        ::signal(sig, on_signal);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last_report = start;
    uint64_t n_games = 0, n_throws = 0, n_keys = 0, winners = 0, quits = 0, stopped = 0,
             thrown_out = 0, kills = 0;
    int status = 0;
    for (uint64_t seed = first_seed;; ++seed) {
        if (games && n_games >= games) break;
        if (throws && n_throws >= throws) break;
        if (keys && n_keys >= keys) break;
        ::alarm(game_timeout_s);
        const monkey::GameResult r = monkey::play_game(seed, data_dir, limits);
        ::alarm(0);
        ++n_games;
        n_throws += r.throws;
        n_keys += r.keys;
        thrown_out += static_cast<uint64_t>(r.thrown_out);
        kills += r.kills;
        (r.status == 3 ? stopped : r.winner ? winners : quits) += 1;
        if (verbose)
            std::printf("game %" PRIu64 ": %" PRIu64 " throws, %" PRIu64
                        " keys, %s, %d thrown out\n",
                        seed, r.throws, r.keys,
                        r.status == 3 ? "stopped"
                        : r.winner    ? "won"
                                      : "quit",
                        r.thrown_out);
        if (!write_keys.empty()) write_file(write_keys, r.script);
        if (!dump_state.empty()) write_file(dump_state, r.state_json);
        if (!r.faults.empty()) {
            std::fprintf(stderr,
                         "monkey: FAULT in game %" PRIu64 " after %" PRIu64 " throws and %" PRIu64
                         " keys:\n",
                         seed, r.throws, r.keys);
            for (const std::string& f : r.faults)
                std::fprintf(stderr, "  %s\n", f.c_str());
            write_file(script_path(seed), r.script);
            // The last keys before the fault, for a first look.
            const std::size_t from =
                r.script.size() > 400 ? r.script.rfind('\n', r.script.size() - 400) : 0;
            std::fprintf(stderr, "monkey: the script ends with:\n%s\n",
                         r.script.c_str() + (from == std::string::npos ? 0 : from));
            print_reproduction(seed, script_path(seed));
            status = 1;
            break;
        }
        // A game killed along the way does not replay from its keys alone.
        if (verify_every && n_games % verify_every == 0 && r.kills == 0 &&
            !r.throw_limit) {
            int replay_status = 0;
            const std::string again = monkey::replay_state(r.script, data_dir, replay_status);
            if (again != r.state_json || replay_status != r.status) {
                std::fprintf(stderr,
                             "monkey: FAULT: game %" PRIu64 " replayed from its key script "
                             "ends differently (status %d, then %d)\n",
                             seed, r.status, replay_status);
                write_file(script_path(seed), r.script);
                write_file(script_path(seed) + ".played.json", r.state_json);
                write_file(script_path(seed) + ".replayed.json", again);
                print_reproduction(seed, script_path(seed));
                status = 1;
                break;
            }
        }
        if (report_s > 0 &&
            std::chrono::duration<double>(Clock::now() - last_report).count() > report_s) {
            last_report = Clock::now();
            std::fprintf(stderr,
                         "monkey: %" PRIu64 " games, %" PRIu64 " throws, %" PRIu64 " keys so far\n",
                         n_games, n_throws, n_keys);
        }
    }
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("monkey: %" PRIu64 " games (seeds %" PRIu64 "-%" PRIu64 "), %" PRIu64
                " throws, %" PRIu64 " keys in %.1f s: %.0f throws/s, %.0f keys/s\n"
                "monkey: %" PRIu64 " won, %" PRIu64 " quit, %" PRIu64
                " stopped at the key limit; %" PRIu64 " players thrown out; %" PRIu64
                " times killed and continued; %s\n",
                n_games, first_seed, first_seed + n_games - 1, n_throws, n_keys, secs,
                n_throws / secs, n_keys / secs, winners, quits, stopped, thrown_out, kills,
                status == 0 ? "clean" : "FAULT");
    if (!own_state_dir.empty()) std::filesystem::remove_all(own_state_dir);
    return status;
}
