// Start-up code of the web build (--pre-js): the state folder, where the unfinished game is
// kept, lives in the browser's IndexedDB. It is mounted at the path the program works out
// itself ($HOME/.local/state/brakvik, HOME being emscripten's /home/web_user), and read in
// before main runs; Module.brakvikSyncState writes it out after the program changed it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  const dir = '/home/web_user/.local/state/brakvik';
  FS.mkdirTree(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('brakvik-state');
  FS.syncfs(true, function (err) {
    if (err) console.warn('brakvik: the saved state could not be read: ' + err);
    removeRunDependency('brakvik-state');
  });
});

(function () {
  let running = false;
  let again = false;
  Module.brakvikStateSyncs = 0; // syncs finished, for tests
  // One sync at a time; one asked for meanwhile runs after it, with what is there by then.
  Module.brakvikSyncState = function sync() {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      Module.brakvikStateSyncs++;
      if (err) console.warn('brakvik: the game could not be kept in this browser: ' + err);
      if (again) {
        again = false;
        sync();
      }
    });
  };
})();
