// The kept game as the player's file: "Download game" saves the state folder's continue.sav
// as brakvik.sav (the native program's bytes), and "Open game" goes on from a file as
// `brakvik --load=FILE` does. An opened file is checked by the game's own check, kept in
// this tab's sessionStorage, and the page starts again with it; the game then asks, as it
// does natively, whether it takes the kept game's place (and a tab that does not hold the
// storage lock keeps nothing), so opening a file never overwrites the kept game itself.
'use strict';
(function () {
  const page = window.brakvik;
  const status = document.getElementById('status');
  const input = document.getElementById('game-file');
  const stateDir = '/home/web_user/.local/state/brakvik';
  const pendingKey = 'brakvik-open-game';
  const maxBytes = 64 * 1024; // as --load: far more than a kept game's 11 KB
  const openedDir = '/opened';

  function say(text) { page.storageNote(text); }

  // A file's name as the game will call it: its own letters, nothing that names a path.
  function safeName(name) {
    const n = String(name || '').replace(/^.*[\\/]/, '').replace(/[^A-Za-z0-9._-]/g, '_').slice(0, 64);
    return /^[A-Za-z0-9_]/.test(n) ? n : 'brakvik.sav';
  }

  function toBase64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }

  function fromBase64(text) {
    const s = atob(text);
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  // A room's game is the room's (the program takes no --load there): files wait for a page
  // that plays alone or hot-seat.
  const inRoom = window.Module.arguments.some((a) => /^--(join|watch|host)(=|$)/.test(a));

  // A file opened before this start goes on now, once: it is taken out of the session first,
  // so that a refused or failing start never comes back to it.
  let pending = null;
  try {
    const raw = inRoom ? null : sessionStorage.getItem(pendingKey);
    if (raw !== null) {
      sessionStorage.removeItem(pendingKey);
      if (raw.length > 2 * maxBytes) throw new Error('too large'); // base64 of at most maxBytes
      const p = JSON.parse(raw);
      const bytes = fromBase64(String(p.bytes));
      if (bytes.length <= maxBytes) pending = {name: safeName(p.name), bytes};
    }
  } catch (e) {
    pending = null; // no sessionStorage here, or something else wrote that key
  }
  if (pending) {
    const Module = window.Module;
    Module.arguments.push('--load=' + pending.name);
    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
      FS.mkdirTree(openedDir);
      FS.writeFile(openedDir + '/' + pending.name, pending.bytes);
      FS.chdir(openedDir);
    });
    // The game refuses a file it cannot go on from before it shows anything: its own words
    // are shown where the page said it was loading.
    const printErr = Module.printErr;
    Module.printErr = function (text) {
      printErr(text);
      const m = /^brakvik: (cannot (read|go on from) .*)$/.exec(text);
      if (m && !page.frames) {
        status.hidden = false;
        status.className = 'over';
        status.textContent = m[1].charAt(0).toUpperCase() + m[1].slice(1) +
          '. Reload the page for the kept game or a new one.';
      }
    };
  }

  // The game's check of a file, once the game has started (else its start checks it).
  function refusal(name, bytes) {
    const M = window.Module;
    if (!M || !M.calledRun || !M._brakvik_check_game_file) return '';
    const p = M._malloc(Math.max(1, bytes.length));
    if (!p) return '';
    M.HEAPU8.set(bytes, p);
    const r = M._brakvik_check_game_file(p, bytes.length);
    M._free(p);
    const heap = M.HEAPU8;
    let end = r;
    while (end < heap.length && heap[end]) end++;
    const why = new TextDecoder().decode(heap.slice(r, end));
    return why ? 'Cannot go on from ' + name + ': ' + why + '.' : '';
  }

  function open(file) {
    const name = safeName(file.name);
    if (inRoom) {
      say("A room's game is the room's: open " + name + ' in a page without ?room.');
      return;
    }
    if (file.size > maxBytes) {
      say(name + ' is too large to be a game (over 64 KiB); nothing was changed.');
      return;
    }
    file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      if (bytes.length > maxBytes) throw new Error('too large');
      const why = refusal(name, bytes);
      if (why) {
        say(why + ' Nothing was changed.');
        return;
      }
      sessionStorage.setItem(pendingKey, JSON.stringify({name, bytes: toBase64(bytes)}));
      location.reload();
    }).catch((err) => {
      say(name + ' cannot be opened: ' + (err && err.message ? err.message : err) + '; nothing was changed.');
    });
  }

  // The kept game: the state folder's copy where this tab keeps it, else the stored one
  // (another tab keeps it, and this tab's copy may be older than that tab's).
  function keptHere() {
    const lock = window.Module && window.Module.brakvikStateLock;
    if (!window.Module.calledRun || typeof FS === 'undefined' || (lock && lock.state() === 1))
      return undefined;
    try {
      return FS.readFile(stateDir + '/continue.sav');
    } catch (e) {
      return null;
    }
  }

  function keptStored() {
    return new Promise((resolve) => {
      const req = indexedDB.open(stateDir);
      req.onerror = () => resolve(null);
      req.onsuccess = () => {
        const db = req.result;
        if (!db.objectStoreNames.contains('FILE_DATA')) {
          db.close();
          resolve(null);
          return;
        }
        const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA')
          .get(stateDir + '/continue.sav');
        get.onsuccess = () => {
          db.close();
          const c = get.result && get.result.contents;
          resolve(c ? new Uint8Array(c.buffer, c.byteOffset, c.byteLength).slice() : null);
        };
        get.onerror = () => {
          db.close();
          resolve(null);
        };
      };
    });
  }

  function download() {
    const here = keptHere();
    (here !== undefined ? Promise.resolve(here) : keptStored()).then((bytes) => {
      if (!bytes) {
        say('No game is kept in this browser.');
        return;
      }
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      a.download = 'brakvik.sav';
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(a.href), 60000);
    });
  }

  // Buttons that take no focus: a later Space or Enter is the game's, not the button's.
  for (const [id, act] of [['download-game', download], ['open-game', () => input.click()]]) {
    const b = document.getElementById(id);
    b.addEventListener('pointerdown', (e) => e.preventDefault());
    b.addEventListener('click', act);
  }
  input.addEventListener('change', () => {
    const file = input.files && input.files[0];
    input.value = '';
    if (file) open(file);
  });
})();
