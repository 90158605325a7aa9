#!/usr/bin/env python3
"""The browser build in a real headless Chromium: the bot plays every stage, a touch on the
title's start button reaches the stage select once, a clear survives a reload, the title is
drawn (and sharp on a high-DPI screen), and the page keeps working once the network is cut.

    test_browser.py SITE_DIR [unittest options]

KAIWA_DESKTOP, when it names the desktop program, also checks that the bot's lines in the
browser are the desktop's, figure for figure."""

import os
import re
import struct
import subprocess
import sys
import threading
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tools"))
from devtools import Browser  # noqa: E402
import web_serve  # noqa: E402

SITE = None
BASE = None
PORT = None
SETTINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../content/settings.json")

# The title's start button in CSS pixels of a 450x800 page (design coordinates (0, -0.1) of
# a camera 10 units high).
START_BUTTON = (225, 410)
SHARE_BUTTON = (365, 513)
PRIVACY_BUTTON = (225, 708)
INTRO, STAGE_SELECT, PLAY = 2000, 3000, 4000


def trace_states(console):
    """(main_state, sub_state) of every trace line, in order."""
    out = []
    for line in console:
        m = re.match(r"trace frame=\d+ main_state=(\d+) sub_state=(\d+)", line)
        if m:
            out.append((int(m.group(1)), int(m.group(2))))
    return out


def near_white(rgb):
    # A screenshot may catch the last steps of a fade: white give or take a few levels.
    return all(c >= 0xF0 for c in rgb)


def png_pixels(path):
    """(width, height, rows of RGB(A) bytes) of an 8-bit PNG as Chromium writes it."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, header = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6), header
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, bpp, rows


class PageTest(unittest.TestCase):
    def setUp(self):
        # A fresh profile each time: nothing stored by one test is seen by the next.
        self.browser = Browser()

    def tearDown(self):
        self.browser.close()

    def open_title(self, query="trace=1", base=None):
        b = self.browser
        b.load(f"{base or BASE}index.html?{query}")
        b.wait_for("window.kaiwaFirstFrame", 60)
        # The title takes taps once its scene is up (the loading scene has faded out).
        for _ in range(200):
            if (INTRO, 0) in trace_states(b.console):
                break
            b.pump(0.05)
        self.assertIn((INTRO, 0), trace_states(b.console), "\n".join(b.console[-20:]))
        b.pump(0.5)


class GameInBrowserTest(PageTest):

    def test_bot_plays_every_stage_to_its_ending(self):
        b = self.browser
        b.load(f"{BASE}index.html?autoplay=1&seed=1&miss=0.2")
        code = b.wait_for("window.kaiwaExit !== undefined && String(window.kaiwaExit)", 600, 0.2)
        lines = [l for l in b.console if l.startswith("autoplay")]
        self.assertEqual(code, "0", "\n".join(b.console[-30:]))
        done = lines[-1]
        self.assertRegex(done, r"^autoplay done stages=8 endings=8 ")
        self.assertEqual(sorted({int(m) for l in lines
                                 for m in re.findall(r"^autoplay stage=(\d+) outcome=ending", l)}),
                         list(range(1, 9)))
        desktop = os.environ.get("KAIWA_DESKTOP")
        if desktop and os.path.exists(desktop):
            native = subprocess.run([desktop, "autoplay", "--seed", "1", "--miss-rate", "0.2"],
                                    capture_output=True, text=True, timeout=600).stdout
            strip = lambda text: [re.sub(r" wall_seconds=\S+", "", l) for l in text]
            self.assertEqual(strip(lines), strip(native.splitlines()))

    def test_touch_on_start_reaches_the_stage_select_once(self):
        self.open_title()
        b = self.browser
        b.tap(*START_BUTTON)
        for _ in range(100):
            if any(s[0] == STAGE_SELECT for s in trace_states(b.console)):
                break
            b.pump(0.05)
        # A tap counted twice would go on to the stage button under the same spot.
        b.pump(1.5)
        mains = [s[0] for s in trace_states(b.console)]
        changes = [m for i, m in enumerate(mains) if i == 0 or mains[i - 1] != m]
        self.assertEqual(changes.count(STAGE_SELECT), 1, "\n".join(b.console[-20:]))
        self.assertNotIn(PLAY, mains)

    def test_a_clear_survives_a_reload(self):
        b = self.browser
        b.load(f"{BASE}index.html?autoplay=1&seed=3&stages=1&store=1")
        self.assertEqual(b.wait_for("window.kaiwaExit !== undefined && String(window.kaiwaExit)",
                                    300, 0.2), "0", "\n".join(b.console[-30:]))
        self.assertEqual(b.evaluate('kaiwaPreferenceInt("data_clear[0]")'), 1)
        # The store reaches IndexedDB by a sync of its own; the reload comes after it.
        b.wait_for("Module.kaiwaStorage.syncs > 0 && !Module.kaiwaStorage.busy", 30)
        b.load(f"{BASE}index.html")
        b.wait_for("window.kaiwaFirstFrame", 60)
        self.assertIn("=== CONTINUE DATA ===", b.console)
        self.assertEqual(b.evaluate('kaiwaPreferenceInt("data_clear[0]")'), 1)
        self.assertEqual(b.evaluate('kaiwaPreferenceInt("data_clear[1]")'), 0)

    def test_the_title_is_drawn(self):
        self.open_title()
        path = os.path.join(self.browser.profile, "title.png")
        self.browser.screenshot(path)
        width, height, bpp, rows = png_pixels(path)
        self.assertEqual((width, height), (450, 800))
        colours = {row[x:x + 3] for row in rows[::8] for x in range(0, width * bpp, 8 * bpp)}
        # The title has a background, characters, speech bubbles and coloured buttons.
        self.assertGreater(len(colours), 50)
        # The start button's white face is where the tap test presses.
        x, y = START_BUTTON
        self.assertTrue(near_white(rows[y][x * bpp:x * bpp + 3]), rows[y][x * bpp:x * bpp + 3])
        # The sound device opened and the title's music (re-encoded for the page) loaded.
        console = self.browser.console
        self.assertTrue(any(l.startswith("audio: mixing 22050 Hz mono on ") for l in console), console)
        self.assertFalse([l for l in console if l.startswith("audio: cannot load")])

    def test_a_high_dpi_screen_is_drawn_in_its_own_pixels_and_taps_land(self):
        self.browser.close()
        self.browser = Browser(scale=2)
        self.open_title()
        path = os.path.join(self.browser.profile, "title.png")
        self.browser.screenshot(path)
        width, height, bpp, rows = png_pixels(path)
        self.assertEqual((width, height), (900, 1600))
        # Drawn at the CSS size, the picture would fill only the top left quarter.
        x, y = START_BUTTON
        self.assertTrue(near_white(rows[2 * y][2 * x * bpp:2 * x * bpp + 3]))
        lower_right = {rows[yy][xx * bpp:xx * bpp + 3] for yy in range(900, 1600, 16)
                       for xx in range(500, 900, 16)}
        self.assertGreater(len(lower_right), 5)
        self.browser.tap(*START_BUTTON)
        for _ in range(100):
            if any(s[0] == STAGE_SELECT for s in trace_states(self.browser.console)):
                break
            self.browser.pump(0.05)
        self.assertIn(STAGE_SELECT, [s[0] for s in trace_states(self.browser.console)])

    def test_the_page_keeps_working_without_a_network(self):
        # The site under a name of its own, as a phone sees it: a data file on this machine
        # would need no network, and the game would not look.
        site = f"http://kaiwa.test:{PORT}"
        self.browser.close()
        self.browser = Browser(extra_args=[f"--host-resolver-rules=MAP kaiwa.test 127.0.0.1",
                                           f"--unsafely-treat-insecure-origin-as-secure={site}"])
        self.open_title(base=site + "/")
        b = self.browser
        b.wait_for("navigator.serviceWorker.controller !== null", 30)
        b.offline(True)
        self.assertFalse(b.evaluate("navigator.onLine"))
        # The story is in memory: the game goes on.
        b.tap(*START_BUTTON)
        for _ in range(100):
            if any(s[0] == STAGE_SELECT for s in trace_states(b.console)):
                break
            b.pump(0.05)
        self.assertIn(STAGE_SELECT, [s[0] for s in trace_states(b.console)])
        # Started again offline, the program comes from the service worker's cache, and the
        # loading scene shows the network notice at once instead of waiting for a download.
        b.reload()
        b.wait_for("window.kaiwaFirstFrame", 60)
        for _ in range(100):
            if "scene: no network; the network notice is shown" in b.console:
                break
            b.pump(0.05)
        self.assertIn("scene: no network; the network notice is shown", b.console,
                      "\n".join(b.console[-20:]))


class WebServicesTest(PageTest):
    # Chromium on Linux has no navigator.share; a stand-in records what a phone's would get.
    SHARE_STAND_IN = """
        navigator.canShare = (data) => true;
        navigator.share = (data) => {
          window.kaiwaShared = {text: data.text,
                                files: (data.files || []).map((f) => f.type + " " + f.size)};
          return Promise.resolve();
        };"""

    def test_share_goes_to_the_share_sheet_or_else_the_clipboard(self):
        for stand_in in (True, False):
            with self.subTest(share_api=stand_in):
                self.browser.close()
                self.browser = Browser()
                if stand_in:
                    self.browser.before_each_load(self.SHARE_STAND_IN)
                self.open_title()
                self.browser.tap(*SHARE_BUTTON)
                if stand_in:
                    shared = self.browser.wait_for("window.kaiwaShared", 10)
                    self.assertTrue(shared["text"])
                    self.assertEqual(len(shared["files"]), 1)
                    self.assertRegex(shared["files"][0], r"^image/png [1-9]\d+$")
                    self.assertIsNone(self.browser.evaluate("window.kaiwaLastCopied"))
                else:
                    copied = self.browser.wait_for("window.kaiwaLastCopied", 10)
                    self.assertTrue(copied)

    def test_a_link_opens_from_the_tap(self):
        self.open_title()
        self.browser.tap(*PRIVACY_BUTTON)
        with open(SETTINGS, encoding="utf-8") as f:
            expected = __import__("json").load(f)["privacy_policy_url"]
        self.assertEqual(self.browser.wait_for("window.kaiwaLastOpened", 10), expected)

    def test_reminders_are_scheduled_when_hidden_and_shown_when_due(self):
        self.open_title()
        b = self.browser
        hide = """Object.defineProperty(document, "visibilityState",
                                         {value: "hidden", configurable: true});
                  document.dispatchEvent(new Event("visibilitychange")); true"""
        b.evaluate(hide)
        b.pump(0.2)
        self.assertIn("=== SUSPEND ===", b.console)
        reminders = b.evaluate('JSON.parse(localStorage.getItem("kaiwa-reminders"))')
        self.assertEqual(len(reminders), 3, "\n".join(b.console[-20:]))
        self.assertTrue(all(r["message"] for r in reminders))
        # One of them fell due while the page was away: the next visit shows it.
        b.evaluate("""localStorage.setItem("kaiwa-reminders", JSON.stringify([
            {due: Date.now() - 1000, title: "Kaiwa", message: "due"},
            {due: Date.now() + 86400000, title: "Kaiwa", message: "later"}])); true""")
        b.load(f"{BASE}index.html")
        b.wait_for("window.kaiwaFirstFrame", 60)
        self.assertEqual(b.evaluate("window.kaiwaShownReminders"), ["Kaiwa"])
        self.assertEqual([r["message"] for r in
                          b.evaluate('JSON.parse(localStorage.getItem("kaiwa-reminders"))')],
                         ["later"])


def main():
    global SITE, BASE, PORT
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    SITE = sys.argv.pop(1)
    ready = threading.Event()
    port = []

    def on_ready(p):
        port.append(p)
        ready.set()

    threading.Thread(target=web_serve.serve, args=(SITE, 0, True, on_ready), daemon=True).start()
    ready.wait(10)
    PORT = port[0]
    BASE = f"http://127.0.0.1:{PORT}/"
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
