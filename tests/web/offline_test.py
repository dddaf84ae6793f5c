#!/usr/bin/python3
"""The page installed, offline and with its game as a file, in headless Chromium from a static
server on 127.0.0.1: once loaded, the page starts and plays from its service worker's cache
with the server stopped and the network cut; a newer build is offered ("Reload to update"),
never mixed with the old one, and a newer build whose files do not match its list is not
taken at all; a kept game downloaded from the page goes on natively (--load) to the same
state as in the page, and one kept natively goes on in the page as natively; oversized and
garbage files are refused and change nothing stored. Prints the page's weight and its start
times. Exit status 77 (skipped) where Chromium, its driver or Selenium is missing."""
import gzip
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test  # noqa: E402  (its browser, native program and frame checks; 77 without Selenium)
from web_test import Keys, By, wait_until, stored  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# The help pages, the limits, Ann and a computer (F2 on a name line): (keys, key notation).
ENTRY_STEPS = [(Keys.SPACE, "<Space>"), (Keys.SPACE, "<Space>"),
               ("1000000" + Keys.ENTER, "1000000<Enter>"), ("-500000" + Keys.ENTER, "-500000<Enter>"),
               ("Ann" + Keys.ENTER, "Ann<Enter>"), (Keys.F2, "<F2>"), (Keys.ENTER, "<Enter>")]
ENTRY = "".join(token for _, token in ENTRY_STEPS)


class Site:
    """A static server on 127.0.0.1 whose folder can be swapped (a new build put in place) and
    which can be stopped and started again on the same port (the same origin for the page)."""

    def __init__(self, root):
        self.root, self.port, self.server, self.running = root, 0, None, False

    def start(self):
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=site.root, **kwargs)

            def log_message(self, *args):
                pass
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.running = True

    def stop(self):
        if self.running:
            self.server.shutdown()
            self.server.server_close()
            self.running = False


def build_files(site):
    """The build's files and their SHA-256 as its sw.js lists them, and the build's id."""
    text = open(os.path.join(site, "sw.js"), encoding="utf-8").read()
    files = dict(re.findall(r'"([^"]+)": "([0-9a-f]{64})"', text))
    build_id = re.search(r"id: '([0-9a-f]+)'", text).group(1)
    assert files and build_id, "sw.js lists no files"
    return files, build_id


def new_build(site_a, site, change, later_s):
    """A copy of build A with page.css changed, and its service worker written by the build's
    own script; returns its id. Its files are dated `later_s` seconds on, as a build of another
    time is (a server's "not modified" goes by the second)."""
    shutil.copytree(site_a, site)
    with open(os.path.join(site, "page.css"), "a", encoding="utf-8") as f:
        f.write("/* %s */\n" % change)
    files, _ = build_files(site_a)
    subprocess.run(["cmake", "-DSITE=" + site, "-DFILES=" + ",".join(files),
                    "-DTEMPLATE=" + os.path.join(ROOT, "src/frontends/browser/sw.js.in"),
                    "-P", os.path.join(ROOT, "cmake/web_worker.cmake")],
                   check=True, stdout=subprocess.DEVNULL)
    for name in ("page.css", "sw.js"):
        when = time.time() + later_s
        os.utime(os.path.join(site, name), (when, when))
    return build_files(site)[1]


WORKER_JS = """
const done = arguments[arguments.length - 1];
navigator.serviceWorker.getRegistration().then(r => done(r && r.active ? r.active.state : null),
                                               e => done(String(e)));
"""
CACHES_JS = """
const done = arguments[arguments.length - 1];
caches.keys().then(done, e => done(String(e)));
"""
# Every file of the build as the page gets it now, by its SHA-256.
FETCHED_JS = """
const [names, done] = arguments;
Promise.all(names.map(n => fetch(n).then(r => r.arrayBuffer()).then(b => crypto.subtle.digest('SHA-256', b))
  .then(d => [n, Array.from(new Uint8Array(d), x => x.toString(16).padStart(2, '0')).join('')])))
  .then(pairs => done(Object.fromEntries(pairs)), e => done(String(e)));
"""
# An update check whose new worker ends installed or redundant (a failed install).
UPDATE_JS = """
const done = arguments[arguments.length - 1];
navigator.serviceWorker.getRegistration().then(async (r) => {
  await r.update().catch(() => {});
  const w = r.installing || r.waiting;
  if (!w) return done('no new worker');
  const settled = () => w.state === 'installed' || w.state === 'activated' || w.state === 'redundant';
  if (settled()) return done(w.state);
  w.addEventListener('statechange', () => { if (settled()) done(w.state); });
}, e => done(String(e)));
"""


def page_waiting(driver):
    return lambda: driver.execute_script("return window.brakvik.waiting")


def first_frame_ms(driver):
    wait_until("the first frame", lambda: driver.execute_script(
        "return window.brakvik.firstFrameMs !== null"))
    return driver.execute_script("return window.brakvik.firstFrameMs")


def type_keys(driver, keys):
    web_test.send_keys(driver, page_waiting(driver), *keys)


def note_text(driver):
    note = driver.find_element(By.ID, "note")
    return note.text if note.is_displayed() else ""


class NativeLoad:
    """The native program, headless, going on from a game file (--load) with a key script."""

    def __init__(self, native, work):
        self.native, self.work = native, work

    def frame(self, game, notation):
        shot = os.path.join(self.work, "native-load.png")
        self.native.run(notation, ["--load=" + game, "--screenshot=" + shot], status=3)
        return web_test.read_png_rgba(shot)

    def state(self, game, notation):
        dump = os.path.join(self.work, "native-load.json")
        self.native.run(notation, ["--load=" + game, "--dump-state=" + dump], status=3)
        with open(dump, encoding="utf-8") as f:
            return json.load(f)


def check_frame_as(driver, want, what):
    want_hash = web_test.frame_hash(want)
    end = time.monotonic() + web_test.WAIT_S
    while time.monotonic() < end:
        if driver.execute_script(web_test.HASH_JS) == want_hash:
            return
        time.sleep(0.02)
    raise AssertionError("%s: the page's frame is not the native one: %s"
                         % (what, web_test.differences(web_test.page_frame(driver), want)))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def check_without_workers(work, native, url):
    """A browser without service workers (as over plain http from another host): the page
    plays from the network as before, and keeps its game."""
    driver = web_test.start_chromium(os.path.join(work, "profile-no-workers"))
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": "delete Navigator.prototype.serviceWorker;"})
        driver.get(url)
        assert driver.execute_script("return 'serviceWorker' in navigator") is False
        wait_until("the first help page without workers", page_waiting(driver))
        web_test.check_frame(driver, native, "", 0)
        type_keys(driver, [k for k, _ in ENTRY_STEPS])
        web_test.check_frame(driver, native, ENTRY, 1)
        wait_until("the game to be kept", lambda: stored(driver)[1] is not None)
        web_test.check_no_errors(driver)
    finally:
        driver.quit()


def check_persist_note(driver, url):
    """Storage the browser may clear: the page asks to keep it once the game runs; refused, it
    says so in its note line, once a tab, and the player's next key takes the line away.
    Returns the first start's time to the first frame (from the network)."""
    refuse = ("navigator.storage.persisted = () => Promise.resolve(false);"
              "navigator.storage.persist = () => {"
              "  window.persistAsked = (window.persistAsked || 0) + 1; return Promise.resolve(false); };")
    script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": refuse})
    try:
        driver.get(url)
        wait_until("the first help page", page_waiting(driver))
        ms = first_frame_ms(driver)
        wait_until("the note on storage", lambda: "may clear the kept game" in note_text(driver))
        type_keys(driver, [Keys.SPACE])
        assert note_text(driver) == "", "the note stayed after a key: " + note_text(driver)
        driver.refresh()
        wait_until("the first help page again", page_waiting(driver))
        # The answer is taken in the same turn of the page as the ask (promises alone).
        wait_until("storage to be asked for again",
                   lambda: driver.execute_script("return window.persistAsked") == 1)
        assert note_text(driver) == "", "the note was said twice in a tab"
        return ms
    finally:
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                               {"identifier": script["identifier"]})


def check_installed_offline(driver, site, native, url):
    """Loaded once, the page's worker is active and the page can be installed; with the server
    stopped and the network cut the page starts from its cache (with no game kept yet, there
    is none to download) and plays a game against a computer, frame for frame as the native
    program does. Returns the offline start times."""
    wait_until("the service worker to be active",
               lambda: driver.execute_async_script(WORKER_JS) == "activated")
    manifest = driver.execute_cdp_cmd("Page.getAppManifest", {})
    assert not manifest.get("errors"), "the manifest has errors: %s" % manifest["errors"]
    data = json.loads(manifest["data"])
    assert (data["name"], data["display"], data["background_color"]) == \
        ("Brakvik", "standalone", "#000000"), data
    icons = {i["src"] for i in data["icons"]}
    assert icons <= set(build_files(site.root)[0]), "icons not in the build: %s" % icons
    unfit = driver.execute_cdp_cmd("Page.getInstallabilityErrors", {}).get("installabilityErrors")
    assert not unfit, "the page cannot be installed: %s" % unfit

    site.stop()
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
        "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
    starts = []
    driver.refresh()
    wait_until("the first help page offline", page_waiting(driver))
    starts.append(first_frame_ms(driver))
    web_test.check_frame(driver, native, "", 0)
    driver.find_element(By.ID, "download-game").click()
    wait_until("the page to say there is nothing to download",
               lambda: note_text(driver) == "No game is kept in this browser.")
    notation = ""
    for key, token in ENTRY_STEPS + [(Keys.F1, "<F1>")] * 3:
        type_keys(driver, [key])
        notation += token
        web_test.check_frame(driver, native, notation, len(starts))
    for _ in range(2):
        driver.refresh()
        starts.append(first_frame_ms(driver))
    wait_until("the first help page offline", page_waiting(driver))
    return notation, starts


def check_download_goes_on_natively(driver, native_load, work):
    """The kept game downloaded from the page is the stored continue.sav; the native program
    going on from it (--load) and the page going on with it reach the same state."""
    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    driver.find_element(By.ID, "download-game").click()
    saved = os.path.join(downloads, "brakvik.sav")
    wait_until("the download", lambda: os.path.exists(saved) and not any(
        n.endswith(".crdownload") for n in os.listdir(downloads)))
    kept = stored(driver)[1]
    assert open(saved, "rb").read() == kept, "the downloaded game is not the kept one"
    keys = "<F1><F1>"
    # The page: after a reload, the help pages and the question, the same keys.
    driver.refresh()
    type_keys(driver, [Keys.SPACE, Keys.SPACE, "y"])
    check_frame_as(driver, native_load.frame(saved, ""), "the kept game gone on with")
    type_keys(driver, [Keys.F1, Keys.F1])
    check_frame_as(driver, native_load.frame(saved, keys), "the kept game after " + keys)
    after = synced_game(driver)
    assert after != kept, "the game went on unkept"
    same_state(native_load, saved, keys, write(os.path.join(work, "page-after.sav"), after))
    return saved


def same_state(native_load, game, keys, kept):
    """The native program going on from `game` with `keys` reaches the game `kept` holds (the
    game's state: a screen drawn again on going on need not show what a live one showed)."""
    want, got = native_load.state(game, keys)["game"], native_load.state(kept, "")["game"]
    if want != got:
        raise AssertionError("the page's game went on to another state than the native one: %s"
                             % [k for k in want if want[k] != got.get(k)])


def synced_game(driver):
    """The stored continue.sav once it is the one the game wrote last (in its memory)."""
    latest = lambda: bytes(driver.execute_script(
        "return Array.from(FS.readFile(arguments[0] + '/continue.sav'));", web_test.STATE_DIR))
    wait_until("the kept game to be stored", lambda: stored(driver)[1] == latest())
    return stored(driver)[1]


def open_file(driver, path):
    """The page's Open game with `path` chosen."""
    driver.find_element(By.ID, "game-file").send_keys(path)


def check_native_game_opened(driver, native, native_load, work):
    """A game kept natively (--state-dir) opened in the page: the game asks whether it takes
    the kept game's place, and goes on as natively; the stored game is the opened one then."""
    state = os.path.join(work, "native-state")
    os.mkdir(state)
    keys = ENTRY.replace("Ann", "Cy") + "<F1><F1>"
    native.run(keys, ["--state-dir=" + state], status=3)
    game = os.path.join(state, "continue.sav")
    before = stored(driver)
    driver.execute_script("window.notReloaded = true")
    open_file(driver, game)
    wait_until("the page to start again with the file", lambda: driver.execute_script(
        "return !window.notReloaded && window.brakvik.waiting"))
    assert stored(driver) == before, "opening a file wrote the stored game"
    type_keys(driver, ["y"])  # "Keep the loaded game in its place (Y/N)?"
    check_frame_as(driver, native_load.frame(game, ""), "the opened game")
    type_keys(driver, [Keys.F1])
    check_frame_as(driver, native_load.frame(game, "<F1>"), "the opened game after <F1>")
    after = write(os.path.join(work, "opened-after.sav"), synced_game(driver))
    same_state(native_load, game, "<F1>", after)
    return game


def check_other_tab_keeps_nothing(driver, url, game):
    """A tab that does not hold the storage lock opens a file: the game says the kept game is
    played elsewhere, and played without keeping (P) the opened game writes nothing."""
    first = driver.current_window_handle
    kept = stored(driver)
    driver.switch_to.new_window("window")
    driver.get(url)
    wait_until("the second tab's first screen", page_waiting(driver))
    driver.execute_script("window.notReloaded = true")
    open_file(driver, game)
    wait_until("the second tab to start again with the file", lambda: driver.execute_script(
        "return !window.notReloaded && window.brakvik.waiting"))
    assert driver.execute_script("return Module.brakvikStateLock.state()") == 1
    web_test.watch_writes(driver)
    type_keys(driver, ["p", Keys.F1])
    assert web_test.writes(driver) == 0, "a tab without the storage lock wrote its storage"
    assert stored(driver) == kept, "a tab without the storage lock overwrote the kept game"
    driver.close()
    driver.switch_to.window(first)


def check_refusals(driver, work, kept):
    """Files the game cannot go on from are refused with a line saying why, and nothing stored
    changes; so is a bad file found at the page's start."""
    cases = [("big.sav", b"\0" * (64 * 1024 + 1), "big.sav is too large to be a game"),
             ("garbage.sav", bytes((i * 7919) % 251 for i in range(11000)),
              "Cannot go on from garbage.sav: "),
             ("short.sav", kept[:5000], "Cannot go on from short.sav: ")]
    before = stored(driver)
    driver.execute_script("window.notReloaded = true")
    for name, data, said in cases:
        open_file(driver, write(os.path.join(work, name), data))
        wait_until("the refusal of " + name, lambda: said in note_text(driver))
        assert "Nothing was changed" in note_text(driver) or \
            "nothing was changed" in note_text(driver), note_text(driver)
    assert driver.execute_script("return window.notReloaded === true"), "a refused file reloaded the page"
    assert stored(driver) == before, "a refused file changed the stored game"
    # A bad file met at the start (opened before the game could check it): the game's own
    # refusal on the page, and the next start is an ordinary one.
    driver.execute_script("sessionStorage.setItem('brakvik-open-game', JSON.stringify("
                          "{name: 'bad.sav', bytes: btoa('not a game')}))")
    driver.refresh()
    status = driver.find_element(By.ID, "status")
    wait_until("the start's refusal", lambda: "Cannot go on from bad.sav" in status.text)
    assert stored(driver) == before, "a refused start changed the stored game"
    driver.refresh()
    wait_until("an ordinary start", page_waiting(driver))


def check_update(driver, site, work):
    """A newer build: one whose files do not match its list is never taken; a good one is
    offered, the page keeps the old build's files until the player reloads through the offer,
    and then every file is the new build's (from its cache, the server stopped)."""
    files_a, id_a = build_files(site.root)
    names = sorted(files_a)
    broken = os.path.join(work, "site-broken")
    new_build(site.root, broken, "broken", 2)
    with open(os.path.join(broken, "page.css"), "a", encoding="utf-8") as f:
        f.write("/* changed after its list was made */\n")
    site_b = os.path.join(work, "site-b")
    id_b = new_build(site.root, site_b, "the next build", 4)
    assert id_b != id_a

    site.root = broken
    assert driver.execute_async_script(UPDATE_JS) == "redundant", "a mismatched build was installed"
    assert driver.execute_async_script(CACHES_JS) == ["brakvik-" + id_a]
    assert not driver.find_element(By.ID, "update-line").is_displayed()

    site.root = site_b
    driver.refresh()
    wait_until("the offer to update", driver.find_element(By.ID, "update-line").is_displayed)
    assert driver.execute_async_script(FETCHED_JS, names) == files_a, "files of two builds mixed"
    driver.refresh()  # a reload of its own keeps the old build
    wait_until("the offer again", driver.find_element(By.ID, "update-line").is_displayed)
    assert driver.execute_async_script(FETCHED_JS, names) == files_a, "files of two builds mixed"
    driver.execute_script("window.notReloaded = true")
    driver.find_element(By.ID, "update").click()
    wait_until("the page reloaded with the new build", lambda: driver.execute_script(
        "return !window.notReloaded && window.brakvik.waiting"))
    site.stop()
    files_b, _ = build_files(site_b)
    assert driver.execute_async_script(FETCHED_JS, names) == files_b, "not every file is the new build's"
    assert driver.execute_async_script(CACHES_JS) == ["brakvik-" + id_b], "the old build's cache is kept"
    assert not driver.find_element(By.ID, "update-line").is_displayed()


def page_weight(site):
    """The build's files and its worker: how many, their bytes, and gzip -9 of each summed."""
    names = list(build_files(site)[0]) + ["sw.js"]
    data = [open(os.path.join(site, name), "rb").read() for name in names]
    return len(names), sum(map(len, data)), sum(len(gzip.compress(d, 9)) for d in data)


def main():
    a = web_test.page_test_options("offline test")
    work = tempfile.mkdtemp(prefix="brakvik-offline-")
    site_a = os.path.join(work, "site-a")
    shutil.copytree(os.path.abspath(a.site), site_a)
    site = Site(site_a)
    site.start()
    driver = web_test.start_chromium(os.path.join(work, "profile"))
    native = web_test.Native(os.path.abspath(a.native),
                             os.path.abspath(a.data or os.path.dirname(a.native)), work)
    native_load = NativeLoad(native, work)
    try:
        url = "http://127.0.0.1:%d/index.html?seed=%d" % (site.port, web_test.SEED)
        check_without_workers(work, native, url)
        online_ms = check_persist_note(driver, url)
        _, offline_ms = check_installed_offline(driver, site, native, url)
        saved = check_download_goes_on_natively(driver, native_load, work)
        game = check_native_game_opened(driver, native, native_load, work)
        check_other_tab_keeps_nothing(driver, url, game)
        check_refusals(driver, work, open(saved, "rb").read())
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        site.start()
        check_update(driver, site, work)
        web_test.check_no_errors(driver)
        count, raw, packed = page_weight(a.site)
        offline_ms.sort()
        print("offline test passed; page weight %d bytes in %d files, gzip -9 %d bytes; first frame "
              "%.0f ms after the page started from the network, offline %.0f ms (median of %d: %s)"
              % (raw, count, packed, online_ms, offline_ms[len(offline_ms) // 2], len(offline_ms),
                 ", ".join("%.0f" % t for t in offline_ms)))
        return 0
    finally:
        driver.quit()
        site.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
