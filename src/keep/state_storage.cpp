// The browser's IndexedDB mount is set up by the page's start-up code (state_storage.js);
// here it is only asked to write out.
#include "keep/state_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace keep {

void state_files_changed() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.brakvikSyncState) Module.brakvikSyncState();
    });
#endif
}

} // namespace keep
