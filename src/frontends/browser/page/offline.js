// The page installed and offline: its service worker (sw.js keeps one build's files), the
// "Reload to update" button when a newer build's worker waits, and storage the browser is
// asked to keep. Where there are no service workers (plain http on another host than this
// machine) the page works as before, from the network.
'use strict';
(function () {
  const page = window.brakvik;
  const note = document.getElementById('note');
  const update = document.getElementById('update');
  const updateLine = document.getElementById('update-line');
  const updateCheckMs = 60 * 60 * 1000; // a game can last longer than a visit

  // Persistent storage, asked once the game shows its first frame. A refusal is said once
  // a tab, and taken away at the player's next key or tap: the note is over the picture.
  const persistNote = 'This browser may clear the kept game when it needs room; ' +
    'Download game keeps a copy.';
  const noteShownKey = 'brakvik-persist-said';
  function askPersist() {
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persisted()
      .then((kept) => kept || navigator.storage.persist())
      .then((kept) => {
        if (kept || !note.hidden) return;
        try {
          if (sessionStorage.getItem(noteShownKey)) return;
          sessionStorage.setItem(noteShownKey, '1');
        } catch (e) {
          // said every time, then
        }
        page.storageNote(persistNote);
        const seen = () => {
          document.removeEventListener('keydown', seen, true);
          document.removeEventListener('pointerdown', seen, true);
          if (note.textContent === persistNote) page.storageNote('');
        };
        document.addEventListener('keydown', seen, true);
        document.addEventListener('pointerdown', seen, true);
      })
      .catch((err) => console.warn('brakvik: persistent storage not asked: ' + err));
  }
  const show = page.showFrame;
  page.showFrame = function () {
    page.showFrame = show;
    show.apply(page, arguments);
    askPersist();
  };

  if (!('serviceWorker' in navigator)) return;
  const workers = navigator.serviceWorker;

  // A newer build's worker waits until the player lets it in: it takes over, and the page
  // reloads with its files alone.
  let updating = false;
  function offer(worker) {
    updateLine.hidden = false;
    update.onclick = () => {
      updating = true;
      update.disabled = true;
      worker.postMessage('skip-waiting');
    };
  }
  workers.addEventListener('controllerchange', () => {
    if (updating) location.reload();
  });
  function watch(worker) {
    if (!worker) return;
    worker.addEventListener('statechange', () => {
      if (worker.state === 'installed' && workers.controller) offer(worker);
    });
  }

  window.addEventListener('load', () => {
    workers.register('sw.js').then((reg) => {
      if (reg.waiting && workers.controller) offer(reg.waiting);
      watch(reg.installing);
      reg.addEventListener('updatefound', () => watch(reg.installing));
      // A newer build is looked for at each start (a browser may look only now and then).
      const check = () => reg.update().catch(() => {}); // offline: there is none to be had
      check();
      setInterval(check, updateCheckMs);
    }).catch((err) => console.warn('brakvik: no offline copy of the page: ' + err));
  });
})();
