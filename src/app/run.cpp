// One run of the game: picks the front end, prepares the machine, runs the game until it
// ends, and writes the dumps that were asked for.
#include "app/run.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/dumps.h"
#include "app/keyscript.h"
#include "brakvik.h"
#include "headless/headless_frontend.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "terminal/terminal_frontend.h"
#include "window/window_frontend.h"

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

// Collects what the program wrote to standard output, for a last message in the window.
class StdoutLog : public pc::Frontend {
  public:
    explicit StdoutLog(pc::Frontend& inner) : inner_(inner) {}
    void present(pc::Machine& m) override { inner_.present(m); }
    void wait(pc::Machine& m, int timeout_ms) override { inner_.wait(m, timeout_ms); }
    uint64_t now_ms() override { return inner_.now_ms(); }
    void stdout_text(const char* utf8, std::size_t len) override {
        text_.append(utf8, len);
        inner_.stdout_text(utf8, len);
    }
    const std::string& text() const { return text_; }

  private:
    pc::Frontend& inner_;
    std::string text_;
};

std::unique_ptr<pc::Frontend> make_frontend(const Options& o, bool& is_window) {
    Video v = o.video;
    is_window = false;
    if (v == Video::automatic) {
        if (frontends::window_display_available())
            v = Video::window;
        else if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
            v = Video::terminal;
        else {
            std::fprintf(stderr, "brakvik: no display and no terminal; use --video=headless "
                                 "with --keys to run without one\n");
            return nullptr;
        }
    }
    switch (v) {
    case Video::headless:
        return std::make_unique<frontends::HeadlessFrontend>(true);
    case Video::window: {
        frontends::WindowOptions wo;
        wo.scale = o.scale;
        wo.fullscreen = o.fullscreen;
        wo.integer_scaling = o.integer_scale;
        try {
            is_window = true;
            return std::make_unique<frontends::WindowFrontend>(wo);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brakvik: cannot open a window: %s\n", e.what());
            return nullptr;
        }
    }
    case Video::terminal: {
        frontends::TerminalOptions to;
        to.gfx = o.term_gfx == TermGfx::kitty    ? frontends::TerminalGfx::kitty
                 : o.term_gfx == TermGfx::sixel  ? frontends::TerminalGfx::sixel
                 : o.term_gfx == TermGfx::blocks ? frontends::TerminalGfx::blocks
                                                 : frontends::TerminalGfx::automatic;
        try {
            return std::make_unique<frontends::TerminalFrontend>(to);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brakvik: cannot use the terminal: %s\n", e.what());
            return nullptr;
        }
    }
    case Video::automatic:
        break;
    }
    return nullptr;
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
        std::fputs(key_script_header(seed).c_str(), recording.get());
        std::fflush(recording.get());
    }

    bool is_window = false;
    std::unique_ptr<pc::Frontend> fe = make_frontend(o, is_window);
    if (!fe) return usage_status;
    StdoutLog log(*fe);

    int status = 0;
    {
        pc::Machine m(log);
        dos::bind(&m);
        dos::set_current_dir(o.data_dir);
        m.set_fixed_seed(seed);
        m.set_script(std::move(script.keys));
        if (recording) m.set_key_listener(key_writer(recording.get()));
        try {
            brakvik();
        } catch (const pc::ProgramExit& e) {
            status = e.status;
        }
        if (!o.dump_screen_file.empty() && !write_text(o.dump_screen_file, screen_text(m)))
            std::fprintf(stderr, "brakvik: cannot write %s\n", o.dump_screen_file.c_str());
        if (!o.dump_state_file.empty() && !write_text(o.dump_state_file, state_json(m)))
            std::fprintf(stderr, "brakvik: cannot write %s\n", o.dump_state_file.c_str());
        if (!o.screenshot_file.empty() && !write_screenshot(m, o.screenshot_file))
            std::fprintf(stderr, "brakvik: cannot write %s\n", o.screenshot_file.c_str());
        dos::bind(nullptr);
    }
    frigjoer_blokker();
    if (is_window && status == 1) frontends::show_final_message(log.text());
    return status;
}

} // namespace app
