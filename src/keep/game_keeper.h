// Keeping the unfinished game: continue.sav in the state folder written at the start of every
// throw and at every wait of the player's menu, the question whether to go on with it after
// the help pages, going on with it (or with a saved game given on the command line), and its
// removal at an orderly end. One program at a time keeps a folder's game (StateLock); another
// that finds it kept is asked to play without keeping or to wait.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/hooks.h"
#include "keep/continue_file.h"
#include "keep/history.h"
#include "keep/state_lock.h"
#include "pc/machine.h"
#include "players/computers.h"

namespace keep {

enum class Begin { ask, resume, fresh }; // no option, --continue, --new

// What a game from --load does to a game already kept in the folder.
enum class LoadOver {
    ask,     // a player at the keyboard is asked whether it takes the kept one's place
    replace, // the folder was named for this run (--state-dir): it does
    never,   // the loaded game is not kept at all (a headless run in the player's folder)
};

struct KeeperOptions {
    std::string dir; // the state folder; empty: there is none (no HOME)
    Begin begin = Begin::ask;
    std::optional<std::string> load_file; // --load
    LoadOver load_over = LoadOver::ask;
    // Whether a folder kept by another game is asked about; else the game plays unkept.
    bool ask_when_busy = true;
    // While it says so, nothing is kept (a room's copy catching up with its log).
    std::function<bool()> hold_off;
    // The computer players of this run: their notes are kept with the game and given back
    // to them when it goes on.
    players::Computers* computers = nullptr;
    // The game's history of this run: kept with the game and given back when it goes on.
    History* history = nullptr;
    // Called after every successful replace, removal or move of a file in the state folder,
    // with the file's path (a browser writes its storage out there).
    std::function<void(const std::string&)> after_change;
};

class GameKeeper {
  public:
    explicit GameKeeper(KeeperOptions o);
    GameKeeper(const GameKeeper&) = delete;
    GameKeeper& operator=(const GameKeeper&) = delete;

    // Reads what the game may go on with, before it starts: false (with `error` set) when
    // the --load file cannot be used. Takes the folder's lock; a bad continue.sav is moved
    // aside here and noted.
    bool prepare(std::string& error);
    // The game's hooks, for the game about to run on `m`; uninstall before `m` goes.
    void install(pc::Machine& m);
    void uninstall();

    // What the player should still be told at the end (the folder could not be written).
    const std::string& final_note() const { return final_note_; }

    static constexpr const char* file_name = "continue.sav";

  private:
    std::optional<Start> before_help();
    Start go_on(const ContinueFile& f);
    void read_kept();
    void keep(Resume where);
    bool ask(const ContinueFile& f);
    bool ask_load_over(const ContinueFile& kept);
    void settle_busy();
    void show_kept(const ContinueFile& f, const char* title);
    void clear_leftovers() const;
    void entry_note();
    void forget();
    void cannot_keep(const std::string& why);
    void changed(const std::string& path) const;
    std::string path() const { return o_.dir + "/" + file_name; }

    KeeperOptions o_;
    pc::Machine* m_ = nullptr;
    StateLock lock_;
    bool keeping_ = false;  // this run writes the folder's game
    bool busy_ = false;     // another program keeps it; the player is asked what to do
    std::string holder_;    // who, in the player's words
    std::optional<ContinueFile> load_;    // going on at once
    std::optional<ContinueFile> kept_;    // asked about after the help pages
    std::string bad_note_;                // a line for the entry screen
    std::string final_note_;
    bool said_cannot_keep_ = false;
    uint32_t throws_ = 0;
    std::vector<game::Hook> hooks_;
};

} // namespace keep
