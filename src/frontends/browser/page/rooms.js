// Rooms in the page: index.html?room=CODE joins the room CODE, ?watch=CODE watches it, ?host
// makes a new one, on the room server &server=HOST:PORT (wss://HOST:PORT) or else the one
// that serves the page; &name=NAME names the seat, again for each player at this page (else
// the lobby asks). Every parameter is checked as the program checks its options, and a bad
// one is said, never passed on. Once the room has a code the page shows an invite link with
// Copy and Share, and the room's line (whose turn it is) beside the picture and in the title.
'use strict';
(function () {
  // The room codes' alphabet: no look-alikes (net/room_code.h).
  const codeAlphabet = 'ACDEFHJKMNPRTUWXY34679';
  const codeLength = 6;
  // What a seat's name may hold: code page 865's characters 21h..FEh, at most ten.
  const nameChars = new Set(
    '!"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~' +
    '\u2302\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB\u00E8' +
    '\u00EF\u00EE\u00EC\u00C4\u00C5\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB' +
    '\u00F9\u00FF\u00D6\u00DC\u00F8\u00A3\u00D8\u20A7\u0192\u00E1\u00ED\u00F3' +
    '\u00FA\u00F1\u00D1\u00AA\u00BA\u00BF\u2310\u00AC\u00BD\u00BC\u00A1\u00AB' +
    '\u00A4\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551' +
    '\u2557\u255D\u255C\u255B\u2510\u2514\u2534\u252C\u251C\u2500\u253C\u255E' +
    '\u255F\u255A\u2554\u2569\u2566\u2560\u2550\u256C\u2567\u2568\u2564\u2565' +
    '\u2559\u2558\u2552\u2553\u256B\u256A\u2518\u250C\u2588\u2584\u258C\u2590' +
    '\u2580\u03B1\u00DF\u0393\u03C0\u03A3\u03C3\u00B5\u03C4\u03A6\u0398\u03A9' +
    '\u03B4\u221E\u03C6\u03B5\u2229\u2261\u00B1\u2265\u2264\u2320\u2321\u00F7' +
    '\u2248\u00B0\u2219\u00B7\u221A\u207F\u00B2\u25A0');
  const maxName = 10;
  const maxSeats = 6;
  const maxRoundTrips = 1000;

  const state = {
    code: null,          // the room's code, once the server gave it
    status: '',          // the room's line as the game last said it
    roundTripsMs: [],    // each key of this page's from its send to its coming back in the log
  };
  let server = null;     // the room server as the URL gave it ('' for the page's own)
  let panel = null;

  function validCode(text) {
    if (typeof text !== 'string' || text.length !== codeLength) return null;
    const up = text.toUpperCase();
    for (const c of up) if (!codeAlphabet.includes(c)) return null;
    return up;
  }

  function validName(text) {
    const chars = [...text];
    if (chars.length < 1 || chars.length > maxName) return false;
    return chars.every((c) => nameChars.has(c));
  }

  // HOST:PORT or wss://HOST:PORT as the program takes them, with a host that is a name or an
  // address (an IPv6 one in brackets), nothing a URL could read another way.
  function validServer(text) {
    const m = /^(wss:\/\/)?(\[[0-9A-Fa-f:.]{2,45}\]|[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?):([0-9]{1,5})$/.exec(text);
    if (!m) return false;
    const port = Number(m[3]);
    return port >= 1 && port <= 65535;
  }

  // The page's own server, when the page is served by brakvik-server --web.
  function ownServer(loc) {
    if (loc.protocol !== 'http:' && loc.protocol !== 'https:') return null;
    const port = loc.port || (loc.protocol === 'https:' ? '443' : '80');
    const host = loc.hostname.includes(':') && !loc.hostname.startsWith('[') ? '[' + loc.hostname + ']' : loc.hostname;
    const s = (loc.protocol === 'https:' ? 'wss://' : '') + host + ':' + port;
    return validServer(s) ? s : null;
  }

  // Adds the room's options of the URL's parameters to `args`: '' when there are none or
  // they are good, else the line that says what is wrong (and nothing is added).
  function addArguments(args, params, loc) {
    const room = params.get('room'), watch = params.get('watch'), host = params.has('host');
    const given = (room !== null) + (watch !== null) + host;
    const names = params.getAll('name'), serverParam = params.get('server');
    if (given === 0) {
      if (names.length || serverParam !== null) return 'A server or a name goes with ?room=CODE, ?watch=CODE or ?host.';
      return '';
    }
    if (given > 1) return 'A room is joined (?room=CODE), watched (?watch=CODE) or made (?host), one of them.';
    let code = null;
    if (!host) {
      code = validCode(room !== null ? room : watch);
      if (!code) return '"' + (room !== null ? room : watch).slice(0, 20) + '" is not a room\'s code: six letters and digits of ' + codeAlphabet + '.';
    }
    let where = null;
    if (serverParam !== null) {
      if (!validServer(serverParam)) return '"' + serverParam.slice(0, 60) + '" is not a room server: HOST:PORT, or wss://HOST:PORT.';
      // A page served over https may only open secure sockets.
      where = loc.protocol === 'https:' && !serverParam.startsWith('wss://') ? 'wss://' + serverParam : serverParam;
    } else {
      where = ownServer(loc);
      if (!where) return 'No room server: give one with &server=HOST:PORT.';
    }
    // Players who share this page give a name each, as --name again and again.
    if (names.length) {
      if (watch !== null) return 'A watcher takes no seat: no &name= with ?watch=.';
      if (names.length > maxSeats) return 'At most ' + maxSeats + ' names.';
      for (const name of names)
        if (!validName(name)) return '"' + name.slice(0, 20) + '" cannot be a name in the game: one word of 1 to 10 letters.';
    }
    server = serverParam !== null ? serverParam : '';
    if (host) args.push('--host=' + where);
    else args.push((watch !== null ? '--watch=' : '--join=') + code + '@' + where);
    for (const name of names) args.push('--name=' + name);
    state.code = code;
    showPanel();
    if (code && room !== null) roomCode(code);
    return '';
  }

  function el(tag, props) {
    const e = document.createElement(tag);
    Object.assign(e, props || {});
    return e;
  }

  // The room's bar, between the picture and the keys.
  function showPanel() {
    if (panel) return;
    panel = el('section', {id: 'room'});
    panel.setAttribute('aria-label', 'Room');
    const line = el('span', {id: 'room-status', textContent: 'Connecting to the room…'});
    line.setAttribute('role', 'status');
    const invite = el('span', {id: 'room-invite', hidden: true});
    const link = el('a', {id: 'invite-link', target: '_blank', rel: 'noopener'});
    const copy = el('button', {id: 'invite-copy', textContent: 'Copy'});
    const share = el('button', {id: 'invite-share', textContent: 'Share', hidden: !navigator.share});
    const said = el('span', {id: 'invite-said'});
    invite.append('Invite: ', link, copy, share, said);
    panel.append(line, invite);
    copy.addEventListener('click', () => {
      const done = (text) => { said.textContent = text; };
      if (!navigator.clipboard) return done('Copy the link by hand.');
      navigator.clipboard.writeText(link.href).then(() => done('Copied.'), () => done('Copy the link by hand.'));
    });
    share.addEventListener('click', () => {
      navigator.share({title: 'Brakvik', text: 'Play Brakvik with me, room ' + state.code, url: link.href})
        .catch(() => {});
    });
    const keys = document.getElementById('keys');
    keys.parentNode.insertBefore(panel, keys);
  }

  // The room's code, from the URL or (`welcomed`) from the server: the invite is a join of
  // it, through the same server.
  function roomCode(code, welcomed) {
    const c = validCode(code);
    if (!c || !panel) return;
    state.code = c;
    if (welcomed && !state.status) document.getElementById('room-status').textContent = 'Room ' + c;
    const url = new URL(location.pathname, location.href);
    url.search = '?room=' + c + (server ? '&server=' + encodeURIComponent(server) : '');
    const link = document.getElementById('invite-link');
    link.href = url.href;
    link.textContent = url.href;
    document.getElementById('room-invite').hidden = false;
  }

  // The room's line (whose turn it is, a lost connection): the title, as a terminal's.
  function status(text) {
    state.status = text;
    document.title = text ? 'Brakvik - ' + text : 'Brakvik';
    const line = document.getElementById('room-status');
    if (line) line.textContent = text;
  }

  // What the program said of the room on its way out (refused, lost for good) stays on the
  // room's line: the game's screen is gone by then.
  function said(text) {
    const m = /^brakvik: room (?:[A-Z0-9]{6})?: (.*)$/.exec(text) || /^brakvik: (cannot start a room server: .*)$/.exec(text);
    const line = document.getElementById('room-status');
    if (m && line && !/built again from the log/.test(text)) line.textContent = 'Left the room: ' + m[1].slice(0, 200);
  }

  function roundTrip(ms) {
    if (state.roundTripsMs.length < maxRoundTrips) state.roundTripsMs.push(ms);
  }

  window.brakvikRooms = {state, addArguments, roomCode, status, roundTrip, said};
})();
