// Keeping the state folder's files: on a desktop they are on disk once written; in a browser
// the folder is an IndexedDB mount that holds them only after it is synced.
#pragma once

namespace keep {

// Call after a file in the state folder was written, replaced or removed. In the browser the
// folder is written out to IndexedDB (in the background; a sync asked for while one runs
// follows it); elsewhere nothing is to be done.
void state_files_changed();

} // namespace keep
