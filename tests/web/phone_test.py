#!/usr/bin/python3
"""The page on a phone, in headless Chromium with touch: held upright (390x844) the part of the
screen round the cursor is magnified so that a text cell is at least 12 CSS px high, on the
80x25 help pages and the 80x50 play screen alike; a tap clicks and keeps the on-screen keyboard
open, a drag pans without typing, and the whole screen is one button away. The key bar shows
what the screen asks for: Space on a help page, a number field's keys, the menu bar's F-keys,
Y and N; all keys one button away; every button a target of 44 CSS px. Turned (844x390) the
picture fills the height. After every step the game's frame is the native program's for the
same keys. Exit status 77 (skipped) where Chromium, its driver or Selenium is missing."""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test as w  # noqa: E402 (exits 77 without Selenium)
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

NUMBER_KEYS = [str(d) for d in range(10)] + ["-", "Backspace", "Enter"]
ALL_KEYS = ["F%d" % n for n in range(1, 11)] + ["Escape", "Enter", " "]

SMALL_TARGETS_JS = """
return [...document.querySelectorAll('#keys button')].map(b => {
  const r = b.getBoundingClientRect(); return [b.textContent, r.width, r.height];
}).filter(([, w, h]) => w < 44 || h < 44)"""


class Phone:
    def __init__(self, driver, native):
        self.driver, self.native, self.notation = driver, native, ""
        self.js = driver.execute_script
        self.waiting = lambda: self.js("return window.brakvik.waiting")

    def metrics(self, width, height):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 3, "mobile": True})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True, "maxTouchPoints": 5})

    def touch(self, points):
        """One finger down at the first point, moved through the others, lifted. The events
        carry their own times, a person's pace whatever this machine's: a tap is 50 ms, a drag
        moves a point each 16 ms and holds still at its end for 300 ms before it lifts, as
        a hand that pans and stops does (a drag lifted in motion starts a fling, and the
        browser swallows the click of a tap that stops one)."""
        cdp = self.driver.execute_cdp_cmd
        t = time.time()
        cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [points[0]],
                                         "timestamp": t})
        for p in points[1:]:
            t += 0.016
            cdp("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [p], "timestamp": t})
        t += 0.3 if len(points) > 1 else 0.05
        if len(points) > 1:
            cdp("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [points[-1]],
                                             "timestamp": t})
        cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": [], "timestamp": t})

    def centre_of(self, selector):
        return self.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return {x: r.x + r.width / 2, y: r.y + r.height / 2}", selector)

    def view(self):
        return self.js("return window.brakvik.viewState()")

    def keys_shown(self):
        return self.js("return window.brakvik.keysShown()")

    def type(self, keys, notation):
        """Keys from a keyboard, one wait each, with the typing field left alone."""
        self.js("document.activeElement && document.activeElement.blur()")
        for k in keys:
            ActionChains(self.driver).send_keys(k).perform()
            w.wait_until("the game to wait after " + repr(k), self.waiting)
        self.notation += notation

    def check_frame(self, what):
        try:
            w.check_frame(self.driver, self.native, self.notation, 0)
        except AssertionError as e:
            raise AssertionError("%s: %s" % (what, e)) from None

    def check_readable(self, what):
        """Magnified: a text cell at least 12 CSS px high, the cursor's cell on the canvas."""
        v = self.view()
        assert v["zoomed"], "%s: the page is not magnified upright: %s" % (what, v)
        assert v["cell"]["h"] >= 12, "%s: text cells %.1f CSS px high" % (what, v["cell"]["h"])
        c, canvas = v["cursor"], v["canvas"]
        assert c and c["x"] >= 0 and c["y"] >= 0 and c["x"] + c["w"] <= canvas["w"] + 0.5 and \
            c["y"] + c["h"] <= canvas["h"] + 0.5, "%s: the cursor is not in view: %s" % (what, v)

    def check_bar(self, what, want):
        """The key bar shows `want` (once the page has taken the step before: a tap's click
        comes after its touch), every button a target of 44 CSS px."""
        try:
            w.wait_until("the key bar to show %s" % want, lambda: self.keys_shown() == want)
        except AssertionError:
            raise AssertionError("%s: the key bar shows %s, not %s"
                                 % (what, self.keys_shown(), want)) from None
        small = self.js(SMALL_TARGETS_JS)
        assert not small, "%s: key bar buttons smaller than 44 CSS px: %s" % (what, small)

    def check_tap_keeps_keyboard(self, what):
        """A tap on the middle of the canvas; the typing field keeps the focus after it."""
        mid = self.centre_of("#screen")
        self.touch([mid])
        w.wait_until("the tap to be taken", self.waiting)
        focused = self.js("return document.activeElement && document.activeElement.id")
        assert focused == "typing", "%s: after a tap the focus went to %r" % (what, focused)

    def check_drag_pans(self, what, dx, dy):
        """A drag moves the picture and types nothing: the game waits on the same frame."""
        before = self.view()["picture"]
        mid = self.centre_of("#screen")
        self.touch([{"x": mid["x"] + dx * i / 8, "y": mid["y"] + dy * i / 8} for i in range(9)])
        w.wait_until("the view to move", lambda: self.view()["picture"] != before)
        after = self.view()["picture"]
        assert (after["x"] - before["x"]) * dx >= 0 and (after["y"] - before["y"]) * dy >= 0, \
            "%s: the picture moved against the finger: %s to %s" % (what, before, after)
        # A few blinks of the cursor (each a frame), which must not move the view back.
        frames = self.js("return window.brakvik.frames")
        w.wait_until("the cursor to blink",
                     lambda: self.js("return window.brakvik.frames") >= frames + 3)
        assert self.view()["picture"] == after, "%s: the view moved by itself" % what
        assert self.waiting(), "%s: the game took something from a drag" % what
        self.check_frame(what + ", after a drag")

    def check_pinch_zooms(self, what):
        """Two fingers moving apart magnify the view, and type nothing."""
        before = self.view()["cell"]["h"]
        mid = self.centre_of("#screen")
        fingers = lambda d: [{"x": mid["x"] - d, "y": mid["y"], "id": 1},
                             {"x": mid["x"] + d, "y": mid["y"], "id": 2}]
        cdp = self.driver.execute_cdp_cmd
        t = time.time()  # the fingers' own times, as in touch()
        cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": fingers(30),
                                         "timestamp": t})
        for d in (45, 60, 75, 90, 90):
            t += 0.016 if d < 90 else 0.15
            cdp("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": fingers(d),
                                             "timestamp": t})
        cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": [], "timestamp": t})
        w.wait_until("the pinch to magnify", lambda: self.view()["cell"]["h"] > before * 1.5)
        assert self.waiting(), "%s: the game took something from a pinch" % what
        self.check_frame(what + ", after a pinch")

    def check_whole_screen(self, what):
        self.touch([self.centre_of("#whole")])
        w.wait_until("the whole screen", lambda: not self.view()["zoomed"])
        v = self.view()
        p, canvas = v["picture"], v["canvas"]
        assert p["x"] >= -0.5 and p["y"] >= -0.5 and p["x"] + p["w"] <= canvas["w"] + 0.5 and \
            p["y"] + p["h"] <= canvas["h"] + 0.5 and abs(p["w"] * 3 - p["h"] * 4) < 4, \
            "%s: the whole screen is not shown: %s" % (what, v)
        assert self.js("return document.getElementById('whole').textContent") == "Zoom"
        self.touch([self.centre_of("#whole")])
        w.wait_until("the magnified view again", lambda: self.view()["zoomed"])


def play(phone):
    phone.metrics(390, 844)
    w.wait_until("the first help page", phone.waiting)
    phone.check_frame("the first help page")
    phone.check_readable("80x25 help page")
    phone.check_bar("help page", [" "])
    phone.check_drag_pans("80x25 help page", -120, -60)
    phone.check_whole_screen("80x25 help page")
    phone.check_pinch_zooms("80x25 help page")

    # A tap on a "Press SPACE" page types Space, as a click does.
    phone.check_tap_keeps_keyboard("80x25 help page")
    phone.notation += "<Space>"
    phone.check_frame("the second help page")
    phone.check_readable("the second help page")

    phone.type([Keys.SPACE], "<Space>")
    phone.check_readable("the entry screen")
    phone.check_bar("the upper limit's field", NUMBER_KEYS)
    phone.type(["1000000", Keys.ENTER, "-500000", Keys.ENTER, "Ann", Keys.ENTER, "Bob",
                Keys.ENTER, Keys.ENTER], "1000000<Enter>-500000<Enter>Ann<Enter>Bob<Enter><Enter>")
    phone.check_frame("the play screen's menu")
    phone.check_readable("80x50 play screen")
    phone.check_bar("the menu", ["F1", "F2", "F5", "F6", "F8", "F10"])
    # The middle of the view is the cursor's cell, no menu label: the tap types nothing.
    phone.check_tap_keeps_keyboard("80x50 play screen")
    phone.check_frame("the menu after a tap")
    phone.check_drag_pans("80x50 play screen", 150, -200)
    phone.check_whole_screen("80x50 play screen")

    phone.type([Keys.F10, Keys.F10], "<F10><F10>")
    phone.check_frame("the quit question")
    phone.check_readable("the quit question, the cursor in the bottom corner")
    phone.check_bar("the quit question", ["y", "n"])
    phone.touch([phone.centre_of("#more-keys")])
    phone.check_bar("all keys at the quit question", ["y", "n"] + ALL_KEYS)
    phone.touch([phone.centre_of("#more-keys")])
    phone.check_bar("fewer keys again", ["y", "n"])

    # The bar's N, then a tap on the magnified menu bar's "F10 More" label types F10.
    phone.touch([phone.centre_of('#keys button[data-key="n"]')])
    w.wait_until("the game to wait after N", phone.waiting)
    phone.notation += "n"
    phone.check_frame("the menu again after the bar's N")
    v = phone.view()
    origin = phone.js("const r = document.getElementById('screen').getBoundingClientRect();"
                      "return {x: r.x, y: r.y}")
    label = {"x": v["picture"]["x"] + 70.5 * v["cell"]["w"], "y": v["picture"]["y"] + 49.5 * v["cell"]["h"]}
    assert 0 <= label["x"] < v["canvas"]["w"] and 0 <= label["y"] < v["canvas"]["h"], \
        "the menu bar's F10 label is not in view at the menu: %s" % v
    phone.touch([{"x": origin["x"] + label["x"], "y": origin["y"] + label["y"]}])
    w.wait_until("the game to wait after the tap on F10", phone.waiting)
    phone.notation += "<F10>"
    phone.check_frame("the second menu bar after a tap on its label")

    # Turned sideways: no magnifying, the picture as high as the page's stage.
    phone.metrics(844, 390)
    w.wait_until("the page turned", lambda: not phone.view()["portrait"])
    w.wait_until("the picture redrawn", lambda: abs(
        phone.view()["picture"]["h"] - phone.view()["canvas"]["h"]) < 1)
    v = phone.view()
    assert not v["zoomed"] and abs(v["picture"]["y"]) < 1, "turned: %s" % v
    assert phone.js("return document.getElementById('whole') !== null") is False, \
        "the whole-screen button shown on a page turned sideways"


def main():
    a = w.page_test_options("phone test")
    work = tempfile.mkdtemp(prefix="brakvik-phone-")
    server = w.serve(os.path.abspath(a.site))
    driver = w.start_chromium(os.path.join(work, "profile"))
    native = w.Native(os.path.abspath(a.native),
                      os.path.abspath(a.data or os.path.dirname(a.native)), work)
    try:
        phone = Phone(driver, native)
        phone.metrics(390, 844)
        driver.get("http://127.0.0.1:%d/index.html?seed=%d" % (server.server_address[1], w.SEED))
        play(phone)
        w.check_no_errors(driver)
        print("phone test passed")
        return 0
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
