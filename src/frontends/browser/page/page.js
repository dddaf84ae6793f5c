// The page around the game: it queues the player's keys, typed text, pastes and clicks for
// the game (which takes them when it waits) and draws the frames the game hands over.
// window.brakvik is the page's state as tests read it: `waiting` (the game waits for a
// key, the picture is final), `frames`, `firstFrameMs`, and the frame itself on the hidden
// canvas #frame, pixel for pixel as the game's renderer drew it.
'use strict';
(function () {
  const screen = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const status = document.getElementById('status');
  const note = document.getElementById('note');
  const typing = document.getElementById('typing');
  const frameCtx = frame.getContext('2d');
  const screenCtx = screen.getContext('2d');
  const sharp = document.createElement('canvas'); // the frame enlarged by whole pixels
  const sharpCtx = sharp.getContext('2d');
  const events = [];
  let wake = null; // ends the game's sleep

  // The keys the game reads as key events (printable characters come as themselves);
  // the browser's default action for them is prevented. F11 and F12 stay the browser's.
  const gameKeys = new Set(['Enter', 'Backspace', 'Escape', 'Tab', 'Home', 'End', 'PageUp',
    'PageDown', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Insert', 'Delete',
    'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10']);

  const page = {
    waiting: false,
    frames: 0,
    firstFrameMs: null,
    nextEvent() { return events.length ? events.shift() : null; },
    gameOver() {
      status.textContent = 'The game is over. Reload the page for a new one.';
      status.className = 'over';
      status.hidden = false;
    },
    // A line about where the game is kept (its storage failed, another tab plays it now);
    // empty hides it. A click on it hides it too.
    storageNote(text) {
      note.textContent = text;
      note.hidden = !text;
    },
    // The game sleeps until the page has an event for it, or `ms` have passed (if not < 0).
    sleep(ms) {
      return new Promise((resolve) => {
        const timer = ms >= 0 ? setTimeout(done, ms) : null;
        function done() {
          clearTimeout(timer);
          wake = null;
          resolve();
        }
        wake = done;
        if (events.length) done();
      });
    },
    setWaiting(w) { page.waiting = w; },
    // Input from elsewhere (a room's server): the game's sleep ends and it looks again.
    wakeUp() { if (wake) wake(); },
    // The frame is w x h; `rgba` is its changed part at (x, y), dw x dh pixels.
    showFrame(rgba, w, h, x, y, dw, dh) {
      const resized = frame.width !== w || frame.height !== h;
      if (resized) {
        frame.width = w;
        frame.height = h;
      }
      // A copy: the view into the program's memory may move when that memory grows.
      frameCtx.putImageData(new ImageData(new Uint8ClampedArray(rgba), dw, dh), x, y);
      if (page.firstFrameMs === null) {
        page.firstFrameMs = performance.now();
        status.hidden = true;
      }
      page.frames++;
      if (page.view) page.view.changed(x, y, dw, dh, w, h);
      if (resized || !layout) draw();
      else drawPart(x, y, dw, dh);
    },
  };
  window.brakvik = page;

  function send(event) {
    page.waiting = false;
    events.push(event);
    if (wake) wake();
  }

  // Where the picture goes (the game's own 4:3 rule, shared with its window; on a phone held
  // upright page.view may magnify a part of it), then sharp scaling: whole-pixel enlargement
  // without smoothing, the rest of the way smoothed.
  let layout = null; // {x, y, w, h, kx, ky}: the picture on the screen canvas
  let fit = null; // {x, y, w, h}: where the game's rule puts the whole picture
  function draw() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(screen.clientWidth * dpr));
    const h = Math.max(1, Math.round(screen.clientHeight * dpr));
    if (screen.width !== w || screen.height !== h) {
      screen.width = w;
      screen.height = h;
    }
    screenCtx.fillStyle = '#000';
    screenCtx.fillRect(0, 0, w, h);
    layout = null;
    if (!page.frames || !Module._brakvik_picture_rect) return;
    const p = Module._brakvik_picture_rect(w, h, frame.height) >> 2;
    const [fx, fy, fw, fh] = Module.HEAP32.subarray(p, p + 4);
    fit = {x: fx, y: fy, w: fw, h: fh};
    const placed = page.view ? page.view.place(fit, w, h) : fit;
    const {x, y, w: pw, h: ph} = placed;
    // A magnified picture is enlarged at most 4 times by whole pixels (a phone's memory).
    const most = placed === fit ? Infinity : 4;
    const kx = Math.min(most, Math.max(1, Math.floor(pw / frame.width)));
    const ky = Math.min(most, Math.max(1, Math.floor(ph / frame.height)));
    sharp.width = frame.width * kx;
    sharp.height = frame.height * ky;
    layout = {x, y, w: pw, h: ph, kx, ky};
    drawPart(0, 0, frame.width, frame.height);
  }

  // Draws the frame's part (fx, fy, fw, fh) again. Smoothing reads the pixels around an
  // edge, so a margin around the part is drawn, clipped to the part itself.
  function drawPart(fx, fy, fw, fh) {
    if (!layout) return;
    const {kx, ky} = layout;
    const m = 2;
    const x0 = Math.max(0, fx - m), y0 = Math.max(0, fy - m);
    const x1 = Math.min(frame.width, fx + fw + m), y1 = Math.min(frame.height, fy + fh + m);
    sharpCtx.imageSmoothingEnabled = false;
    sharpCtx.drawImage(frame, x0, y0, x1 - x0, y1 - y0, x0 * kx, y0 * ky, (x1 - x0) * kx, (y1 - y0) * ky);
    const sx = layout.w / frame.width, sy = layout.h / frame.height;
    screenCtx.save();
    screenCtx.beginPath();
    const cx = Math.floor(layout.x + fx * sx), cy = Math.floor(layout.y + fy * sy);
    screenCtx.rect(cx, cy, Math.ceil(layout.x + (fx + fw) * sx) - cx, Math.ceil(layout.y + (fy + fh) * sy) - cy);
    screenCtx.clip();
    screenCtx.imageSmoothingEnabled = true;
    screenCtx.imageSmoothingQuality = 'high';
    screenCtx.drawImage(sharp, x0 * kx, y0 * ky, (x1 - x0) * kx, (y1 - y0) * ky,
                        layout.x + x0 * sx, layout.y + y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy);
    screenCtx.restore();
  }
  new ResizeObserver(draw).observe(screen);
  page.redraw = draw;
  page.layout = () => layout;

  // A click at (x, y) of the screen canvas, told to the game as a point of the whole picture
  // where the game's rule puts it.
  function clickAt(x, y) {
    if (layout && fit && layout.w > 0 && layout.h > 0) {
      x = fit.x + (x - layout.x) * fit.w / layout.w;
      y = fit.y + (y - layout.y) * fit.h / layout.h;
    }
    send('c' + Math.round(x) + ' ' + Math.round(y) + ' ' + screen.width + ' ' + screen.height);
  }
  page.clickAt = clickAt;
  page.typeKey = (key) => send('k' + key);
  note.addEventListener('click', () => { note.hidden = true; });

  // Keys from a keyboard. Combinations with Ctrl, Alt or Meta are the browser's (Ctrl+V
  // pastes); AltGr characters are typed.
  document.addEventListener('keydown', (e) => {
    if (e.isComposing || e.ctrlKey || e.metaKey) {
      if (!(e.ctrlKey && e.altKey && e.getModifierState('AltGraph'))) return;
    } else if (e.altKey && !e.getModifierState('AltGraph')) {
      return;
    }
    const printable = [...e.key].length === 1;
    if (!printable && !gameKeys.has(e.key)) return; // Shift, Dead, Unidentified, F11...
    e.preventDefault();
    send((e.repeat ? 'r' : 'k') + e.key);
  });

  // A phone's keyboard types into the hidden field: what arrives there is sent as text.
  typing.addEventListener('beforeinput', (e) => {
    if (e.inputType === 'deleteContentBackward') send('kBackspace');
    else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') send('kEnter');
    else return;
    e.preventDefault();
  });
  function takeTyped() {
    if (typing.value) send('t' + typing.value);
    typing.value = '';
  }
  typing.addEventListener('input', (e) => { if (!e.isComposing) takeTyped(); });
  typing.addEventListener('compositionend', takeTyped);
  typing.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') { e.preventDefault(); send('kEnter'); e.stopPropagation(); }
  });

  document.addEventListener('paste', (e) => {
    const text = e.clipboardData ? e.clipboardData.getData('text') : '';
    if (text) send('p' + text);
    e.preventDefault();
  });

  // A click on a menu label types its F-key; a tap also opens a phone's keyboard and keeps
  // it open: the tap's own mouse events, which would take the focus back, are not made.
  // A magnified view takes its own pointers (drags pan it, taps click).
  screen.addEventListener('pointerdown', (e) => {
    if (page.view && page.view.active()) return;
    const dpr = screen.width / Math.max(1, screen.clientWidth);
    clickAt(e.offsetX * dpr, e.offsetY * dpr);
    if (e.pointerType === 'touch') {
      e.preventDefault();
      typing.focus();
    }
  });

  // The bar of keys: for keys the browser keeps for itself, and for touch screens.
  for (const b of document.querySelectorAll('#keys button[data-key]')) {
    b.addEventListener('pointerdown', (e) => { e.preventDefault(); send('k' + b.dataset.key); });
    b.addEventListener('click', (e) => { if (e.detail === 0) send('k' + b.dataset.key); });
  }
  document.getElementById('keyboard').addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (document.activeElement === typing) typing.blur(); else typing.focus();
  });
  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) {
      // A phone turns the picture sideways where its browser lets a page lock that.
      document.documentElement.requestFullscreen().then(() => {
        if (window.screen.orientation && window.screen.orientation.lock)
          return window.screen.orientation.lock('landscape');
      }).catch(() => {});
    }
  });

  // index.html?seed=N seeds the game as --seed=N does.
  const args = ['--data=/data'];
  const params = new URLSearchParams(location.search);
  const seed = params.get('seed');
  if (seed !== null && /^\d{1,10}$/.test(seed) && Number(seed) <= 4294967295) args.push('--seed=' + seed);
  // ?room=CODE, ?watch=CODE, ?host (rooms.js); a bad one is said and nothing is played.
  const refused = window.brakvikRooms ? window.brakvikRooms.addArguments(args, params, location) : '';
  if (refused) {
    status.textContent = refused;
    status.className = 'refused';
  }

  window.Module = {
    arguments: args,
    noInitialRun: refused !== '',
    brakvikPage: page,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      if (window.brakvikRooms) window.brakvikRooms.said(text);
    },
    onAbort: (what) => {
      status.hidden = false;
      status.textContent = 'Brakvik stopped: ' + what;
    },
  };
})();
