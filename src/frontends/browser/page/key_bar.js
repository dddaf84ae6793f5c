// The bar of keys shows what the screen asks for (the game says so when it waits: the menu
// bar's F-keys, Y and N, a number field's keys, Space), with a button for all keys; before
// the game says anything, and where the screen gives no clue, it shows all of them.
'use strict';
(function () {
  const page = window.brakvik;
  const asked = document.getElementById('asked');
  const allKeys = document.getElementById('all-keys');
  const more = document.getElementById('more-keys');
  const base = [...allKeys.querySelectorAll('button[data-key]')];
  const names = {' ': 'Space', 'Escape': 'Esc'};
  let keys = [];
  let showAll = false;

  // A button left out of the bar is taken out of the page (a hidden one would still be
  // counted as a target), and put back where it was.
  function inBar(el, on) {
    if (!el.barPlace) {
      el.barPlace = document.createComment(el.id || el.dataset.key || '');
      el.before(el.barPlace);
    }
    if (on && !el.isConnected) el.barPlace.after(el);
    else if (!on && el.isConnected) el.remove();
  }
  page.inBar = inBar;

  function keyButton(key) {
    const b = document.createElement('button');
    const label = names[key] || (key.length === 1 ? key.toUpperCase() : key);
    b.dataset.key = key;
    b.textContent = label;
    if (label.length > 3) b.className = 'wide';
    b.addEventListener('pointerdown', (e) => { e.preventDefault(); page.typeKey(key); });
    b.addEventListener('click', (e) => { if (e.detail === 0) page.typeKey(key); });
    return b;
  }

  function update() {
    const all = showAll || keys.length === 0;
    for (const b of base) inBar(b, all && !keys.includes(b.dataset.key));
    inBar(more, keys.length > 0);
    more.textContent = showAll ? 'Fewer keys' : 'All keys';
  }

  // `list`: the keys' DOM names, comma-separated; empty when the screen gives no clue.
  page.askKeys = (list) => {
    keys = list ? list.split(',').filter((k) => k.length > 0 && k.length <= 10) : [];
    asked.replaceChildren(...keys.map(keyButton));
    update();
  };
  more.addEventListener('pointerdown', (e) => e.preventDefault()); // keeps a phone's keyboard
  more.addEventListener('click', () => {
    showAll = !showAll;
    update();
  });
  page.keysShown = () => [...document.querySelectorAll('#keys button[data-key]')].map((b) => b.dataset.key);
  update();
})();
