#!/usr/bin/python3
"""The web build in a real browser: headless Chromium (through chromedriver) plays the page
from a static server on 127.0.0.1, and after every key the frame on the page must be the
native program's frame for the same seed and keys (its --screenshot, headless). Keys come
from the keyboard, the page's bar of keys and a click on a menu label; the page must log no
errors. Exit status 77 (skipped) where Chromium, its driver or Selenium is missing."""
import argparse
import base64
import functools
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    print("web test skipped: python3-selenium is not installed")
    sys.exit(77)

SEED = 27
# How long any one wait for the page (a frame, a key taken, a sync, a note) may take before the
# test fails: generous, for a loaded machine; the tests never wait this long when all is well.
WAIT_S = float(os.environ.get("TEST_WAIT_SECONDS", "60"))
CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--window-size=1024,800"]

# (how the key reaches the page, what it is, the same in key notation): "key" from the
# keyboard; "bar" the page's on-screen key; "click" a click on the text cell (col, row) of the
# game's screen; "phone" text and "phone-bs" a Backspace as a phone's keyboard gives them to
# the page's hidden field (input events, no key events). The second name has an ø (code page
# 865's 9Bh). F5 shows the board, which waits for a key.
STEPS = ([("key", Keys.SPACE, "<Space>"), ("bar", " ", "<Space>")] +
         [("key", c, c) for c in "1000000"] + [("key", Keys.ENTER, "<Enter>")] +
         [("key", c, c) for c in "-500000"] + [("bar", "Enter", "<Enter>")] +
         [("phone", "Anx", "Anx"), ("phone-bs", None, "<BS>"), ("key", "n", "n"),
          ("key", Keys.ENTER, "<Enter>")] +
         [("key", c, c) for c in "Bjørn"] + [("key", Keys.ENTER, "<Enter>")] +
         [("key", Keys.ENTER, "<Enter>"),
          ("click", (37, 49), "<F5>"),      # the menu bar's "F5 Board" label
          ("key", Keys.SPACE, "<Space>"),   # back from the board
          ("key", Keys.F1, "<F1>"),          # next throw: board, dice, walk, menu
          ("key", Keys.F5, "<F5>"),          # the board from the keyboard: F5 must not reload
          ("key", Keys.SPACE, "<Space>"),
          ("key", Keys.F10, "<F10>"),        # the second menu bar
          ("key", Keys.F10, "<F10>"),        # quit: the comforts ask first
          ("key", "y", "y")])                # the summary waits for a key


def read_png_rgba(path):
    """8-bit RGB or palette PNG (as the program writes them) to (width, height, RGBA bytes)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 3), (depth, colour)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    bpp = 3 if colour == 2 else 1
    raw, stride, prev, rows = zlib.decompress(idat), w * bpp, bytearray(w * bpp), []
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    out = bytearray()
    for line in rows:
        if colour == 2:
            for x in range(w):
                out += line[3 * x:3 * x + 3] + b"\xff"
        else:
            for i in line:
                out += palette[3 * i:3 * i + 3] + b"\xff"
    return w, h, bytes(out)


class Native:
    """The native program, headless, on the same seed and keys: its frame as a PNG."""

    def __init__(self, program, data_dir, work):
        self.program, self.data_dir, self.work = program, data_dir, work

    def run(self, notation, extra, status=None):
        keys = os.path.join(self.work, "keys")
        with open(keys, "w", encoding="utf-8") as f:
            # The page is a person's: keys mean what they mean with the input comforts, and
            # the entry screen offers the computers' levels.
            f.write("# brakvik keys seed=%d comfort levels\n" % SEED)
            f.write(notation)
        r = subprocess.run([self.program, "--video=headless", "--seed=%d" % SEED,
                            "--data=" + self.data_dir, "--keys=" + keys] + extra,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=WAIT_S)
        assert status is None or r.returncode == status, \
            "native run ended with %d: %s" % (r.returncode, r.stderr)

    def frame(self, notation, status=3, state_dir=None):
        shot = os.path.join(self.work, "native.png")
        kept = ["--state-dir=" + state_dir] if state_dir else []
        self.run(notation, ["--screenshot=" + shot] + kept, status)
        return read_png_rgba(shot)

    def screen_text(self, notation, state_dir):
        dump = os.path.join(self.work, "native.screen")
        self.run(notation, ["--dump-screen=" + dump, "--state-dir=" + state_dir])
        with open(dump, encoding="utf-8") as f:
            return f.read()


FRAME_JS = """
const c = document.getElementById('frame');
const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
let s = '';
for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
return [c.width, c.height, btoa(s)];
"""


def page_frame(driver):
    w, h, b64 = driver.execute_script(FRAME_JS)
    return w, h, base64.b64decode(b64)


# Fetching a whole frame from the page takes most of a second, longer than the cursor's
# blink; so the page's frame is compared by a hash (FNV-1a over its 32-bit pixels) while
# it blinks, and fetched whole only to say how it differs.
HASH_JS = """
const c = document.getElementById('frame');
const d = new Uint32Array(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.buffer);
let h = 2166136261;
for (let i = 0; i < d.length; i++) h = Math.imul(h ^ d[i], 16777619) >>> 0;
return [c.width, c.height, h];
"""


def frame_hash(frame):
    w, h, rgba = frame
    value = 2166136261
    for word in struct.unpack("<%dI" % (len(rgba) // 4), rgba):
        value = ((value ^ word) * 16777619) & 0xFFFFFFFF
    return [w, h, value]


def wait_until(what, check, timeout_s=WAIT_S):
    end = time.monotonic() + timeout_s
    while time.monotonic() < end:
        if check():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def differing_pixels(a, b):
    return [i // 4 for i in range(0, len(a[2]), 4) if a[2][i:i + 4] != b[2][i:i + 4]]


def differences(a, b):
    if a[:2] != b[:2]:
        return "size %dx%d, native %dx%d" % (a[0], a[1], b[0], b[1])
    bad = differing_pixels(a, b)
    if not bad:
        return None
    return "%d pixels differ, the first at (%d, %d)" % (len(bad), bad[0] % a[0], bad[0] // a[0])


def only_one_cell_differs(a, b):
    """Whether text frames a and b differ only within one character cell: a cursor caught in
    the other half of its blink."""
    if a[:2] != b[:2] or a[1] != 400:
        return False
    cw, ch = (9, 16) if a[0] == 720 else (8, 8)
    return len({(p % a[0] // cw, p // a[0] // ch) for p in differing_pixels(a, b)}) <= 1


def check_frame(driver, native, notation, step, status=3, state_dir=None):
    """The page's frame must be the native one; in text modes the cursor blinks, so the page
    is looked at until its frame shows the cursor as the native screenshot does. A game that
    has ended blinks no more: its last frame may show the cursor in either phase."""
    want = native.frame(notation, status, state_dir)
    want_hash = frame_hash(want)
    end = time.monotonic() + WAIT_S
    while time.monotonic() < end:
        if driver.execute_script(HASH_JS) == want_hash:
            return
        time.sleep(0.02)
    got = page_frame(driver)
    if status == 0 and only_one_cell_differs(got, want):
        return
    raise AssertionError("step %d (%s): the page's frame is not the native one: %s"
                         % (step, notation, differences(got, want)))


PHONE_TEXT_JS = """
const t = document.getElementById('typing');
t.focus();
t.value = arguments[0];
t.dispatchEvent(new InputEvent('input', {data: arguments[0], inputType: 'insertText'}));
"""
PHONE_BACKSPACE_JS = """
const t = document.getElementById('typing');
t.dispatchEvent(new InputEvent('beforeinput', {inputType: 'deleteContentBackward', cancelable: true}));
"""


def click_cell(driver, col, row):
    """A real click on text cell (col, row), found through the page's own picture rectangle."""
    screen = driver.find_element(By.ID, "screen")
    x, y, w, h, cw, ch, rows = driver.execute_script("""
        const s = document.getElementById('screen'), f = document.getElementById('frame');
        const p = Module._brakvik_picture_rect(s.width, s.height, f.height) >> 2;
        const r = Array.from(Module.HEAP32.subarray(p, p + 4)).map(v => v * s.clientWidth / s.width);
        return r.concat([s.clientWidth, s.clientHeight, f.height === 400 && f.width === 640 ? 50 : 25]);""")
    px = x + (col + 0.5) * w / 80
    py = y + (row + 0.5) * h / rows
    ActionChains(driver).move_to_element_with_offset(screen, int(px - cw / 2), int(py - ch / 2)) \
        .click().perform()


STATE_DIR = "/home/web_user/.local/state/brakvik"  # $HOME/.local/state/brakvik in the page


# What the page's IndexedDB store holds of the state folder: the files' names and the bytes
# of continue.sav (null when there is none). Read apart from the program's own copy in memory.
STORED_JS = """
const [dir, done] = arguments;
const req = indexedDB.open(dir);
req.onerror = () => done([[], null]);
req.onsuccess = () => {
  const db = req.result;
  if (!db.objectStoreNames.contains('FILE_DATA')) {
    db.close();
    done([[], null]);
    return;
  }
  const tx = db.transaction('FILE_DATA', 'readonly');
  const keys = tx.objectStore('FILE_DATA').getAllKeys();
  const sav = tx.objectStore('FILE_DATA').get(dir + '/continue.sav');
  tx.oncomplete = () => {
    db.close();
    const c = sav.result && sav.result.contents;  // signed bytes when written from the program
    done([keys.result.filter(k => k.startsWith(dir + '/')).map(k => k.slice(dir.length + 1)).sort(),
          c ? Array.from(new Uint8Array(c.buffer, c.byteOffset, c.byteLength)) : null]);
  };
};
"""


def stored(driver):
    names, sav = driver.execute_async_script(STORED_JS, STATE_DIR)
    return names, bytes(sav) if sav is not None else None


def syncs(driver):
    return driver.execute_script("return Module.brakvikStateSyncs")


# Counts this tab's writes of its storage (FS.syncfs without populate) from now on, as they
# are asked for: a write that must not happen is seen at once, however long it would take.
WATCH_WRITES_JS = """
if (!window.storageWrites) {
  const real = FS.syncfs;
  FS.syncfs = function (populate) {
    if (populate !== true) window.storageWrites.count++;
    return real.apply(this, arguments);
  };
}
window.storageWrites = {count: 0};
"""


def watch_writes(driver):
    driver.execute_script(WATCH_WRITES_JS)


def writes(driver):
    return driver.execute_script("return window.storageWrites.count")


# Counts the program's tries for the storage lock from now on, each once it is answered.
WATCH_TRIES_JS = """
const lock = Module.brakvikStateLock;
window.lockTries = 0;
if (!lock.realTryLock) {
  lock.realTryLock = lock.tryLock;
  lock.tryLock = function () {
    const got = lock.realTryLock.apply(this, arguments);
    window.lockTries++;
    return got;
  };
}
"""


def check_state_kept(driver, waiting, native):
    """The state folder is kept in IndexedDB: a file written there and synced as the program
    syncs it is back after a reload, before the game starts again at its first page. A
    continue.sav there that cannot be read (written where the game just replaced and removed
    its own) is moved aside at start, and the move is written out at once, not at the first
    throw."""
    before = syncs(driver)
    driver.execute_script("FS.writeFile(arguments[0] + '/kept', 'kept');"
                          "FS.writeFile(arguments[0] + '/continue.sav', 'not a kept game');"
                          "Module.brakvikSyncState();", STATE_DIR)
    wait_until("the state folder to be synced", lambda: syncs(driver) > before)
    driver.refresh()
    wait_until("the first help page after a reload", waiting)
    kept = driver.execute_script(
        "try { return FS.readFile(arguments[0] + '/kept', {encoding: 'utf8'}); }"
        " catch (e) { return null; }", STATE_DIR)
    assert kept == "kept", "the state folder lost its file over a reload: %r" % kept
    wait_until("the bad continue.sav to be moved aside in the store",
               lambda: stored(driver)[0] == ["continue.sav.bad", "kept"])
    check_frame(driver, native, "", 0)


def check_game_offered_again(driver, waiting, native, work):
    """A game left at its first menu is kept: after a reload and the help pages the page asks
    whether to go on with it, exactly as the native program asks with the same file."""
    syncs = driver.execute_script("return Module.brakvikStateSyncs")
    entry = ("1000000" + Keys.ENTER + "-500000" + Keys.ENTER + "Ann" + Keys.ENTER + "Bob" +
             Keys.ENTER + Keys.ENTER)
    for keys in (Keys.SPACE, Keys.SPACE, entry):
        ActionChains(driver).send_keys(keys).perform()
        wait_until("the game to wait after " + repr(keys), waiting)
    wait_until("the kept game to be synced", lambda: driver.execute_script(
        "return Module.brakvikStateSyncs") > syncs and driver.execute_script(
        "try { FS.stat(arguments[0] + '/continue.sav'); return true; } catch (e) { return false; }",
        STATE_DIR))
    kept = bytes(driver.execute_script(
        "return Array.from(FS.readFile(arguments[0] + '/continue.sav'));", STATE_DIR))
    driver.refresh()
    wait_until("the first help page after a reload", waiting)
    for _ in range(2):
        ActionChains(driver).send_keys(Keys.SPACE).perform()
        wait_until("the game to wait after the help pages", waiting)
    state = os.path.join(work, "state")
    os.makedirs(state, exist_ok=True)
    with open(os.path.join(state, "continue.sav"), "wb") as f:
        f.write(kept)
    check_frame(driver, native, "<Space><Space>", 0, state_dir=state)
    question = native.screen_text("<Space><Space>", state)
    assert "Players: Ann, Bob" in question and "Go on with it (Y/N)?" in question, \
        "no question about the kept game after the reload:\n" + question


def send_keys(driver, waiting, *keys):
    for k in keys:
        ActionChains(driver).send_keys(k).perform()
        wait_until("the game to wait after " + repr(k), waiting)


def in_memory_mtime(driver):
    return driver.execute_script("return FS.stat(arguments[0] + '/continue.sav').mtime.getTime();",
                                 STATE_DIR)


def check_busy(driver, native):
    """The page shows the busy screen: the game waits before its first help page, and the
    program said why."""
    assert driver.execute_script("return Module.brakvikStateLock.state()") == 1, \
        "the lock is this tab's"
    assert driver.execute_script(HASH_JS) != frame_hash(native.frame("")), \
        "the help pages came first"
    said = driver.get_log("browser")
    assert any("is being played by another tab" in e["message"] for e in said), said
    assert not [e for e in said if e["level"] == "SEVERE"], "the page logged errors: %s" % said


def check_tabs(driver, waiting, native, work, url):
    """Tabs of the page share its storage; the one holding the storage lock keeps the game.
    Another finds it busy and plays without keeping (P), waits (W) or takes it over (T)."""
    js = driver.execute_script
    first = driver.current_window_handle
    # The first tab goes on with its kept game (it is at the question after a reload).
    before = syncs(driver)
    send_keys(driver, waiting, "y")
    wait_until("the first tab to keep its game", lambda: syncs(driver) > before)
    kept = stored(driver)
    assert kept[1] is not None

    driver.switch_to.new_window("window")
    second = driver.current_window_handle
    driver.get(url)
    wait_until("the second tab's first screen", waiting)
    check_busy(driver, native)
    # P: the help pages, the entry and the menu, where a keeping tab writes; this one writes
    # nothing, not even when its storage is told to sync.
    watch_writes(driver)
    send_keys(driver, waiting, "p")
    check_frame(driver, native, "", 0)
    send_keys(driver, waiting, Keys.SPACE, Keys.SPACE,
              "1000000" + Keys.ENTER + "-500000" + Keys.ENTER + "Cy" + Keys.ENTER + "Di" +
              Keys.ENTER + Keys.ENTER)
    js("FS.writeFile(arguments[0] + '/stray', 'x'); Module.brakvikSyncState();", STATE_DIR)
    assert writes(driver) == 0, "a tab playing without keeping wrote its storage"
    assert syncs(driver) == 0, "a tab playing without keeping synced its storage"
    assert stored(driver) == kept, "a tab playing without keeping overwrote the kept game"

    # T: the second tab, reloaded, takes the game over and goes on with what the first kept
    # last, a throw played after the second tab had read the storage.
    driver.refresh()
    wait_until("the second tab's first screen again", waiting)
    driver.switch_to.window(first)
    before = syncs(driver)
    send_keys(driver, waiting, Keys.F1)
    wait_until("the throw to be kept", lambda: syncs(driver) > before and stored(driver) != kept)
    kept = stored(driver)
    driver.switch_to.window(second)
    check_busy(driver, native)
    send_keys(driver, waiting, "t")
    check_frame(driver, native, "", 0)
    assert js("return Module.brakvikStateLock.state()") == 0, "the lock was not taken over"
    send_keys(driver, waiting, Keys.SPACE, Keys.SPACE)
    state = os.path.join(work, "state-taken")
    os.makedirs(state)
    with open(os.path.join(state, "continue.sav"), "wb") as f:
        f.write(kept[1])
    check_frame(driver, native, "<Space><Space>", 0, state_dir=state)
    send_keys(driver, waiting, "y")
    wait_until("the second tab to keep the game", lambda: syncs(driver) > 0)

    # The first tab says so and keeps nothing more: neither the game nor its storage.
    driver.switch_to.window(first)
    note = driver.find_element(By.ID, "note")
    wait_until("the first tab to say the game was taken over", note.is_displayed)
    assert note.text == "This game is now played in another tab; it is no longer kept here."
    kept, before, mtime = stored(driver), syncs(driver), in_memory_mtime(driver)
    watch_writes(driver)
    send_keys(driver, waiting, Keys.F5, Keys.SPACE)  # back at the menu, where it would keep
    js("Module.brakvikSyncState();")
    # The game keeps at the menu before it waits there, and a write starts when it is asked.
    assert in_memory_mtime(driver) == mtime, "the game was kept after it was taken over"
    assert writes(driver) == 0, "the storage was written after the game was taken over"
    assert syncs(driver) == before and stored(driver) == kept, \
        "the storage was written after the game was taken over"

    # W: reloaded, the first tab waits for the second, and keeps once it is closed.
    driver.refresh()
    wait_until("the first tab's first screen again", waiting)
    check_busy(driver, native)
    js(WATCH_TRIES_JS)
    ActionChains(driver).send_keys("w").perform()
    # Waiting, the program asks for the lock again and again: a few answered tries, all no.
    wait_until("the waiting tab to ask for the lock", lambda: js("return window.lockTries") >= 3)
    assert js("return Module.brakvikStateLock.state()") == 1, "the lock was had while held"
    driver.switch_to.window(second)
    driver.close()
    driver.switch_to.window(first)
    wait_until("the lock after the other tab closed",
               lambda: js("return Module.brakvikStateLock.state()") == 0)
    wait_until("the first help page", waiting)
    check_frame(driver, native, "", 0)

    # A write of the storage that fails is said on the page, and no more once one succeeds.
    note = driver.find_element(By.ID, "note")
    js("const real = IDBFS.syncfs;"
       "IDBFS.syncfs = (m, populate, done) => {"
       "  IDBFS.syncfs = real; done(new Error('disk full')); };"
       "Module.brakvikSyncState();")
    wait_until("the page to say the game could not be kept", note.is_displayed)
    assert note.text == "This game could not be kept in this browser: disk full", note.text
    js("Module.brakvikSyncState();")
    wait_until("the note to go", lambda: not note.is_displayed())


def serve(site):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def check_phone_tap(driver, waiting, url):
    """On a phone (390x844, touch) a tap on the picture opens the on-screen keyboard and it
    stays open: the typing field keeps the focus after the tap's own events. The page may be
    zoomed by the player, and every key of the bar is a target of 44 CSS px or more."""
    js = driver.execute_script
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    try:
        driver.get(url)
        wait_until("the page on a phone to wait for a key", waiting)
        viewport = js("return document.querySelector('meta[name=viewport]').content")
        assert "user-scalable" not in viewport, "the page forbids zooming: " + viewport
        x, y = js("const r = document.getElementById('screen').getBoundingClientRect();"
                  "return [r.x + r.width / 2, r.y + r.height / 2]")
        driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                               {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        wait_until("the tap to be taken", waiting)
        focused = js("return document.activeElement && document.activeElement.id")
        assert focused == "typing", "after a tap the keyboard's field lost the focus to %r" % focused
        small = js("return [...document.querySelectorAll('#keys button')].map(b => {"
                   "  const r = b.getBoundingClientRect(); return [b.textContent, r.width, r.height];"
                   "}).filter(([, w, h]) => w < 44 || h < 44)")
        assert not small, "key bar buttons smaller than 44 CSS px: %s" % small
    finally:
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def page_test_options(name):
    """The command line of a test of the page beside the native program; where Chromium or
    its driver is missing, the test is skipped (77)."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--native", required=True, help="the native brakvik program")
    ap.add_argument("--data", help="the native picture files (default: the program's folder)")
    a = ap.parse_args()
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        print("%s skipped: chromium or chromium-driver is not installed" % name)
        sys.exit(77)
    return a


def check_no_errors(driver):
    errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    assert not errors, "the page logged errors: %s" % errors


def start_chromium(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in CHROMIUM_FLAGS + ["--user-data-dir=" + profile]:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    # The tests' own scripts that wait inside the page (an update check, a download's hash).
    driver.set_script_timeout(WAIT_S)
    return driver


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--native", required=True, help="the native brakvik program")
    ap.add_argument("--data", help="the native picture files (default: the program's folder)")
    ap.add_argument("--page-screenshot", help="also save the page with the board as PNG")
    a = ap.parse_args()
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        print("web test skipped: chromium or chromium-driver is not installed")
        return 77
    work = tempfile.mkdtemp(prefix="brakvik-web-")
    server = serve(os.path.abspath(a.site))
    driver = start_chromium(os.path.join(work, "profile"))
    native = Native(os.path.abspath(a.native), os.path.abspath(a.data or os.path.dirname(a.native)), work)
    try:
        url = "http://127.0.0.1:%d/index.html?seed=%d" % (server.server_address[1], SEED)
        driver.get(url)
        waiting = lambda: driver.execute_script("return window.brakvik.waiting")
        wait_until("the first help page", waiting)
        first_frame_ms = driver.execute_script("return window.brakvik.firstFrameMs")
        check_frame(driver, native, "", 0)
        notation = ""
        for step, (how, key, token) in enumerate(STEPS, 1):
            if how == "key":
                ActionChains(driver).send_keys(key).perform()  # to the page, no click
            elif how == "phone":
                driver.execute_script(PHONE_TEXT_JS, key)
            elif how == "phone-bs":
                driver.execute_script(PHONE_BACKSPACE_JS)
            elif how == "bar":
                driver.find_element(By.CSS_SELECTOR, '#keys button[data-key="%s"]' % key).click()
            else:
                click_cell(driver, *key)
            notation += token
            wait_until("the game to wait after " + notation, waiting)
            check_frame(driver, native, notation, step)
            if token == "<F5>" and a.page_screenshot:
                driver.save_screenshot(a.page_screenshot)
        # A key ends the game: the page keeps its last screen and says the game is over.
        ActionChains(driver).send_keys(Keys.SPACE).perform()
        wait_until("the page to say the game is over", lambda: driver.execute_script(
            "return !document.getElementById('status').hidden"))
        assert "game is over" in driver.find_element(By.ID, "status").text
        check_frame(driver, native, notation + "<Space>", len(STEPS) + 1, status=0)
        check_state_kept(driver, waiting, native)
        check_game_offered_again(driver, waiting, native, work)
        check_tabs(driver, waiting, native, work, url)
        check_phone_tap(driver, waiting, url)
        check_no_errors(driver)
        print("web test passed: %d steps, every frame as the native program's; first frame %.0f ms "
              "after the page started" % (len(STEPS), first_frame_ms))
        return 0
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
