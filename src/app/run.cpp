// One run of the game: picks the front end, prepares the machine, runs the game until it
// ends, and writes the dumps that were asked for.
#include "app/run.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "app/data_dir.h"
#include "app/frontend_choice.h"
#include "app/screenshot.h"
#include "brakvik.h"
#include "files/folders.h"
#include "files/safe_file.h"
#include "game/hooks.h"
#include "keep/game_keeper.h"
#include "keep/history_page.h"
#include "keep/state_storage.h"
#include "keys/keyscript.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "players/computers.h"
#include "players/game_machine.h"
#include "players/paced_source.h"
#include "players/reading_pace.h"
#include "rooms/room_run.h"
#include "tilvalg.h"
#include "view/dumps.h"

namespace app {

namespace {

constexpr int usage_status = 2;

// Far beyond any game's keys; a device that never ends (/dev/zero) is refused at this size
// instead of filling the memory. A player may name a pipe, so it is read as a stream.
constexpr std::size_t max_script_mb = 64;

// Empty when the script at `path` was read whole into `out`, else why not.
std::string read_script(const std::string& path, std::vector<uint8_t>& out) {
    files::ReadResult r = files::read_file(path, max_script_mb << 20, files::Accept::stream);
    if (r.status == files::ReadStatus::too_large)
        return "more than the " + std::to_string(max_script_mb) + " MB a key script may have";
    if (r.status != files::ReadStatus::ok) return r.error;
    out = std::move(r.bytes);
    return {};
}

// A dump or screenshot is written whole or not at all; a failure is said, and the game's
// status stays what it was.
void say_unwritten(const std::string& error) {
    if (!error.empty()) std::fprintf(stderr, "brakvik: cannot write %s\n", error.c_str());
}

// The dumps and the screenshot asked for, of the machine as the game left it.
void write_dumps(const Options& o, pc::Machine& m) {
    if (!o.dump_screen_file.empty())
        say_unwritten(files::write_output_file(o.dump_screen_file, view::screen_text(m)));
    if (!o.dump_state_file.empty())
        say_unwritten(files::write_output_file(o.dump_state_file, view::state_json(m)));
    if (!o.screenshot_file.empty()) say_unwritten(write_screenshot(m, o.screenshot_file));
}

// A player at a window or a terminal starts every throw with an empty keyboard: what was
// typed before the throw or during its dice and walk never acts in it (scripts keep every
// key). The hooks go with the handles.
std::vector<game::Hook> fresh_keyboard_each_throw() {
    std::vector<game::Hook> hooks;
    hooks.push_back(
        game::Hook::add<void>(runde_kroker, [] { dos::machine().start_throw_input(); }));
    hooks.push_back(
        game::Hook::set<void>(spilleskjerm_krok, [] { dos::machine().end_throw_input(); }));
    return hooks;
}

// Headless runs (tests, replays) are kept only when asked to, so that they never touch the
// player's own state folder; a game loaded there is kept only in a folder named for it.
std::optional<keep::KeeperOptions> keeper_options(const Options& o, Video video) {
    const bool headless = video == Video::headless;
    const bool asked = o.state_dir || o.resume || o.load_file;
    if (headless && !asked) return std::nullopt;
    keep::KeeperOptions k;
    k.dir = files::state_dir(o.state_dir);
    k.begin = o.resume ? keep::Begin::resume : o.fresh ? keep::Begin::fresh : keep::Begin::ask;
    k.load_file = o.load_file;
    k.load_over = !headless ? keep::LoadOver::ask : o.state_dir ? keep::LoadOver::replace : keep::LoadOver::never;
    return k;
}

} // namespace

int run(const Options& o) {
    keys::KeyScript script;
    if (!o.keys_file.empty()) {
        std::vector<uint8_t> bytes;
        if (const std::string why = read_script(o.keys_file, bytes); !why.empty()) {
            std::fprintf(stderr, "brakvik: cannot read %s: %s\n", o.keys_file.c_str(), why.c_str());
            return usage_status;
        }
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        keys::KeyScriptError err;
        if (!keys::parse_key_script(text, script, err)) {
            std::fprintf(stderr, "brakvik: %s:%d:%d: %s\n", o.keys_file.c_str(), err.line,
                         err.column, err.message.c_str());
            return usage_status;
        }
    }
    const uint32_t seed = o.seed ? *o.seed : script.seed ? *script.seed : pc::clock_seed();

    keys::Recording recording;
    if (!o.record_file.empty()) {
        std::string error;
        if (!recording.open(o.record_file, error)) {
            std::fprintf(stderr, "brakvik: cannot write %s\n", error.c_str());
            return usage_status;
        }
    }

    // Found nowhere: the game itself says so from the current folder (or the one given).
    const DataSearch data = find_data_dir(data_places(o.data_dir, o.argv0.c_str()));
    if (!data.found) std::fputs(not_found_note(data).c_str(), stderr);
    const std::string data_dir = data.found ? *data.found : o.data_dir ? *o.data_dir : ".";

    Video video = Video::automatic;
    std::unique_ptr<pc::Frontend> fe = make_frontend(o, video);
    if (!fe) return usage_status;
    // A player at the keyboard has the input comforts; a script gets the keys' meaning it was
    // recorded with.
    const bool input_comfort =
        o.keys_file.empty() ? video != Video::headless : script.input_comfort;
    // The same for the computers' levels: a person has them, a script as it was recorded.
    const bool computer_levels =
        o.keys_file.empty() ? video != Video::headless : script.computer_levels;

    // Headless runs are for scripts and tests: no one to follow the computers there. The
    // reading time for what a computer's key takes away, headless only when asked.
    const bool headless = video == Video::headless;
    players::Pace pace;
    pace.pause_ms = headless ? 0 : static_cast<uint32_t>(o.cpu_delay_ms);
    pace.read_ms = o.cpu_read_ms ? static_cast<uint32_t>(*o.cpu_read_ms)
                   : headless    ? 0
                                 : players::default_cpu_read_ms;
    pace.note = true;

    if (o.room.mode != rooms::Room::Mode::none) {
        const int status = rooms::run_room(rooms::RoomRun{
            o.room, o.state_dir, pace, *fe, headless, data_dir, std::move(script.keys),
            recording, [&o](pc::Machine& m) { write_dumps(o, m); }});
        recording.close();
        frigjoer_blokker();
        leave_frontend(video, fe, status, std::string(), std::string());
        if (!recording.final_note().empty())
            std::fprintf(stderr, "brakvik: %s\n", recording.final_note().c_str());
        return status;
    }

    players::Computers computers;
    keep::History history;
    std::unique_ptr<keep::GameKeeper> keeper;
    if (auto k = keeper_options(o, video)) {
        k->computers = &computers;
        k->history = &history;
        // In a browser the state folder is storage of the page's, written out on each change.
        k->after_change = [](const std::string&) { keep::state_files_changed(); };
        keeper = std::make_unique<keep::GameKeeper>(std::move(*k));
        std::string error;
        if (!keeper->prepare(error)) {
            std::fprintf(stderr, "brakvik: %s\n", error.c_str());
            return usage_status;
        }
    }

    int status = 0;
    std::string last_words;
    {
        players::GameMachine game_machine(
            *fe, players::GameSetup{computers, pace, data_dir, seed,
                                    Porttilvalg{input_comfort, computer_levels},
                                    std::move(script.keys), &recording});
        pc::Machine& m = game_machine.machine();
        std::vector<game::Hook> keyboard_hooks;
        if (video != Video::headless) keyboard_hooks = fresh_keyboard_each_throw();
        if (keeper) keeper->install(m);
        const keep::HistoryHooks history_hooks(history);
        try {
            brakvik();
        } catch (const pc::ProgramExit& e) {
            status = e.status;
        }
        if (keeper) keeper->uninstall();
        keyboard_hooks.clear();
        write_dumps(o, m);
        recording.close();
        last_words = m.stdout_on_screen();
    }
    frigjoer_blokker();
    leave_frontend(video, fe, status, last_words,
                   keeper ? keeper->final_note() : std::string());
    // Said during the game too, where a window or a terminal may have hidden it.
    if (!recording.final_note().empty())
        std::fprintf(stderr, "brakvik: %s\n", recording.final_note().c_str());
    return status;
}

} // namespace app
