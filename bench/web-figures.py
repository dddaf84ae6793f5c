#!/usr/bin/python3
"""Figures of the browser version (make web first), in headless Chromium as the web test
runs it: the page's weight (every file, and gzip -9 as a server would send it), load to the
first frame (the first load from the server, the others from the page's service worker), the browser's CPU while the game waits for a key (help page: text with a blinking
cursor; board: graphics), and throws per second of a headless game in the page against the
native program on the same keys.
Usage: bench/web-figures.py [--site build-web] [--native build/brakvik]"""
import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import web_test  # noqa: E402  (its server, browser and key steps)
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

# Two players, limits far apart, F1 after every throw: the game's own cost of a throw
# (as bench_throws' F1 game); the script runs out before anyone is thrown out.
# The same game with no F1 is timed too and taken off, leaving the throws alone.
F1_THROWS = 400
F1_OPENING = ("# brakvik keys seed=9\n<Space><Space>2000000000<Enter>-2000000000<Enter>"
              "Ann<Enter>Bob<Enter><Enter>")

HARNESS = """<!DOCTYPE html><meta charset="utf-8"><script>
var Module = {
  arguments: ['--video=headless', '--data=/data', '--keys=/tmp/f1.keys'],
  print: function () {}, printErr: function (t) { console.warn(t); },
  preRun: [function () {
    const n = Number(new URLSearchParams(location.search).get('throws'));
    FS.writeFile('/tmp/f1.keys', %r + '<F1>'.repeat(n));
    window.t0 = performance.now();
  }],
  postRun: [function () { window.elapsedMs = performance.now() - window.t0; }],
};
</script><script src="brakvik.js"></script>"""


def page_weight(site):
    raw = packed = 0
    for name in sorted(os.listdir(site)):
        data = open(os.path.join(site, name), "rb").read()
        raw += len(data)
        packed += len(gzip.compress(data, 9))
        print("  %-14s %9d bytes, gzip -9 %9d" % (name, len(data), len(gzip.compress(data, 9))))
    print("page weight: %d bytes (%.2f MB), gzip -9 %d bytes (%.2f MB)"
          % (raw, raw / 1e6, packed, packed / 1e6))


def browser_cpu_s(driver_pid):
    """User + system CPU seconds of every process below chromedriver (the browser's)."""
    children = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            fields = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append((int(pid), fields))
    total, todo = 0, [driver_pid]
    while todo:
        for pid, fields in children.get(todo.pop(), []):
            total += int(fields[11]) + int(fields[12])
            todo.append(pid)
    return total / os.sysconf("SC_CLK_TCK")


def idle_cpu(driver, what, seconds=20):
    time.sleep(2)  # settled
    pid = driver.service.process.pid
    c0, t0 = browser_cpu_s(pid), time.monotonic()
    time.sleep(seconds)
    share = (browser_cpu_s(pid) - c0) / (time.monotonic() - t0)
    print("CPU while waiting at %s: %.1f%% of one core (the whole browser, %d s)"
          % (what, 100 * share, seconds))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", default="build-web")
    ap.add_argument("--native", default="build/brakvik")
    a = ap.parse_args()
    site, native = os.path.abspath(a.site), os.path.abspath(a.native)
    page_weight(site)

    work = tempfile.mkdtemp(prefix="brakvik-figures-")
    bench_site = os.path.join(work, "site")
    os.mkdir(bench_site)
    for name in os.listdir(site):
        os.symlink(os.path.join(site, name), os.path.join(bench_site, name))
    with open(os.path.join(bench_site, "bench.html"), "w") as f:
        f.write(HARNESS % F1_OPENING)
    server = web_test.serve(bench_site)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    driver = web_test.start_chromium(os.path.join(work, "profile"))
    try:
        firsts = []
        for _ in range(5):
            driver.get(url + "index.html?seed=1")
            web_test.wait_until("the first frame", lambda: driver.execute_script(
                "return window.brakvik.firstFrameMs !== null"))
            firsts.append(driver.execute_script("return window.brakvik.firstFrameMs"))
        firsts.sort()
        print("load to the first frame: median %.0f ms (5 loads: %s)"
              % (firsts[2], ", ".join("%.0f" % t for t in firsts)))
        web_test.wait_until("the help page", lambda: driver.execute_script("return window.brakvik.waiting"))
        idle_cpu(driver, "the first help page")
        waiting = lambda: driver.execute_script("return window.brakvik.waiting")
        for key in [Keys.SPACE, Keys.SPACE] + list("1000000") + [Keys.ENTER] + list("-500000") + \
                [Keys.ENTER] + list("Ann") + [Keys.ENTER] + list("Bob") + [Keys.ENTER, Keys.ENTER, Keys.F5]:
            ActionChains(driver).send_keys(key).perform()
            web_test.wait_until("the game to wait for a key", waiting)
        assert driver.execute_script("return document.getElementById('frame').width") == 320
        idle_cpu(driver, "the board")

        def page_run_s(throws):
            runs = []
            for _ in range(5):
                driver.get(url + "bench.html?throws=%d" % throws)
                web_test.wait_until("the headless game", lambda: driver.execute_script(
                    "return window.elapsedMs !== undefined"), timeout_s=600)
                runs.append(driver.execute_script("return window.elapsedMs") / 1000)
            return min(runs)
        page_s = page_run_s(F1_THROWS) - page_run_s(0)
    finally:
        driver.quit()
        server.shutdown()

    def native_run_s(throws):
        keys = os.path.join(work, "f1.keys")
        with open(keys, "w") as f:
            f.write(F1_OPENING + "<F1>" * throws)
        runs = []
        for _ in range(15):  # start-up time varies; the fastest runs show the work
            t0 = time.monotonic()
            r = subprocess.run([native, "--video=headless", "--data=" + os.path.dirname(native),
                                "--keys=" + keys], stdout=subprocess.DEVNULL)
            runs.append(time.monotonic() - t0)
            assert r.returncode == 3, "the F1 game ended before its keys did (%d)" % r.returncode
        return min(runs)
    native_s = native_run_s(F1_THROWS) - native_run_s(0)
    shutil.rmtree(work, ignore_errors=True)
    print("throws per second, headless game of F1 only (%d throws): page %.0f, native %.0f "
          "(the page takes %.1f times as long)"
          % (F1_THROWS, F1_THROWS / page_s, F1_THROWS / native_s, page_s / native_s))


if __name__ == "__main__":
    main()
