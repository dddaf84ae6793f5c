// The game's screen on a phone held upright: the part where the cursor (or the last change)
// is, magnified so that a text cell is at least 12 CSS px high, following it as the game goes
// on; a drag pans, a pinch zooms, a tap is a click, and a key bar button shows the whole
// screen. page.js asks page.view where the picture goes; window.brakvik.viewState() is what
// tests read.
'use strict';
(function () {
  const page = window.brakvik;
  const screen = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const typing = document.getElementById('typing');
  const wholeButton = document.getElementById('whole');
  const minCellCssPx = 12;
  const slopCssPx = 10; // a finger that moves less taps
  const mostZoom = 8; // against the whole picture's size

  let whole = false; // the player asked for the whole screen
  let userZoom = 1; // the player's pinch, on top of the zoom that makes text readable
  let centre = null; // the frame's point shown in the middle of the view
  let cell = {w: 9, h: 16}; // a text cell in the frame's pixels
  let cursor = null; // {col, row}, null on a graphics screen
  let change = null; // the last changed part of a graphics screen
  let lastFit = null; // the whole picture's place, as page.js last gave it

  function portrait() {
    return window.innerHeight > window.innerWidth && window.innerWidth <= 600;
  }
  function active() { return portrait() && !whole; }
  function dpr() { return screen.width / Math.max(1, screen.clientWidth); }

  function zoom(fit) {
    const readable = minCellCssPx * 1.02 * dpr() * frame.height / Math.max(1, fit.h * cell.h);
    return Math.min(mostZoom, Math.max(1, readable * userZoom));
  }

  function focus() {
    if (cursor) return {x: cursor.col * cell.w, y: cursor.row * cell.h, w: cell.w, h: cell.h};
    if (change) return change;
    return {x: 0, y: 0, w: frame.width, h: frame.height};
  }

  // Where the picture goes on a canvas of w x h: magnified round `centre`, kept on the view.
  // The canvas's touch handling and the key bar's button, as the phone is held.
  function showMode() {
    document.body.classList.toggle('zoomed', active());
    page.inBar(wholeButton, portrait());
    wholeButton.textContent = whole ? 'Zoom' : 'Whole screen';
  }

  function place(fit, w, h) {
    lastFit = fit;
    showMode();
    if (!active() || !frame.width || !frame.height) return fit;
    const z = zoom(fit);
    const pw = Math.round(fit.w * z), ph = Math.round(fit.h * z);
    if (!centre) {
      const f = focus();
      centre = {x: f.x + f.w / 2, y: f.y + f.h / 2};
    }
    let x = w / 2 - centre.x * pw / frame.width;
    let y = h / 2 - centre.y * ph / frame.height;
    x = pw > w ? Math.min(0, Math.max(w - pw, x)) : (w - pw) / 2;
    y = ph > h ? Math.min(0, Math.max(h - ph, y)) : (h - ph) / 2;
    x = Math.round(x);
    y = Math.round(y);
    centre = {x: (w / 2 - x) * frame.width / pw, y: (h / 2 - y) * frame.height / ph};
    return {x, y, w: pw, h: ph};
  }

  // Whether the frame's part r is wholly on the canvas now.
  function inView(r) {
    const l = page.layout();
    if (!l) return false;
    const sx = l.w / frame.width, sy = l.h / frame.height;
    return l.x + r.x * sx >= 0 && l.y + r.y * sy >= 0 &&
           l.x + (r.x + r.w) * sx <= screen.width && l.y + (r.y + r.h) * sy <= screen.height;
  }

  // A new point to follow: the view moves only when the point is off it.
  function follow() {
    if (!active() || !frame.width) return;
    const f = focus();
    if (centre && inView(f)) return;
    centre = {x: f.x + f.w / 2, y: f.y + f.h / 2};
    page.redraw();
  }

  page.showCursor = (col, row, cellW, cellH) => {
    if (cellW !== cell.w || cellH !== cell.h) {
      // Another screen mode: readable again, round its own cursor.
      cell = {w: Math.max(1, cellW), h: Math.max(1, cellH)};
      userZoom = 1;
      centre = null;
    }
    cursor = col >= 0 && row >= 0 ? {col, row} : null;
    follow();
  };

  page.view = {
    active,
    place,
    changed(x, y, dw, dh, w, h) {
      if (cursor) return;
      change = dw >= w && dh >= h ? null : {x, y, w: dw, h: dh};
      if (frame.width === w && frame.height === h) follow();
    },
  };

  // Pointers on the magnified view: one that moves pans, two pinch, one that does not is a
  // tap and clicks as on the whole picture; only a tap reaches the game.
  const pointers = new Map(); // pointerId -> {x, y} in CSS px of the canvas
  let gesture = null; // {x0, y0, moved}

  function pan(dxCss, dyCss) {
    const l = page.layout();
    if (!l || !centre) return;
    centre = {x: centre.x - dxCss * dpr() * frame.width / l.w,
              y: centre.y - dyCss * dpr() * frame.height / l.h};
    page.redraw();
  }

  function pinch(scale, midCss) {
    const l = page.layout();
    if (!l || !centre || !lastFit || !(scale > 0)) return;
    const mx = midCss.x * dpr(), my = midCss.y * dpr();
    const px = (mx - l.x) * frame.width / l.w, py = (my - l.y) * frame.height / l.h;
    userZoom = Math.min(mostZoom * 4, Math.max(0.05, userZoom * scale));
    const z = zoom(lastFit);
    centre = {x: px + (screen.width / 2 - mx) * frame.width / (lastFit.w * z),
              y: py + (screen.height / 2 - my) * frame.height / (lastFit.h * z)};
    page.redraw();
  }

  screen.addEventListener('pointerdown', (e) => {
    if (!active()) return;
    e.preventDefault(); // no mouse events after a touch: they would take the focus back
    if (screen.setPointerCapture) screen.setPointerCapture(e.pointerId);
    pointers.set(e.pointerId, {x: e.offsetX, y: e.offsetY});
    if (pointers.size === 1) gesture = {x0: e.offsetX, y0: e.offsetY, moved: false};
    else if (gesture) gesture.moved = true;
  });
  screen.addEventListener('pointermove', (e) => {
    const before = pointers.get(e.pointerId);
    if (!before || !gesture) return;
    const now = {x: e.offsetX, y: e.offsetY};
    if (pointers.size === 1) {
      if (!gesture.moved && Math.hypot(now.x - gesture.x0, now.y - gesture.y0) >= slopCssPx)
        gesture.moved = true;
      pointers.set(e.pointerId, now);
      if (gesture.moved) pan(now.x - before.x, now.y - before.y);
      return;
    }
    const other = [...pointers].find(([id]) => id !== e.pointerId)[1];
    pointers.set(e.pointerId, now);
    const d0 = Math.hypot(before.x - other.x, before.y - other.y);
    const d1 = Math.hypot(now.x - other.x, now.y - other.y);
    if (d0 > 0) pinch(d1 / d0, {x: (now.x + other.x) / 2, y: (now.y + other.y) / 2});
    pan((now.x - before.x) / 2, (now.y - before.y) / 2);
  });
  function end(e) {
    if (!pointers.delete(e.pointerId)) return;
    if (pointers.size > 0 || !gesture) return;
    const tap = e.type === 'pointerup' && !gesture.moved;
    gesture = null;
    if (!tap) return;
    page.clickAt(e.offsetX * dpr(), e.offsetY * dpr());
    if (e.pointerType === 'touch') typing.focus();
  }
  screen.addEventListener('pointerup', end);
  screen.addEventListener('pointercancel', end);

  wholeButton.addEventListener('pointerdown', (e) => e.preventDefault()); // keeps a phone's keyboard
  wholeButton.addEventListener('click', () => {
    whole = !whole;
    showMode();
    page.redraw();
  });
  window.addEventListener('resize', () => {
    showMode();
    page.redraw();
  });

  // What tests read: the view, the picture and a text cell on the page in CSS px.
  page.viewState = () => {
    const l = page.layout(), k = dpr();
    const state = {portrait: portrait(), zoomed: active(), whole,
                   canvas: {w: screen.clientWidth, h: screen.clientHeight},
                   picture: null, cell: null, cursor: null};
    if (!l || !frame.width) return state;
    const sx = l.w / frame.width / k, sy = l.h / frame.height / k;
    state.picture = {x: l.x / k, y: l.y / k, w: l.w / k, h: l.h / k};
    state.cell = {w: cell.w * sx, h: cell.h * sy};
    if (cursor)
      state.cursor = {x: l.x / k + cursor.col * cell.w * sx, y: l.y / k + cursor.row * cell.h * sy,
                      w: cell.w * sx, h: cell.h * sy};
    return state;
  };
  showMode();
})();
