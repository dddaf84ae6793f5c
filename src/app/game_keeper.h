// Keeping the unfinished game: continue.sav in the state folder written at the start of every
// throw and at every wait of the player's menu, the question whether to go on with it after
// the help pages, going on with it (or with a saved game given on the command line), and its
// removal at an orderly end.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/continue_file.h"
#include "pc/machine.h"
#include "players/computers.h"

namespace app {

enum class Begin { ask, resume, fresh }; // no option, --continue, --new

struct KeeperOptions {
    std::string dir; // the state folder
    Begin begin = Begin::ask;
    std::optional<std::string> load_file; // --load
};

class GameKeeper {
  public:
    explicit GameKeeper(KeeperOptions o);
    GameKeeper(const GameKeeper&) = delete;
    GameKeeper& operator=(const GameKeeper&) = delete;
    ~GameKeeper();

    // Reads what the game may go on with, before it starts: false (with `error` set) when
    // the --load file cannot be used. A bad continue.sav is moved aside here and noted.
    bool prepare(std::string& error);
    // The computer players of this run: their notes are kept with the game and given back
    // to them when it goes on.
    void keep_computers(players::Computers& c) { computers_ = &c; }
    // The game's hooks, for the game about to run on `m`; uninstall before `m` goes.
    void install(pc::Machine& m);
    void uninstall();

    // Called after every successful replace, removal or move of a file in the state folder,
    // with the file's path (a browser syncs its storage there).
    std::function<void(const std::string&)> after_change;

    // What the player should still be told at the end (the folder could not be written).
    const std::string& final_note() const { return final_note_; }

    static constexpr const char* file_name = "continue.sav";

  private:
    Start go_on(const ContinueFile& f);
    void keep(Resume where);
    bool ask(const ContinueFile& f);
    void entry_note();
    void forget();
    std::string path() const { return o_.dir + "/" + file_name; }

    KeeperOptions o_;
    pc::Machine* m_ = nullptr;
    players::Computers* computers_ = nullptr;
    std::optional<ContinueFile> load_;    // going on at once
    std::optional<ContinueFile> kept_;    // asked about after the help pages
    std::string bad_note_;                // a line for the entry screen
    std::string final_note_;
    bool said_cannot_keep_ = false;
    uint32_t throws_ = 0;
};

} // namespace app
