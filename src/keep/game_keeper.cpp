// The keeper's hooks into the game, the folder's lock and its questions, and the notes.
#include "keep/game_keeper.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "files/folders.h"
#include "files/safe_file.h"
#include "pc/dos.h"

namespace keep {

namespace {

// An oversized file gets the words read_continue_file() uses for surplus bytes, so both refusals
// read alike.
std::string read_problem(const files::ReadResult& r) {
    return r.status == files::ReadStatus::too_large ? "too long" : r.error;
}

// An extended key's second byte read too: neither is an answer.
int answer_key() {
    const int c = dos::getch();
    if (c == 0) {
        dos::getch();
        return 0;
    }
    return c;
}

// Returns only on Y or N in either case. Extended keys arrive as 0 from answer_key() and are
// passed over like any other key.
bool yes_or_no(const char* question) {
    dos::cputs(question);
    for (;;) {
        const int c = answer_key();
        if (c == 'y' || c == 'Y') return true;
        if (c == 'n' || c == 'N') return false;
    }
}

// Waits about `ms` of real time. The game's own delay shows the screen meanwhile and lets a
// closed window end the program, but takes no time at all where the clock is virtual.
void pause_real(unsigned ms) {
    const auto start = std::chrono::steady_clock::now();
    dos::delay(ms);
#ifndef __EMSCRIPTEN__
    // Sleeps for what the delay left over: if dos::delay(250) returned at once, nearly all of the
    // 250 ms is still to go; if it took the full time, nothing is.
    const auto left = std::chrono::milliseconds(ms) - (std::chrono::steady_clock::now() - start);
    if (left > std::chrono::milliseconds(0)) std::this_thread::sleep_for(left);
#else
    (void)start;
#endif
}

} // namespace

GameKeeper::GameKeeper(KeeperOptions o) : o_(std::move(o)) {}

// False, with `error` filled, comes only from a load file that cannot be read or gone on from.
// Trouble with the folder or its lock still returns true: the game is then played without being
// kept.
bool GameKeeper::prepare(std::string& error) {
    if (o_.load_file) {
        const files::ReadResult r =
            files::read_file(*o_.load_file, max_continue_file_size, files::Accept::stream);
        if (r.status != files::ReadStatus::ok) {
            error = "cannot read " + *o_.load_file + ": " + read_problem(r);
            return false;
        }
        ContinueFile f;
        // The port's block is not required here, so a saved game of the twelve blocks alone can be
        // loaded too. An empty string means the file passed.
        if (const std::string why = read_continue_file(r.bytes, false, f); !why.empty()) {
            error = "cannot go on from " + *o_.load_file + ": " + why;
            return false;
        }
        load_ = std::move(f);
        // A headless run in the player's own folder plays the loaded game without keeping it.
        if (o_.load_over == LoadOver::never) return true;
    }
    if (o_.dir.empty()) {
        cannot_keep("no state folder (" + files::no_base_dir(files::BaseDir::state) + ")");
        return true;
    }
    if (const std::string why = files::make_state_dir(o_.dir); !why.empty()) {
        cannot_keep(why);
        return true;
    }
    std::string why;
    // The lock decides what may be done with the folder. Held: keeping_ is set before read_kept(),
    // which moves an unreadable file aside only when it is. Failed: the kept game is still read
    // and can be gone on with, but not written. Busy: it is left unread until settle_busy() gets
    // an answer.
    switch (lock_.try_lock(o_.dir, holder_, why)) {
    case StateLock::Result::held:
        keeping_ = true;
        clear_leftovers();
        break;
    case StateLock::Result::busy:
        // Its game is not ours to read or write; the player is asked before the help pages
        // (a room's copy, whose keys all come from the room, plays on unkept).
        busy_ = o_.ask_when_busy;
        std::fprintf(stderr, "brakvik: the game kept in %s is being played by %s\n",
                     o_.dir.c_str(), holder_.empty() ? "another program" : holder_.c_str());
        return true;
    case StateLock::Result::failed:
        cannot_keep(why);
        break;
    }
    read_kept();
    return true;
}

void GameKeeper::read_kept() {
    // With a load file, the kept game matters only if the player is to be asked about replacing
    // it. Without one, it is read unless a fresh game was requested.
    const bool wanted = o_.load_file ? o_.load_over == LoadOver::ask : o_.begin != Begin::fresh;
    if (!wanted) return;
    const files::ReadResult r =
        files::read_file(path(), max_continue_file_size, files::Accept::regular);
    if (r.status == files::ReadStatus::missing) {
        if (o_.begin == Begin::resume && !o_.load_file)
            std::fprintf(stderr, "brakvik: no unfinished game in %s; a new game starts\n",
                         o_.dir.c_str());
        return;
    }
    ContinueFile f;
    // The port's block is required here, unlike for a load file: a file of the twelve blocks alone
    // is refused as "too short".
    std::string why = r.status == files::ReadStatus::ok ? read_continue_file(r.bytes, true, f)
                                                         : read_problem(r);
    if (!why.empty()) {
        // Kept aside for the player to look at, and out of the way of the game to come; only
        // the folder's keeper moves anything in it.
        const std::string bad = path() + ".bad";
        const bool moved = keeping_ && std::rename(path().c_str(), bad.c_str()) == 0;
        if (moved) changed(bad);
        std::fprintf(stderr, "brakvik: %s cannot be read (%s); %s%s\n", path().c_str(),
                     why.c_str(), moved ? ("moved to " + bad).c_str() : "left as it is",
                     o_.load_file ? "" : ", a new game starts");
        bad_note_ = "Kept game unreadable (" + why + "), " +
                    (moved ? "moved to continue.sav.bad" : "left as it is");
        // entry_note() writes from column 5, so 74 characters end at column 78 and the note stays
        // on one row.
        if (bad_note_.size() > 74) bad_note_.resize(74);
        return;
    }
    // A game in load_ is gone on with in before_help() without a question of its own; one in kept_
    // waits until the player is asked about it.
    if (o_.begin == Begin::resume && !o_.load_file)
        load_ = std::move(f);
    else
        kept_ = std::move(f);
}

// The hooks capture `this` and reach the machine through m_, so both must outlive them, or
// uninstall() must come first.
void GameKeeper::install(pc::Machine& m) {
    m_ = &m;
    hooks_.push_back(game::Hook::add<void>(runde_kroker, [this] {
        // Counted before keeping, so the file holds the number of the throw that is beginning.
        ++throws_;
        keep(Resume::throw_start);
    }));
    hooks_.push_back(game::Hook::add<void>(meny_kroker, [this] { keep(Resume::menu); }));
    hooks_.push_back(
        game::Hook::set<std::optional<Start>>(foer_hjelp_krok, [this] { return before_help(); }));
    hooks_.push_back(game::Hook::set<Start>(etter_hjelp_krok, [this] {
        if (kept_ && ask(*kept_)) return go_on(*kept_);
        return Start::ny;
    }));
    hooks_.push_back(game::Hook::set<void>(inngang_krok, [this] {
        if (!bad_note_.empty()) entry_note();
    }));
    hooks_.push_back(game::Hook::set<void>(slutt_krok, [this] { forget(); }));
}

void GameKeeper::uninstall() {
    hooks_.clear();
    m_ = nullptr;
}

// An empty result means there is no game to go on with yet. settle_busy() comes first because its
// read_kept() may be what fills load_.
std::optional<Start> GameKeeper::before_help() {
    if (busy_) settle_busy();
    if (!load_) return std::nullopt;
    // Answering No turns keeping off, so neither keep() nor forget() touches the game already in
    // the folder; the loaded one plays on unkept. Clearing kept_ afterwards stops the hook after
    // the help pages from asking about it again.
    if (keeping_ && kept_ && o_.load_file && !ask_load_over(*kept_)) keeping_ = false;
    kept_.reset();
    return go_on(*load_);
}

Start GameKeeper::go_on(const ContinueFile& f) {
    const Start where = apply_continue_file(f, *m_);
    if (o_.computers && f.port)
        o_.computers->read_notes(f.port->computers.data(), f.port->deals.data());
    if (o_.history) o_.history->assign(f.port ? f.port->history : std::vector<Hendelse>{});
    // The pass it goes on at counts itself again.
    throws_ = f.port ? f.port->throws : 0;
    // A file kept at the start of throw 12 holds 12; this makes it 11, and the throw hook counts
    // it up to 12 again. A file kept at the menu stays at 12, as that throw is already counted.
    // The test leaves a count of 0 alone.
    if (where == Start::runde && throws_ > 0) --throws_;
    return where;
}

void GameKeeper::keep(Resume where) {
    if (!keeping_ || (o_.hold_off && o_.hold_off())) return;
    // Checked before each write, so that a game now kept by another holder is not overwritten.
    if (lock_.lost()) {
        keeping_ = false;
        cannot_keep("the game was taken over by another tab");
        return;
    }
    PortBlock b = port_block_now(*m_, where, static_cast<int64_t>(std::time(nullptr)));
    // port_block_now() leaves the throws, the computers' notes and the history empty; they are
    // filled in here, before the bytes and their checksum are made.
    b.throws = throws_;
    if (o_.computers) o_.computers->write_notes(b.computers.data(), b.deals.data());
    if (o_.history) b.history.assign(o_.history->entries().begin(), o_.history->entries().end());
    const std::vector<uint8_t> bytes = continue_file_bytes(b);
    // A failed write clears keeping_ through cannot_keep(), so later calls of keep() return at
    // once while the game plays on.
    if (const std::string error = files::replace_file(path(), bytes); !error.empty()) {
        cannot_keep(error);
        return;
    }
    changed(path());
}

void GameKeeper::show_kept(const ContinueFile& f, const char* title) {
    const SavedGameSummary& s = f.summary;
    dos::textattr(46);
    dos::clrscr();
    dos::gotoxy(10, 5);
    dos::cputs(title);
    dos::gotoxy(10, 7);
    dos::cputs("Players: ");
    for (int p = 0; p < s.players; ++p) {
        if (p > 0) dos::cputs(", ");
        dos::cputs(s.names[p]);
    }
    char when[64] = "";
    // Both callers pass a game from kept_, which read_kept() fills only with files that have the
    // port's block, so the zeros are mere fallbacks.
    const std::time_t t = static_cast<std::time_t>(f.port ? f.port->saved_at : 0);
    std::tm tm {};
    if (localtime_r(&t, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &tm);
    dos::gotoxy(10, 8);
    dos::cprintf("Throw %lu, kept %s.", static_cast<unsigned long>(f.port ? f.port->throws : 0),
                 when);
    dos::gotoxy(10, 10);
}

bool GameKeeper::ask(const ContinueFile& f) {
    show_kept(f, "An unfinished game was kept.");
    return yes_or_no("Go on with it (Y/N)? ");
}

bool GameKeeper::ask_load_over(const ContinueFile& kept) {
    show_kept(kept, "An unfinished game is kept in this folder.");
    return yes_or_no("Keep the loaded game in its place (Y/N)? ");
}

// Runs in two stages: a choice, then a wait that tries the lock again and again. P leaves at
// either stage without reading the kept game, so nothing is asked about it later.
void GameKeeper::settle_busy() {
    busy_ = false;
    dos::textattr(46);
    dos::clrscr();
    dos::gotoxy(10, 5);
    dos::cputs("The game kept in this folder is being played");
    dos::gotoxy(10, 6);
    if (holder_.empty())
        dos::cputs("by another Brakvik.");
    else
        dos::cprintf("by another Brakvik (%s).", holder_.c_str());
    dos::gotoxy(10, 8);
    dos::cputs("P  Play without keeping this game");
    dos::gotoxy(10, 9);
    dos::cputs("W  Wait until the other game ends");
    const bool can_take = lock_.can_take_over();
    if (can_take) {
        dos::gotoxy(10, 10);
        dos::cputs("T  Take the game over");
    }
    for (;;) {
        const int c = answer_key();
        if (c == 'p' || c == 'P') return;
        if (c == 'w' || c == 'W') break;
        if (can_take && (c == 't' || c == 'T')) {
            // keeping_ is not set here: the loop below must still get the lock through try_lock(),
            // just as after W.
            lock_.take_over();
            break;
        }
    }
    dos::gotoxy(10, 12);
    dos::cputs("Waiting... (P: play without keeping)");
    for (;;) {
        std::string why;
        // Tried before any key is looked at, so a lock already free is taken at once. Held and
        // failed then take the same steps as in prepare().
        switch (lock_.try_lock(o_.dir, holder_, why)) {
        case StateLock::Result::held:
            keeping_ = true;
            clear_leftovers();
            read_kept();
            return;
        case StateLock::Result::failed:
            cannot_keep(why);
            read_kept();
            return;
        case StateLock::Result::busy:
            break;
        }
        // answer_key() would block until a key came and hold up the next try, hence the test
        // first.
        if (dos::kbhit()) {
            const int c = answer_key();
            if (c == 'p' || c == 'P') return;
        }
        pause_real(250);
    }
}

void GameKeeper::clear_leftovers() const {
    // The lock's holder is the folder's only writer, so a temporary file found now was left
    // by a program that ended while writing it.
    namespace fs = std::filesystem;
    const std::string prefix = std::string(file_name) + ".tmp-";
    std::error_code ec;
    // The error_code forms keep file system errors from throwing: a folder that cannot be listed
    // just ends the loop. `gone` is separate from `ec`, so one file that cannot be removed does
    // not stop the rest.
    for (fs::directory_iterator it(o_.dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code gone;
        // Only names that begin with the whole prefix go: continue.sav.tmp-1 is removed,
        // continue.sav and continue.sav.bad stay.
        if (name.compare(0, prefix.size(), prefix) == 0) fs::remove(it->path(), gone);
    }
}

void GameKeeper::entry_note() {
    dos::gotoxy(5, 20);
    dos::cputs(bad_note_.c_str());
}

void GameKeeper::forget() {
    // Without the lock the file may be another program's game, so it is left in place.
    if (!keeping_ || lock_.lost()) return;
    if (std::remove(path().c_str()) == 0) changed(path());
}

void GameKeeper::cannot_keep(const std::string& why) {
    keeping_ = false;
    // Keeping stops on every call, but only the first reason is noted and printed.
    if (said_cannot_keep_) return;
    said_cannot_keep_ = true;
    final_note_ = "The game could not be kept: " + why;
    std::fprintf(stderr, "brakvik: cannot keep the game (it plays on): %s\n", why.c_str());
}

// Called after a file was written, moved or removed, with the path concerned; for a move that is
// the new name.
void GameKeeper::changed(const std::string& file) const {
    if (o_.after_change) o_.after_change(file);
}

} // namespace keep
