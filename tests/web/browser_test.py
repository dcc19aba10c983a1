#!/usr/bin/env python3
"""The web build in a real browser: Debian's Chromium, headless (WebGL 2 on
SwiftShader), driven through chromedriver by tests/web/webdriver.py.

  tests/web/browser_test.py [BUILD_DIR]    (default build/web/app)

Checks that numbers print as on the desktop, loads the page and checks the
main menu is drawn (a screenshot that is not blank, its buttons from the
interface art) and that the first tap asks for full screen, saves a setting by
touch and finds it still there after a reload, plays into level 1 with
fingers on the touch screen to its win (the stick held by one finger while
another taps), and opens a second tab on the same progress, which
says so and does not save. Skips, saying why, where Chromium cannot start.
Writes the screenshots and the figures measured on the way (download size,
time to the main menu, frames per second in level 1) to BUILD_DIR/../browser/.
"""

import gzip
import json
import os
import struct
import sys
import threading
import time
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "scripts"))

import web_server  # noqa: E402
import webdriver  # noqa: E402
from webdriver import finger, pause, touch_down, touch_move, touch_up  # noqa: E402

BUILD = os.path.abspath(os.environ.get("MISSION_GAME_WEB_BUILD", os.path.join(ROOT, "build", "web", "app")))
OUT = os.path.join(os.path.dirname(BUILD), "browser")
WIDTH, HEIGHT = 1280, 720
figures = {}


def png_pixels(data):
    """RGB(A) rows of an 8-bit PNG, as a flat bytes object; (w, h, channels)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    w, h, depth, colour = header[0], header[1], header[2], header[3]
    assert depth == 8 and colour in (2, 6), "unexpected PNG format"
    n = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * n
    out = bytearray(h * stride)
    prev = bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - n] if i >= n else 0
            b = prev[i]
            c = prev[i - n] if i >= n else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return bytes(out), w, h, n


def colour_spread(png):
    """Distinct colours on a grid of sample points, and the share of the
    commonest one: a blank or single-colour page has one colour."""
    pixels, w, h, n = png_pixels(png)
    counts = {}
    samples = 0
    for y in range(0, h, 8):
        for x in range(0, w, 8):
            i = (y * w + x) * n
            key = pixels[i:i + 3]
            counts[key] = counts.get(key, 0) + 1
            samples += 1
    return len(counts), max(counts.values()) / samples


class WebBuildTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(os.path.join(BUILD, "index.html")):
            raise unittest.SkipTest("no web build in %s (scripts/build-web.sh makes it)" % BUILD)
        os.makedirs(OUT, exist_ok=True)
        cls.server = web_server.make_server(BUILD, port=0)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = "http://127.0.0.1:%d/" % cls.server.server_address[1]
        try:
            cls.browser = webdriver.Browser(WIDTH, HEIGHT)
        except webdriver.BrowserUnavailable as e:
            cls.server.shutdown()
            raise unittest.SkipTest("browser tests skipped: %s" % e)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.shutdown()
        with open(os.path.join(OUT, "figures.json"), "w") as f:
            json.dump(figures, f, indent=2, sort_keys=True)

    # The page and the game, as the tests see them.

    def query(self, path="", key=""):
        return self.browser.run("return window.gameQuery(arguments[0], arguments[1]);", path, key)

    def load_page(self, windowed=True, tap_to_start=True):
        """Opens the page and waits for the game's first frames; then taps
        the page's start cover (full screen unless `windowed`)."""
        b = self.browser
        b.open(self.url + ("?windowed" if windowed else ""))
        state = b.wait_for(
            "var s = window.gameState; return s == 'playing' || s.indexOf('error') == 0 ? s : null;",
            90, "the game to start")
        self.assertEqual(state, "playing")
        b.wait_for("return window.firstFrameAt;", 30, "the first frame")
        # A few frames more: the scene's first frames start its widgets.
        b.run("var done = arguments[arguments.length - 1];"
              "var n = 0; (function f() { if (++n > 10) done(); else requestAnimationFrame(f); })();",
              asynchronous=True)
        if tap_to_start:
            self.tap_start()

    def tap_start(self):
        b = self.browser
        b.wait_for("return getComputedStyle(document.getElementById('start')).display == 'flex';",
                   10, "the start cover")
        b.perform([finger("start", touch_down(WIDTH / 2, HEIGHT / 2) + [pause(50), touch_up()])])
        b.wait_for("return window.startTapped;", 10, "the start tap")
        # The game follows the page's new size (full screen) before it is played.
        b.wait_for("var r = document.getElementById('canvas').getBoundingClientRect();"
                   "var q = window.gameQuery();"
                   "return Math.abs(q.screen[0] - r.width * devicePixelRatio) < 2 &&"
                   " Math.abs(q.screen[1] - r.height * devicePixelRatio) < 2;", 10,
                   "the game's screen to match the page")
    def wait_widget(self, path, timeout=30, active=True):
        def ready():
            w = self.query(path).get("widget")
            return w if w and w["active"] == active and (not active or "rect" in w) else None
        deadline = time.monotonic() + timeout
        while True:
            w = ready()
            if w:
                return w
            if time.monotonic() > deadline:
                with open(os.path.join(OUT, "failed_wait.png"), "wb") as f:
                    f.write(self.browser.screenshot_png())
                self.fail("timed out after %g s waiting for %s to be %s (scene %s)" % (
                    timeout, path, "shown" if active else "hidden", self.query().get("scene")))
            time.sleep(0.1)

    def page_point(self, widget, offset=(0, 0)):
        """The page position of a widget's centre (plus `offset` in the
        screen's pixels, y up as the game counts it)."""
        x, y, w, h = widget["rect"]
        screen = self.query()["screen"]
        box = self.browser.run(
            "var r = document.getElementById('canvas').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height];")
        sx, sy = box[2] / screen[0], box[3] / screen[1]
        return (box[0] + (x + w / 2 + offset[0]) * sx, box[1] + (y + h / 2 - offset[1]) * sy)

    def tap(self, path, finger_id="tap"):
        x, y = self.page_point(self.wait_widget(path))
        self.browser.perform([finger(finger_id, touch_down(x, y) + [pause(100), touch_up()])])

    def test_1_main_menu_is_drawn(self):
        b = self.browser
        self.load_page(windowed=False, tap_to_start=False)
        figures["time_to_main_menu_ms"] = round(b.run("return window.firstFrameAt;"))
        self.assertEqual(self.query()["scene"], "MainMenu")
        self.assertEqual(b.run("return [window.innerWidth, window.innerHeight];"), [WIDTH, HEIGHT])
        time.sleep(0.5)
        png = b.screenshot_png()
        with open(os.path.join(OUT, "main_menu.png"), "wb") as f:
            f.write(png)
        colours, commonest = colour_spread(png)
        # The menu has sky, ground, buildings, buttons and text.
        self.assertGreater(colours, 20, "the screenshot is blank or nearly so")
        self.assertLess(commonest, 0.8, "one colour covers most of the screenshot")

        # The first tap asks for full screen; the menu is laid out anew.
        self.tap_start()
        self.assertTrue(b.run("return !!document.fullscreenElement;"), "no full screen on the first tap")
        figures["wake_lock_granted_headless"] = bool(b.run("return !!window.screenKeptAwake;"))
        time.sleep(0.5)
        png = b.screenshot_png()
        with open(os.path.join(OUT, "main_menu_full_screen.png"), "wb") as f:
            f.write(png)
        self.assertGreater(colour_spread(png)[0], 20, "the menu is not drawn after full screen")
        # The buttons are drawn from the interface art: a button's rounded
        # corner lets what lies behind show, where a plain colour would fill
        # its rectangle as it fills the button's side.
        pixels, w, h, n = png_pixels(png)
        rect = self.wait_widget("Canvas/SettingsButton")["rect"]
        def pixel(offset):
            x, y = self.page_point({"rect": rect}, offset)
            i = (int(y) * w + int(x)) * n
            return pixels[i:i + 3]
        corner = pixel((-rect[2] / 2 + 2, rect[3] / 2 - 2))
        side = pixel((-rect[2] / 2 + 14, 0))
        self.assertGreater(sum(abs(a - b) for a, b in zip(corner, side)), 40,
                           "the button's corner is its plain colour: no interface art")

        sizes = {}
        for name in ("index.html", "index.js", "index.wasm", "index.data"):
            with open(os.path.join(BUILD, name), "rb") as f:
                data = f.read()
            sizes[name] = {"bytes": len(data), "gzip_bytes": len(gzip.compress(data, 9))}
        figures["download"] = sizes
        figures["download_bytes"] = sum(s["bytes"] for s in sizes.values())
        figures["download_gzip_bytes"] = sum(s["gzip_bytes"] for s in sizes.values())

    def test_2_progress_survives_a_reload(self):
        b = self.browser
        self.load_page()
        # The volume set by touch: the settings panel saves as it closes.
        self.tap("Canvas/SettingsButton")
        slider = self.wait_widget("Canvas/Settings/MasterVolume")
        x, y, w, h = slider["rect"]
        left = self.page_point(slider, (-w / 2 + w * 0.25, 0))
        b.perform([finger("tap", touch_down(*left) + [pause(100), touch_up()])])
        b.wait_for("var q = window.gameQuery('', 'Settings.MasterVolume');"
                   "return q.key > 0 && q.key < 60;", 10, "the volume to follow the finger")
        volume = self.query(key="Settings.MasterVolume")["key"]
        self.tap("Canvas/Settings/Close")

        saved = b.wait_for(
            "try { return JSON.parse(new TextDecoder().decode("
            "Module.FS.readFile('/progress/settings.json'))).values; } catch (e) { return null; }",
            10, "the saved progress")
        self.assertEqual(saved.get("Settings.MasterVolume"), volume)
        # Written back to the browser's storage before the page goes.
        b.wait_for("return Module.syncing === false;", 10, "the progress written to IndexedDB")

        b.reload()
        self.load_page(tap_to_start=False)
        after = self.query(key="Settings.MasterVolume")
        self.assertEqual(after["scene"], "MainMenu")
        self.assertEqual(after["key"], volume, "the progress did not survive the reload")
        self.assertFalse(after["read_only"])

    def push_stick(self, duration=200):
        """One finger on the stick's centre slides it forward and stays."""
        stick = self.wait_widget("Canvas/PlayerControls/Joystick")
        x0, y0 = self.page_point(stick)
        x1, y1 = self.page_point(stick, (0, 200))
        self.browser.perform([finger("stick", touch_down(x0, y0) + [touch_move(x1, y1, duration)])])
        self.browser.wait_for("return window.gameQuery().axes.Vertical1 > 0.9;", 10,
                              "the stick to walk the soldier forward")

    def heading(self):
        return self.query("Player")["widget"]["rotation"][1]

    def test_4_touch_plays_level_one_to_its_win(self):
        b = self.browser
        self.load_page()
        cash = self.query(key="Cash")["key"] or 0
        self.tap("Canvas/PlayButton")
        self.tap("Canvas/Select")
        self.tap("Canvas/Levels/Level1")
        self.tap("Canvas/StoryDialog/StoryOK")
        self.tap("Canvas/MissionDialog/MissionOK")
        self.wait_widget("Canvas/PlayerControls/SelectGun", timeout=40)
        self.assertEqual(self.heading(), 0)

        # A finger slides the stick forward and stays: the soldier walks up
        # the road, facing it (the finger lands a hair off the stick's
        # centre in the page's pixels, which is no push); frames are counted
        # on the way.
        self.push_stick()
        # A second finger, the stick still held, pauses and resumes (before
        # the rally point's note comes up and, like every dialog, covers the
        # HUD).
        self.tap("Canvas/HUD/Pause", finger_id="other")
        self.tap("Canvas/PauseDialog/Resume", finger_id="other")
        self.wait_widget("Canvas/PauseDialog", active=False)
        self.assertGreater(self.query()["axes"]["Vertical1"], 0.9, "the stick let go")
        frames_at = b.run("window.framesSeen = 0; (function count() { window.framesSeen++;"
                          " requestAnimationFrame(count); })(); return performance.now();")
        time.sleep(2)
        heading = self.heading()
        self.assertLess(min(heading, 360 - heading), 1, "the first push turned the soldier")
        seen, now = b.run("return [window.framesSeen, performance.now()];")
        figures["level1_fps"] = round(seen * 1000 / (now - frames_at), 1)
        with open(os.path.join(OUT, "level1.png"), "wb") as f:
            f.write(b.screenshot_png())

        # On to the first objective's zone; then, the stick let go and the
        # zone's note closed, a push at once (no slide) to the win.
        self.wait_widget("Canvas/ZoneDialog", timeout=90)
        b.release()
        self.tap("Canvas/ZoneDialog/Close")
        self.wait_widget("Canvas/ZoneDialog", active=False)
        before = self.heading()
        self.push_stick(duration=0)
        time.sleep(1)
        turned = abs(self.heading() - before)
        self.assertLess(min(turned, 360 - turned), 1, "the push at once turned the soldier")
        self.wait_widget("Canvas/WinDialog", timeout=120)
        b.release()
        self.assertEqual(self.query(key="Cash")["key"], cash + 5000)

    def test_0_numbers_print_as_on_the_desktop(self):
        # The desktop build's text for the same values (its JSON printer, and
        # the standard library's to_chars for the floats).
        expected = ["65.0", "299.04052734375", "0.10000000149011612", "1e+15", "1e-05",
                    "-2.5e-300", "5e-324", "1.7976931348623157e+308", "0.3", "123456.789",
                    "0.1", "134217728", "1e-05", "3.4028235e+38", "65.5", "-7.25"]
        self.load_page(tap_to_start=False)
        texts = self.browser.run(
            "return JSON.parse(Module.ccall('game_number_texts', 'string', [], []));")
        self.assertEqual(texts, expected)

    def test_3_second_tab_plays_without_saving(self):
        b = self.browser
        self.load_page(tap_to_start=False)
        first = b._session_call("GET", "/window")
        second = b._session_call("POST", "/window/new", {"type": "tab"})["handle"]
        try:
            b._session_call("POST", "/window", {"handle": second})
            self.load_page(tap_to_start=False)
            self.assertTrue(self.query()["read_only"], "the second tab would save over the first")
            self.assertTrue(b.run("return window.progressElsewhere === true;"))
            self.assertIn("另一个标签页", b.run("return document.getElementById('notice').textContent;"))
        finally:
            b._session_call("DELETE", "/window")
            b._session_call("POST", "/window", {"handle": first})
        # The first tab still owns it.
        self.assertFalse(self.query()["read_only"])


if __name__ == "__main__":
    if len(sys.argv) > 1 and os.path.isdir(sys.argv[1]):
        BUILD = os.path.abspath(sys.argv.pop(1))
        OUT = os.path.join(os.path.dirname(BUILD), "browser")
    unittest.main(verbosity=2)
