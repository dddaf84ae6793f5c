// One run of the game: picks the front end, prepares the machine, runs the game until it
// ends, and writes the dumps that were asked for.
#include "app/run.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/data_dir.h"
#include "app/dumps.h"
#include "app/frontend_choice.h"
#include "app/game_keeper.h"
#include "app/keyscript.h"
#include "app/state_storage.h"
#include "app/state_dir.h"
#include "brakvik.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "players/computers.h"

namespace app {

namespace {

constexpr int usage_status = 2;

bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

bool write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// A player at a window or a terminal starts every throw with an empty keyboard: what was
// typed before the throw or during its dice and walk never acts in it (scripts keep every
// key).
void fresh_keyboard_each_throw(bool on) {
    runde_kroker.clear();
    spilleskjerm_krok = nullptr;
    if (!on) return;
    runde_kroker.push_back([] { dos::machine().start_throw_input(); });
    spilleskjerm_krok = [] { dos::machine().end_throw_input(); };
}

// Headless runs (tests, replays) are kept only when asked to, so that they never touch the
// player's own state folder.
std::optional<KeeperOptions> keeper_options(const Options& o, Video video) {
    const bool asked = o.state_dir || o.resume || o.load_file;
    if (video == Video::headless && !asked) return std::nullopt;
    KeeperOptions k;
    k.dir = state_dir(o.state_dir);
    k.begin = o.resume ? Begin::resume : o.fresh ? Begin::fresh : Begin::ask;
    k.load_file = o.load_file;
    return k;
}

} // namespace

int run(const Options& o) {
    KeyScript script;
    if (!o.keys_file.empty()) {
        std::string text;
        if (!read_file(o.keys_file, text)) {
            std::fprintf(stderr, "brakvik: cannot read %s\n", o.keys_file.c_str());
            return usage_status;
        }
        KeyScriptError err;
        if (!parse_key_script(text, script, err)) {
            std::fprintf(stderr, "brakvik: %s:%d:%d: %s\n", o.keys_file.c_str(), err.line,
                         err.column, err.message.c_str());
            return usage_status;
        }
    }
    const uint32_t seed = o.seed ? *o.seed : script.seed ? *script.seed : pc::clock_seed();

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> recording(nullptr, std::fclose);
    if (!o.record_file.empty()) {
        recording.reset(std::fopen(o.record_file.c_str(), "w"));
        if (!recording) {
            std::fprintf(stderr, "brakvik: cannot write %s\n", o.record_file.c_str());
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

    std::unique_ptr<GameKeeper> keeper;
    if (auto k = keeper_options(o, video)) {
        keeper = std::make_unique<GameKeeper>(std::move(*k));
        std::string error;
        if (!keeper->prepare(error)) {
            std::fprintf(stderr, "brakvik: %s\n", error.c_str());
            return usage_status;
        }
    }

    int status = 0;
    std::string last_words;
    {
        pc::Machine m(*fe);
        players::Computers computers;
        m.set_key_source(&computers);
        // Headless runs are for scripts and tests: no one to follow the computers there.
        m.set_source_pause_ms(video == Video::headless ? 0 : static_cast<uint32_t>(o.cpu_delay_ms));
        dos::bind(&m);
        dos::set_current_dir(data_dir);
        m.set_fixed_seed(seed);
        m.set_input_comfort(input_comfort);
        if (recording) {
            std::fputs(key_script_header(seed, input_comfort).c_str(), recording.get());
            std::fflush(recording.get());
        }
        m.set_script(std::move(script.keys));
        if (recording) m.set_key_listener(key_writer(recording.get()));
        fresh_keyboard_each_throw(video != Video::headless);
        if (keeper) {
            keeper->keep_computers(computers);
            // In a browser the state folder is storage of the page's, written out on each change.
            keeper->after_change = [](const std::string&) { state_files_changed(); };
            keeper->install(m);
        }
        try {
            brakvik();
        } catch (const pc::ProgramExit& e) {
            status = e.status;
        }
        if (keeper) keeper->uninstall();
        fresh_keyboard_each_throw(false);
        if (!o.dump_screen_file.empty() && !write_text(o.dump_screen_file, screen_text(m)))
            std::fprintf(stderr, "brakvik: cannot write %s\n", o.dump_screen_file.c_str());
        if (!o.dump_state_file.empty() && !write_text(o.dump_state_file, state_json(m)))
            std::fprintf(stderr, "brakvik: cannot write %s\n", o.dump_state_file.c_str());
        if (!o.screenshot_file.empty() && !write_screenshot(m, o.screenshot_file))
            std::fprintf(stderr, "brakvik: cannot write %s\n", o.screenshot_file.c_str());
        last_words = m.stdout_on_screen();
        dos::bind(nullptr);
    }
    frigjoer_blokker();
    leave_frontend(video, fe, status, last_words,
                   keeper ? keeper->final_note() : std::string());
    return status;
}

} // namespace app
