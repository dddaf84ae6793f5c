// One program at a time keeps the game of a state folder. On a desktop the lock is a file
// beside the kept game that the keeping program holds (flock); in a browser it is the
// page's lock on its storage, shared by the tabs of the site, which a tab may take over.
#pragma once

#include <string>

#include "files/safe_file.h"

namespace keep {

class StateLock {
  public:
    enum class Result { held, busy, failed };

    static constexpr const char* file_name = "continue.lock";

    // Takes the lock of `dir` without waiting. busy: another program keeps the folder's game
    // (`holder` names it for the player, "process 1234" or "another tab", where that is known); failed: `error`
    // says why the lock cannot be had at all.
    Result try_lock(const std::string& dir, std::string& holder, std::string& error);
    // Whether the holder can be made to let go (the page's other tabs), and asking it to:
    // try_lock answers held once it has.
    bool can_take_over() const;
    void take_over();
    // Whether the lock, once held, was taken over since.
    bool lost() const;

  private:
    files::FolderLock lock_;
};

} // namespace keep
