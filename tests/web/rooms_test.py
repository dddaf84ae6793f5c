#!/usr/bin/python3
"""Rooms in the page: a brakvik-server on 127.0.0.1 serves the web build (--web) and the
room; the page in headless Chromium and two native headless clients play one room to a
winner, the server killed and started again mid-game (every copy comes back by itself) and
the page reloaded to take its seat back from its storage, and every copy must end in the
same state (the page's --dump-state, read from its memory, against the native clients'
dumps), as must the page watching the room afterwards. Bad room parameters are refused on
the page; ?host asks the name, makes a room and shows its invite. The key round trip through the local server is printed, never asserted.
Exit status 77 (skipped) where Chromium, its driver or Selenium is missing."""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from web_test import STATE_DIR, WAIT_S, start_chromium, wait_until  # exits 77 without Selenium

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

PAGE_DUMP = "/tmp/room-state.json"  # in the page's memory file system
GAME_TIMEOUT_S = 600
# The page's own F1s, at most, for one load of the page.
PAGE_KEYS = 20000
# The page's keys timed at the real clock's pace before the reload.
TIMED_KEYS = 8

# Options the test gives the page's program, as the native clients get theirs: a state dump
# at the end, and no computer-reading pauses (the page's copy plays at its own pace).
PAGE_OPTIONS_JS = """
(function () {
  const extra = %s;
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get() { return module; },
    set(m) {
      module = m;
      if (m && Array.isArray(m.arguments) && !m.arguments.includes(extra[0]))
        m.arguments.push(...extra);
    },
  });
})();
""" % json.dumps(["--dump-state=" + PAGE_DUMP, "--cpu-delay=0", "--cpu-read=0"])

# The page's player: F1 whenever the game waits for a key the room's line says is this
# seat's (or anyone's), a bounded number of times.
PLAYER_JS = """
const limit = arguments[0];
if (window.roomPlayer) clearInterval(window.roomPlayer);
let sent = 0;
window.roomPlayer = setInterval(() => {
  if (sent >= limit) { clearInterval(window.roomPlayer); return; }
  if (!window.brakvik.waiting) return;
  if (!/: (your turn|anyone may type)|\\(yours\\)/.test(window.brakvikRooms.state.status)) return;
  sent++;
  document.dispatchEvent(new KeyboardEvent('keydown', {key: 'F1', bubbles: true}));
}, 5);
"""

# The names of the files the page's IndexedDB store holds under the state folder.
STORED_NAMES_JS = """
const [dir, done] = arguments;
const req = indexedDB.open(dir);
req.onerror = () => done([]);
req.onsuccess = () => {
  const db = req.result;
  if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); done([]); return; }
  const tx = db.transaction('FILE_DATA', 'readonly');
  const keys = tx.objectStore('FILE_DATA').getAllKeys();
  tx.oncomplete = () => {
    db.close();
    done(keys.result.filter(k => k.startsWith(dir + '/')).map(k => k.slice(dir.length + 1)));
  };
};
"""


class Room:
    """The server and the native clients of one test run, all on 127.0.0.1."""

    def __init__(self, build, site, work):
        self.build, self.work = build, work
        self.procs = []
        self.keys = os.path.join(work, "f1.keys")
        with open(self.keys, "w") as f:
            f.write("<F1>" * 4000)
        self.site = site
        self.port = None
        self.start_server("server.log", 0)

    def start_server(self, log_name, port):
        """The server on `port` (0: a free one, and self.port is set to it)."""
        log = open(os.path.join(self.work, log_name), "w")
        self.server = subprocess.Popen(
            [os.path.join(self.build, "brakvik-server"), "--bind=127.0.0.1", "--port=%d" % port,
             "--web=" + self.site, "--state-dir=" + os.path.join(self.work, "srv")],
            stdout=subprocess.DEVNULL, stderr=log)
        self.procs.append(self.server)

        def listening():
            m = re.search(r"listening on 127\.0\.0\.1:(\d+)", self.read(log_name))
            if m:
                self.port = int(m.group(1))
            return m is not None
        wait_until("the server to listen", listening)

    def kill_server(self):
        self.server.kill()
        self.server.wait()

    def read(self, name):
        with open(os.path.join(self.work, name), encoding="utf-8", errors="replace") as f:
            return f.read()

    def client(self, name, *args):
        err = open(os.path.join(self.work, name + ".err"), "w")
        p = subprocess.Popen(
            [os.path.join(self.build, "brakvik"), "--video=headless", "--data=" + self.build,
             "--keys=" + self.keys, "--state-dir=" + os.path.join(self.work, name) + "/",
             "--dump-state=" + os.path.join(self.work, name + ".json")] + list(args),
            stdout=subprocess.DEVNULL, stderr=err)
        self.procs.append(p)
        return p

    def host_code(self, name):
        found = []

        def said():
            m = re.search(r"^brakvik: room ([A-Z0-9]{6})$", self.read(name + ".err"), re.M)
            if m:
                found.append(m.group(1))
            return bool(found)
        wait_until("the room's code from " + name, said)
        return found[0]

    def url(self, query):
        return "http://127.0.0.1:%d/index.html?%s" % (self.port, query)

    def stop(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
            p.wait()


def check_refusals(driver, room):
    """A bad parameter is said on the page, and no game starts."""
    cases = [
        ("room=K7MXP", "is not a room's code"),               # five characters
        ("room=K7MXPO", "is not a room's code"),              # O is no code letter
        ("room=K7MXPA&server=127.0.0.1", "is not a room server"),
        ("room=K7MXPA&server=127.0.0.1:99999", "is not a room server"),
        ("room=K7MXPA&server=evil.example/x:80", "is not a room server"),
        ("watch=K7MXPA&name=Pia", "A watcher takes no seat"),
        ("room=K7MXPA&name=Two%20words", "cannot be a name in the game"),
        ("room=K7MXPA&name=Elevenchars", "cannot be a name in the game"),
        ("room=K7MXPA" + "&name=Ann" * 7, "At most 6 names"),
        ("room=K7MXPA&watch=K7MXPA", "one of them"),
        ("server=127.0.0.1:1", "goes with ?room=CODE"),
    ]
    for query, said in cases:
        driver.get(room.url(query))
        status = driver.find_element(By.ID, "status")
        wait_until("the page to refuse " + query, lambda: said in status.text)
        # Once the program is loaded, its main would have run and drawn by now.
        wait_until("the page's program to load", lambda: driver.execute_script(
            "return window.Module && window.Module.calledRun === true"))
        assert driver.execute_script("return window.brakvik.frames") == 0, \
            "a game started for " + query
    # A good code of no room on the server: the server's refusal is said on the room's line.
    driver.get(room.url("room=K7MXPA&name=Pia"))
    line = driver.find_element(By.ID, "room-status")
    wait_until("the page to say there is no such room",
               lambda: line.text.startswith("Left the room: "))


def check_new_room(driver, room):
    """?host asks the names as in a window, makes a room on the page's own server and shows
    its invite: a join of the code through the same server, with Copy and Share."""
    driver.get(room.url("host"))
    waiting = lambda: driver.execute_script("return window.brakvik.waiting")
    for keys in ("Pia" + Keys.ENTER, Keys.ENTER):  # a name, then an empty line ends the list
        wait_until("the lobby to ask a name", waiting)
        ActionChains(driver).send_keys(keys).perform()
    invite = driver.find_element(By.ID, "room-invite")
    wait_until("the new room's invite", invite.is_displayed)
    link = driver.find_element(By.ID, "invite-link").get_attribute("href")
    m = re.fullmatch(r"http://127\.0\.0\.1:%d/index\.html\?room=([A-Z0-9]{6})" % room.port, link)
    assert m, "the invite is not a join of the room: " + link
    assert driver.find_element(By.ID, "invite-copy").is_displayed()
    assert re.search("room %s made by .* with 1 seats" % m.group(1), room.read("server.log")), \
        "the server made no room " + m.group(1) + " with the name typed"


def stored_names(driver):
    return driver.execute_async_script(STORED_NAMES_JS, STATE_DIR)


def page_over(driver):
    return driver.execute_script("return document.getElementById('status').className === 'over'")


def play_room(driver, room):
    """One room to a winner: Ann (host) and Bo native, Pia in the page; the server killed and
    started again mid-game, then the page reloaded, which takes its seat back. Returns the
    round trips of the page's keys before the server went, timed at the real clock's pace."""
    host = room.client("ann", "--host=127.0.0.1:%d" % room.port, "--name=Ann", "--start-with=3")
    code = room.host_code("ann")
    driver.get(room.url("room=%s&name=Pia" % code))
    invite = driver.find_element(By.ID, "room-invite")
    wait_until("the page in the room's lobby", invite.is_displayed)
    link = driver.find_element(By.ID, "invite-link").get_attribute("href")
    assert link == room.url("room=" + code), "the invite is " + link
    bo = room.client("bo", "--join=%s@127.0.0.1:%d" % (code, room.port), "--name=Bo")
    driver.execute_script(PLAYER_JS, PAGE_KEYS)

    # Mid-game: once the seats' tokens are in the page's storage and a good part of the
    # game is played, the page is reloaded with the same URL.
    seats = "room-127.0.0.1-%d-%s/seats" % (room.port, code)  # kept for this server alone
    wait_until("the seats' tokens in the page's storage", lambda: seats in stored_names(driver))
    status = lambda: driver.execute_script("return window.brakvikRooms.state.status")
    wait_until("the game to be under way", lambda: len(driver.execute_script(
        "return window.brakvikRooms.state.roundTripsMs")) >= TIMED_KEYS, timeout_s=GAME_TIMEOUT_S)
    trips = driver.execute_script("return window.brakvikRooms.state.roundTripsMs")
    assert host.poll() is None, "the game ended before the server went"

    # The server killed and started again on its port: the page says the connection is lost,
    # and comes back by itself.
    room.kill_server()
    wait_until("the page to say the connection is lost",
               lambda: "connection lost" in status())
    room.start_server("server-again.log", room.port)
    wait_until("the page back in the room", lambda: "connection lost" not in status())
    assert host.poll() is None, "the game ended before the reload"
    driver.refresh()
    wait_until("the reloaded page back in the game", lambda: status().startswith("room " + code))
    title = driver.title
    assert title.startswith("Brakvik - room " + code), "the title is " + title
    # Once after the server came back, once after the reload: by the seat's token each time.
    rejoins = re.findall(r"rejoin .* in room %s, seats 1$" % code, room.read("server-again.log"), re.M)
    assert len(rejoins) == 2, "the page did not take its seat back by its token: %s" % rejoins
    # The rest of the game at the pace of the page's virtual clock: the game's own pauses
    # (a second or two a throw) pass as soon as the page has nothing else to do.
    driver.execute_cdp_cmd("Emulation.setVirtualTimePolicy", {"policy": "advance"})
    driver.execute_script(PLAYER_JS, PAGE_KEYS)

    end = time.monotonic() + GAME_TIMEOUT_S
    for name, p in (("ann", host), ("bo", bo)):
        p.wait(timeout=max(1, end - time.monotonic()))
        assert p.returncode == 0, "%s ended with %d: %s" % (name, p.returncode, room.read(name + ".err")[-500:])
    wait_until("the page's game to end", lambda: page_over(driver), timeout_s=max(WAIT_S, 120))
    page_state = driver.execute_script(
        "try { return FS.readFile(arguments[0], {encoding: 'utf8'}); } catch (e) { return null; }",
        PAGE_DUMP)
    assert page_state, "the page left no state"
    ann, bo_state = room.read("ann.json"), room.read("bo.json")
    assert ann == bo_state, "the native copies differ"
    if page_state != ann:
        a, p = json.loads(ann), json.loads(page_state)
        differing = [k for k in a["game"] if a["game"][k] != p["game"].get(k)]
        raise AssertionError("the page's state differs from the native copies' (game: %s; "
                             "screen the same: %s)" % (differing, a["screen"] == p["screen"]))
    assert "out of step" not in room.read("ann.err") + room.read("bo.err"), \
        "a native copy went out of step"
    return code, json.loads(ann)["game"]["RundeNr"], trips


def page_errors(driver):
    """What the current tab logged as errors; the browser's own line for each try while the
    server was down is no fault."""
    return [e for e in driver.get_log("browser") if e["level"] == "SEVERE" and not (
        e.get("source") == "network" and "WebSocket connection to" in e["message"])]


def check_watch(driver, room, code, want):
    """The page watching the finished room plays its log to the same end. In a tab of its own:
    the player's tab runs on virtual time, under which a navigation that the page's service
    worker answers never ends."""
    driver.switch_to.new_window("tab")
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PAGE_OPTIONS_JS})
    driver.get(room.url("watch=" + code))
    wait_until("the watching page's game to end", lambda: page_over(driver), timeout_s=GAME_TIMEOUT_S)
    got = driver.execute_script("return FS.readFile(arguments[0], {encoding: 'utf8'})", PAGE_DUMP)
    assert got == want, "the watching page ended in another state"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--build", required=True, help="the native build (brakvik, brakvik-server, pictures)")
    a = ap.parse_args()
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        print("rooms web test skipped: chromium or chromium-driver is not installed")
        return 77
    work = tempfile.mkdtemp(prefix="brakvik-rooms-web-")
    room = Room(os.path.abspath(a.build), os.path.abspath(a.site), work)
    driver = start_chromium(os.path.join(work, "profile"))
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PAGE_OPTIONS_JS})
        check_refusals(driver, room)
        check_new_room(driver, room)
        started = time.monotonic()
        code, throws, trips = play_room(driver, room)
        played_s = time.monotonic() - started
        # The player's tab's log, then the watcher's (a tab of its own).
        errors = page_errors(driver)
        check_watch(driver, room, code, room.read("ann.json"))
        errors += page_errors(driver)
        assert not errors, "the page logged errors: %s" % errors
        trips.sort()
        print("rooms web test passed: a room of the page and two native clients played to a "
              "winner (round %d, %.0f s, the server restarted and the page reloaded mid-game), "
              "every copy the same; "
              "key round trip from the page through the local server: median %.1f ms, "
              "90th percentile %.1f ms, max %.1f ms over %d keys"
              % (throws, played_s, statistics.median(trips), trips[int(len(trips) * 0.9)],
                 trips[-1], len(trips)))
        return 0
    finally:
        driver.quit()
        room.stop()
        if os.environ.get("KEEP_WORK"):
            print("work folder kept: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
