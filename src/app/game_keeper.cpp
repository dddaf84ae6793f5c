// The keeper's hooks into the game, the question after the help pages, and the notes.
#include "app/game_keeper.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/state_dir.h"
#include "pc/dos.h"

namespace app {

GameKeeper::GameKeeper(KeeperOptions o) : o_(std::move(o)) {}

GameKeeper::~GameKeeper() {
    uninstall();
}

bool GameKeeper::prepare(std::string& error) {
    if (o_.load_file) {
        const auto bytes = read_whole_file(*o_.load_file);
        if (!bytes) {
            error = "cannot read " + *o_.load_file + ": " + std::strerror(errno);
            return false;
        }
        ContinueFile f;
        if (const std::string why = read_continue_file(*bytes, false, f); !why.empty()) {
            error = "cannot go on from " + *o_.load_file + ": " + why;
            return false;
        }
        load_ = std::move(f);
        return true;
    }
    if (o_.begin == Begin::fresh) return true;
    const auto bytes = read_whole_file(path());
    if (!bytes) {
        if (errno != ENOENT)
            std::fprintf(stderr, "brakvik: cannot read %s: %s\n", path().c_str(),
                         std::strerror(errno));
        else if (o_.begin == Begin::resume)
            std::fprintf(stderr, "brakvik: no unfinished game in %s; a new game starts\n",
                         o_.dir.c_str());
        return true;
    }
    ContinueFile f;
    if (const std::string why = read_continue_file(*bytes, true, f); !why.empty()) {
        const std::string bad = path() + ".bad";
        const bool moved = std::rename(path().c_str(), bad.c_str()) == 0;
        if (moved && after_change) after_change(bad);
        std::fprintf(stderr, "brakvik: %s cannot be read (%s); %s, a new game starts\n",
                     path().c_str(), why.c_str(),
                     moved ? ("moved to " + bad).c_str() : "left as it is");
        bad_note_ = "Kept game unreadable (" + why + "), moved to continue.sav.bad";
        return true;
    }
    (o_.begin == Begin::resume ? load_ : kept_) = std::move(f);
    return true;
}

void GameKeeper::install(pc::Machine& m) {
    m_ = &m;
    runde_kroker.push_back([this] {
        ++throws_;
        keep(Resume::throw_start);
    });
    meny_kroker.push_back([this] { keep(Resume::menu); });
    foer_hjelp_krok = [this]() -> std::optional<Start> {
        if (!load_) return std::nullopt;
        return go_on(*load_);
    };
    etter_hjelp_krok = [this] {
        if (kept_ && ask(*kept_)) return go_on(*kept_);
        return Start::ny;
    };
    if (!bad_note_.empty()) inngang_krok = [this] { entry_note(); };
    slutt_krok = [this] { forget(); };
}

void GameKeeper::uninstall() {
    if (!m_) return;
    // Ours are the last ones added (install comes after the other hooks, uninstall before).
    runde_kroker.pop_back();
    meny_kroker.pop_back();
    foer_hjelp_krok = nullptr;
    etter_hjelp_krok = nullptr;
    inngang_krok = nullptr;
    slutt_krok = nullptr;
    m_ = nullptr;
}

Start GameKeeper::go_on(const ContinueFile& f) {
    const Start where = apply_continue_file(f, *m_);
    if (computers_ && f.port) computers_->read_notes(f.port->computers.data());
    // The pass it goes on at counts itself again.
    throws_ = f.port ? f.port->throws : 0;
    if (where == Start::runde && throws_ > 0) --throws_;
    return where;
}

void GameKeeper::keep(Resume where) {
    PortBlock b = port_block_now(*m_, where, static_cast<int64_t>(std::time(nullptr)));
    b.throws = throws_;
    if (computers_) computers_->write_notes(b.computers.data());
    std::string error = make_state_dir(o_.dir);
    if (error.empty()) error = replace_file(o_.dir, file_name, continue_file_bytes(b));
    if (error.empty()) {
        if (after_change) after_change(path());
        return;
    }
    if (said_cannot_keep_) return;
    said_cannot_keep_ = true;
    final_note_ = "The game could not be kept: " + error;
    std::fprintf(stderr, "brakvik: cannot keep the game (it plays on): %s\n", error.c_str());
}

bool GameKeeper::ask(const ContinueFile& f) {
    const SavedGameSummary& s = f.summary;
    dos::textattr(46);
    dos::clrscr();
    dos::gotoxy(10, 5);
    dos::cputs("An unfinished game was kept.");
    dos::gotoxy(10, 7);
    dos::cputs("Players: ");
    for (int p = 0; p < s.players; ++p) {
        if (p > 0) dos::cputs(", ");
        dos::cputs(s.names[p]);
    }
    char when[64] = "";
    const std::time_t t = static_cast<std::time_t>(f.port ? f.port->saved_at : 0);
    std::tm tm {};
    if (localtime_r(&t, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &tm);
    dos::gotoxy(10, 8);
    dos::cprintf("Throw %lu, kept %s.", static_cast<unsigned long>(f.port ? f.port->throws : 0),
                 when);
    dos::gotoxy(10, 10);
    dos::cputs("Go on with it (Y/N)? ");
    for (;;) {
        const int c = dos::getch();
        if (c == 0) {
            dos::getch(); // an extended key is neither
            continue;
        }
        if (c == 'y' || c == 'Y') return true;
        if (c == 'n' || c == 'N') return false;
    }
}

void GameKeeper::entry_note() {
    dos::gotoxy(5, 20);
    dos::cputs(bad_note_.c_str());
}

void GameKeeper::forget() {
    if (std::remove(path().c_str()) == 0 && after_change) after_change(path());
}

} // namespace app
