// brakvik_cut_and_resume: recorded games played by the real program, ended part-way and
// continued from the kept file with the rest of their keys; every continued game must end as
// the uninterrupted one did. Two ways of ending: the key script cut after a chosen key (the
// program ends at the next key it waits for), and SIGKILL at random moments, again and again
// along one game, most of them in the middle of keeping it. After every end the kept file
// must load.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/safe_file.h"
#include "keep/continue_file.h"
#include "keys/keyscript.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string program, data_dir;
bool verbose = false;
fs::path work;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_text(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary) << s;
}

// Keys from `from` on, in key notation.
std::string script_from(const std::vector<pc::Key>& keys, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < keys.size(); ++i)
        s += (keys[i].ahead ? "<ahead>" : "") + keys::key_token(keys[i]) + "\n";
    return s;
}

pid_t start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// The exit status, or 128 + the signal that ended it.
int finish(pid_t pid) {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

std::vector<std::string> game_args(const fs::path& state, const fs::path& keys,
                                   const fs::path& dump, bool resume) {
    std::vector<std::string> a = {program,
                                  "--video=headless",
                                  "--data=" + data_dir,
                                  "--state-dir=" + state.string(),
                                  "--keys=" + keys.string(),
                                  "--dump-state=" + dump.string()};
    a.push_back(resume ? "--continue" : "--new");
    return a;
}

struct Ending {
    int status = 0;
    nlohmann::json state;
};

// The kept file as the program will read it; fails the run when it does not load.
bool kept(const fs::path& state, keep::ContinueFile& f, std::string& why) {
    const files::ReadResult r =
        files::read_file((state / "continue.sav").string(), 1 << 20, files::Accept::regular);
    if (r.status != files::ReadStatus::ok) {
        why = "no continue.sav";
        return false;
    }
    why = keep::read_continue_file(r.bytes, true, f);
    return why.empty();
}

// Whether a continued game ended as the uninterrupted one: the game state always; the whole
// dump (screen included) unless it went on at a menu, whose screen is built afresh. When not,
// `why` says where they part.
bool same_end(const Ending& ref, const Ending& got, bool whole, std::string* why = nullptr) {
    if (got.status != ref.status) {
        if (why)
            *why = "status " + std::to_string(got.status) + ", not " + std::to_string(ref.status);
        return false;
    }
    const bool same = whole ? got.state == ref.state : got.state["game"] == ref.state["game"];
    if (!same && why) {
        const auto patch = nlohmann::json::diff(ref.state, got.state);
        *why = patch.empty() ? "" : patch[0].dump().substr(0, 200);
    }
    return same;
}

Ending run_to_end(const std::vector<std::string>& args, const fs::path& dump) {
    Ending e;
    e.status = finish(start(args));
    std::string text = read_text(dump);
    e.state = text.empty() ? nlohmann::json() : nlohmann::json::parse(text, nullptr, false);
    return e;
}

struct Totals {
    int cuts = 0, kills = 0, kills_mid_write = 0, failures = 0;
};

void fail(Totals& t, const std::string& name, const std::string& what) {
    std::fprintf(stderr, "FAIL %s: %s\n", name.c_str(), what.c_str());
    ++t.failures;
}

void play(const fs::path& script_path, int cuts, int kills, std::mt19937_64& rng, Totals& t) {
    const std::string name = script_path.stem().string();
    keys::KeyScript script;
    keys::KeyScriptError err;
    if (!keys::parse_key_script(read_text(script_path), script, err)) {
        fail(t, name, "script does not parse");
        return;
    }
    const std::vector<pc::Key>& keys = script.keys;
    const fs::path dir = work / name;
    fs::create_directories(dir);
    const fs::path state = dir / "state", dump = dir / "dump.json", rest = dir / "rest.keys";

    // The uninterrupted game, kept as it goes; it must end as the same game unkept.
    const auto t0 = Clock::now();
    fs::remove_all(state);
    const Ending ref = run_to_end(game_args(state, script_path, dump, false), dump);
    const double game_s = std::chrono::duration<double>(Clock::now() - t0).count();
    const Ending plain = run_to_end({program, "--video=headless", "--data=" + data_dir,
                                     "--keys=" + script_path.string(),
                                     "--dump-state=" + dump.string()},
                                    dump);
    if (!same_end(plain, ref, true)) fail(t, name, "keeping the game changed it");

    // Cut after key k: the program ends at the next key it waits for.
    const std::string header = keys::key_script_header(script.seed.value_or(0), script.input_comfort,
                                                      script.computer_levels);
    for (int i = 1; i <= cuts && keys.size() > 1; ++i) {
        const std::size_t k = keys.size() * static_cast<std::size_t>(i) /
                              static_cast<std::size_t>(cuts + 1);
        fs::remove_all(state);
        write_text(rest, header + script_from(std::vector<pc::Key>(keys.begin(),
                                                                   keys.begin() +
                                                                       static_cast<long>(k)),
                                              0));
        if (finish(start(game_args(state, rest, dump, false))) != 3) continue; // game over
        // Cut before the first throw: nothing to keep yet.
        if (!fs::exists(state / "continue.sav")) continue;
        keep::ContinueFile f;
        std::string why;
        if (!kept(state, f, why)) {
            fail(t, name, "cut at key " + std::to_string(k) + ": " + why);
            continue;
        }
        ++t.cuts;
        write_text(rest, script_from(keys, f.port->keys_read));
        const Ending got = run_to_end(game_args(state, rest, dump, true), dump);
        if (!same_end(ref, got, f.port->where == keep::Resume::throw_start, &why))
            fail(t, name, "cut at key " + std::to_string(k) + " (kept at key " +
                              std::to_string(f.port->keys_read) + ") ends differently: " + why);
    }

    // SIGKILL along one game, again and again: each time the game goes on from the file. The
    // kill comes after the program's start-up, at any moment of an eighth of the game.
    const auto s0 = Clock::now();
    write_text(rest, "");
    finish(start(game_args(dir / "none", rest, dump, false)));
    const double start_s = std::chrono::duration<double>(Clock::now() - s0).count();
    std::uniform_real_distribution<double> moment(start_s, start_s + game_s / 8);
    int done = 0;
    for (int chain = 0; done < kills && chain < 4 * kills; ++chain) {
        // A kill that comes before the game has kept anything new is a kill all the same;
        // after a few in a row the next comes later, so that every game gets to its end.
        int stalled = 0;
        fs::remove_all(state);
        std::size_t from = 0;
        bool resume = false, whole = true;
        for (int step = 0; step < 10000; ++step) {
            write_text(rest, resume ? script_from(keys, from) : header + script_from(keys, 0));
            if (resume) fs::copy_file(state / "continue.sav", dir / "before.sav",
                                      fs::copy_options::overwrite_existing);
            const pid_t pid = start(game_args(state, rest, dump, resume));
            std::this_thread::sleep_for(
                std::chrono::duration<double>(moment(rng) + start_s * (stalled / 3)));
            kill(pid, SIGKILL);
            int status = finish(pid);
            if (verbose)
                std::fprintf(stderr, "kill chain: step %d from key %zu, stalled %d: status %d\n",
                             step, from, stalled, status);
            if (status == 128 + SIGKILL && resume && !fs::exists(state / "continue.sav")) {
                // Killed after the game's orderly end had removed the file: that part again,
                // to its end.
                fs::copy_file(dir / "before.sav", state / "continue.sav");
                status = finish(start(game_args(state, rest, dump, resume)));
            }
            if (status != 128 + SIGKILL) {
                // It ended before the kill: the end of the chain.
                Ending got;
                got.status = status;
                got.state = nlohmann::json::parse(read_text(dump), nullptr, false);
                std::string why;
                if (!same_end(ref, got, whole, &why))
                    fail(t, name, "a game killed " + std::to_string(step) +
                                      " times ends differently: " + why);
                break;
            }
            ++done;
            ++t.kills;
            if (fs::exists(state / "continue.sav.tmp")) ++t.kills_mid_write;
            keep::ContinueFile f;
            std::string why;
            if (!fs::exists(state / "continue.sav") && !resume) { // killed before keeping
                ++stalled;
                continue;
            }
            if (!kept(state, f, why)) {
                fail(t, name, "after a kill: " + why);
                break;
            }
            stalled = resume && f.port->keys_read == from ? stalled + 1 : 0;
            resume = true;
            from = f.port->keys_read;
            whole = f.port->where == keep::Resume::throw_start;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Recorded games ended part-way and continued from the kept file."};
    int cuts = 10, kills = 0;
    uint64_t seed = 1;
    std::string work_dir;
    std::vector<std::string> scripts;
    cli.add_option("--brakvik", program, "the program")->required();
    cli.add_option("--data", data_dir, "the picture files")->required();
    cli.add_option("--work", work_dir,
                   "a folder for the runs (default: a new one in /dev/shm, where fsync costs "
                   "nothing and a kill is as sudden, else in $TMPDIR; removed at the end)");
    cli.add_option("--cuts", cuts, "cut points per game");
    cli.add_option("--kills", kills, "SIGKILLs per game, at least");
    cli.add_option("--seed", seed, "for the kill moments");
    cli.add_flag("--verbose", verbose, "a line for every kill");
    cli.add_option("scripts", scripts, "key scripts")->required();
    CLI11_PARSE(cli, argc, argv);
    if (work_dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                        : tmp                          ? tmp
                                                                       : "/tmp") +
                            "/brakvik-cut.XXXXXX";
        if (!mkdtemp(templ.data())) {
            std::perror("a work folder");
            return 2;
        }
        work = templ;
    } else {
        work = work_dir;
    }
    std::mt19937_64 rng(seed);
    Totals t;
    for (const std::string& s : scripts)
        play(s, cuts, kills, rng, t);
    std::printf("cut-and-resume: %zu games, %d cut points continued, %d kills (%d while the "
                "file was being written); %s\n",
                scripts.size(), t.cuts, t.kills, t.kills_mid_write,
                t.failures == 0 ? "every continued game ended as its uninterrupted run"
                                : "FAILURES");
    if (work_dir.empty()) fs::remove_all(work);
    return t.failures == 0 ? 0 : 1;
}
