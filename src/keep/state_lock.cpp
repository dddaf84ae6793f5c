// The state folder's lock: flock on a desktop, the page's storage lock in a browser.
#include "keep/state_lock.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace keep {

#ifndef __EMSCRIPTEN__

StateLock::Result StateLock::try_lock(const std::string& dir, std::string& holder,
                                      std::string& error) {
    long pid = 0;
    switch (lock_.try_lock(dir + "/" + file_name, pid, error)) {
    case files::FolderLock::Result::held:
        return Result::held;
    case files::FolderLock::Result::busy:
        holder = pid > 0 ? "process " + std::to_string(pid) : "";
        return Result::busy;
    case files::FolderLock::Result::failed:
        break;
    }
    return Result::failed;
}

bool StateLock::can_take_over() const {
    return false; // a flock is let go only by its holder
}

void StateLock::take_over() {}

bool StateLock::lost() const {
    return false;
}

#else

// Module.brakvikStateLock (state_storage.js) holds the page's lock on the site's storage:
// 0 while this tab holds it (and has read the storage since), 1 while another tab does, 2
// where the browser has no locks (then every tab keeps, as before there were locks). Its
// requests are answered in the browser's event loop, which runs while the game waits
// (dos::delay), so a tab that waits or takes over sees the lock at a later call.
StateLock::Result StateLock::try_lock(const std::string&, std::string& holder, std::string&) {
    const int state = EM_ASM_INT({
        return Module.brakvikStateLock ? Module.brakvikStateLock.tryLock() : 2;
    });
    if (state == 1) {
        holder = "another tab";
        return Result::busy;
    }
    return Result::held;
}

bool StateLock::can_take_over() const {
    return true;
}

void StateLock::take_over() {
    EM_ASM({
        if (Module.brakvikStateLock) Module.brakvikStateLock.takeOver();
    });
}

bool StateLock::lost() const {
    const int lost = EM_ASM_INT({
        return Module.brakvikStateLock && Module.brakvikStateLock.lost() ? 1 : 0;
    });
    return lost != 0;
}

#endif

} // namespace keep
