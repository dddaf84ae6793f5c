// Start-up code of the web build (--pre-js): the state folder, where the unfinished game is
// kept, lives in the browser's IndexedDB. It is mounted at the path the program works out
// itself ($HOME/.local/state/brakvik, HOME being emscripten's /home/web_user), and read in
// before main runs; Module.brakvikSyncState writes it out after the program changed it.
//
// The site's tabs share that storage, so one tab at a time keeps the game: the one holding
// the storage lock (Web Locks), Module.brakvikStateLock, which the program asks through
// app::StateLock. The others write nothing there unless they take the lock over.
(function () {
  const dir = '/home/web_user/.local/state/brakvik';
  const lockName = 'brakvik-state';
  const locks = typeof navigator !== 'undefined' && navigator.locks ? navigator.locks : null;
  // 0: this tab holds the lock and has read the folder since; 1: another tab holds it (or
  // this tab is still getting it); 2: no locks here (an old browser, or a page not served
  // from a secure origin), so every tab keeps, as before there were locks.
  let state = locks ? 1 : 2;
  let held = false;         // this tab's lock is granted and was not taken from it
  let lost = false;         // it was held, then another tab took it over
  let asking = false;       // a request for the lock is not answered yet
  let stealWanted = false;  // taken over as soon as that answer is in
  let syncFailed = false;   // the last write of the folder failed, and the page says so

  function reason(err) {
    return err && err.message ? err.message : String(err);
  }
  function note(text) {
    if (Module.brakvikPage && Module.brakvikPage.storageNote) Module.brakvikPage.storageNote(text);
  }

  // Reads the folder as the lock's last holder left it; only then does this tab keep.
  function read(then) {
    FS.syncfs(true, function (err) {
      if (err) {
        console.warn('brakvik: the saved state could not be read: ' + reason(err));
        note('The kept game could not be read from this browser: ' + reason(err));
      }
      if (held) state = 0;
      then();
    });
  }

  // Asks for the lock; `answered` is told whether this tab got it, or why the request failed.
  // A granted lock is held for the page's life: its promise never settles unless another tab
  // takes the lock over.
  function ask(options, answered) {
    asking = true;
    let mine = false;
    const settled = function (got, err) {
      asking = false;
      answered(got, err);
      if (stealWanted && !held) takeOver();
    };
    // The answer is handled outside the lock's callback: a fault there must not pass for
    // the lock being taken over.
    locks.request(lockName, options, function (lock) {
      if (lock) mine = held = true;
      queueMicrotask(function () { settled(!!lock); });
      return lock ? new Promise(function () {}) : null;
    }).catch(function (err) {
      if (mine) {
        // Taken over: the other tab's game is the kept one now; this one plays on unkept.
        held = false;
        lost = true;
        state = 1;
        syncFailed = false;
        note('This game is now played in another tab; it is no longer kept here.');
        return;
      }
      console.warn('brakvik: the storage lock cannot be had: ' + reason(err));
      settled(false, err);
    });
  }

  function takeOver() {
    stealWanted = false;
    if (!locks || held || lost) return;
    if (asking) {
      stealWanted = true; // not over a request of this tab's own that may still be granted
      return;
    }
    ask({steal: true}, function (got) {
      if (got) read(function () {});
    });
  }

  Module.brakvikStateLock = {
    state: function () { return state; },
    // The lock as the latest request left it. A tab still refused asks again, so a tab that
    // waits gets the lock soon after its holder lets go (seen at a later call).
    tryLock: function () {
      if (state === 1 && !held && !lost && !asking) {
        ask({ifAvailable: true}, function (got) {
          if (got) read(function () {});
        });
      }
      return state;
    },
    takeOver: takeOver,
    lost: function () { return lost; },
  };

  // In emscripten releases before late 2024 (Debian 12 has 3.1.6) a file that a rename
  // replaces stays in the file system's table of names: every kept game replaced would stay
  // in memory, and a removed continue.sav would be found again. It is taken out here.
  function renameWhole() {
    const rename = FS.rename;
    FS.rename = function (from, to) {
      let replaced = null;
      try {
        replaced = FS.lookupNode(FS.lookupPath(to, {parent: true}).node, PATH.basename(to));
      } catch (e) {
        // nothing there to replace
      }
      rename(from, to);
      if (replaced && FS.lookupPath(to).node !== replaced) FS.hashRemoveNode(replaced);
    };
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    renameWhole();
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    addRunDependency('brakvik-state');
    const start = function () {
      read(function () { removeRunDependency('brakvik-state'); });
    };
    if (!locks) {
      start();
      return;
    }
    ask({ifAvailable: true}, function (got, err) {
      if (err) state = 2; // a lock that cannot be had at all (an opaque origin) is as none
      start();
    });
  });

  let running = false;
  let again = false;
  Module.brakvikStateSyncs = 0; // syncs finished, for tests
  // One sync at a time; one asked for meanwhile runs after it, with what is there by then.
  // Only a tab that keeps the game writes it out: another tab's game is not overwritten.
  Module.brakvikSyncState = function sync() {
    if (state === 1) return;
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      Module.brakvikStateSyncs++;
      if (!lost) {
        if (err) {
          console.warn('brakvik: the game could not be kept in this browser: ' + reason(err));
          note('This game could not be kept in this browser: ' + reason(err));
          syncFailed = true;
        } else if (syncFailed) {
          syncFailed = false;
          note('');
        }
      }
      if (again) {
        again = false;
        sync();
      }
    });
  };
})();
