"""A small WebDriver client (Python's standard library only) for the browser
tests of the web build: starts Debian's chromedriver and a headless
Chromium, and speaks the W3C protocol to them."""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request


class WebDriverError(RuntimeError):
    pass


class BrowserUnavailable(RuntimeError):
    """Chromium or its driver is missing or cannot start here."""


def find_program(names, setting):
    path = os.environ.get(setting)
    if path:
        return path if os.access(path, os.X_OK) else None
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    return None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def chromium_arguments(user_data_dir, width, height):
    args = [
        "--headless=new",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-quic",
        "--no-first-run",
        "--no-default-browser-check",
        "--user-data-dir=" + user_data_dir,
        "--window-size=%d,%d" % (width, height),
        # WebGL 2 on the CPU (SwiftShader) where there is no GPU.
        "--use-angle=swiftshader",
        "--enable-unsafe-swiftshader",
        "--ignore-gpu-blocklist",
        "--autoplay-policy=no-user-gesture-required",
    ]
    # Chromium refuses to start as root with its sandbox on; our users are
    # not root, so it stays on for them.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        args.append("--no-sandbox")
    return args


class Browser:
    """One chromedriver and one browser session; close() ends both."""

    def __init__(self, width=1280, height=720):
        chromium = find_program(["chromium", "chromium-browser"], "MISSION_GAME_CHROMIUM")
        driver = find_program(["chromedriver"], "MISSION_GAME_CHROMEDRIVER")
        if not chromium or not driver:
            raise BrowserUnavailable(
                "no chromium and chromedriver on PATH (scripts/setup.sh --web installs them)")
        self.profile = tempfile.mkdtemp(prefix="mission-game-chromium-")
        self.port = free_port()
        self.driver = subprocess.Popen(
            [driver, "--port=%d" % self.port, "--allowed-ips=127.0.0.1"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = "http://127.0.0.1:%d" % self.port
        self.session = None
        self._sources = {}
        try:
            self._wait_for_driver()
            caps = {"capabilities": {"alwaysMatch": {
                "browserName": "chrome",
                "goog:chromeOptions": {
                    "binary": chromium,
                    "args": chromium_arguments(self.profile, width, height),
                },
                "goog:loggingPrefs": {"browser": "ALL"},
            }}}
            try:
                reply = self._call("POST", "/session", caps)
            except WebDriverError as e:
                raise BrowserUnavailable("chromium does not start: %s" % e) from e
            self.session = reply["sessionId"]
            self._fit_viewport(width, height)
        except BaseException:
            self.close()
            raise

    def _fit_viewport(self, width, height):
        """Makes the page's viewport (not the window with its frame) the
        size asked for."""
        for _ in range(3):
            inner = self.run("return [window.innerWidth, window.innerHeight];")
            if inner == [width, height]:
                return
            rect = self._session_call("GET", "/window/rect")
            self._session_call("POST", "/window/rect", {
                "width": rect["width"] + width - inner[0],
                "height": rect["height"] + height - inner[1]})

    def _wait_for_driver(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.driver.poll() is not None:
                raise BrowserUnavailable("chromedriver exited at once (code %s)" % self.driver.returncode)
            try:
                self._call("GET", "/status", timeout=2)
                return
            except (OSError, WebDriverError):
                time.sleep(0.1)
        raise BrowserUnavailable("chromedriver did not answer within 20 s")

    def _call(self, method, path, body=None, timeout=120):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                reply = json.loads(r.read() or b"{}")
        except urllib.error.HTTPError as e:
            try:
                detail = json.loads(e.read()).get("value", {})
                message = detail.get("message", str(detail))
            except ValueError:
                message = str(e)
            raise WebDriverError("%s %s: %s" % (method, path, message.splitlines()[0])) from None
        return reply.get("value", reply)

    def _session_call(self, method, path, body=None, timeout=120):
        return self._call(method, "/session/%s%s" % (self.session, path), body, timeout)

    def open(self, url):
        """Loads `url`, every finger lifted first (the fingers outlive a page)."""
        self.release()
        self._session_call("POST", "/url", {"url": url})

    def reload(self):
        self.release()
        self._session_call("POST", "/refresh", {})

    def run(self, script, *args, asynchronous=False):
        """Runs `script` (a function body) in the page; returns its value.
        An asynchronous script ends by calling its last argument."""
        return self._session_call("POST", "/execute/async" if asynchronous else "/execute/sync",
                                  {"script": script, "args": list(args)})

    def wait_for(self, script, timeout, what, poll=0.1):
        """Runs `script` until it returns a true value; that value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.run(script)
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError("timed out after %g s waiting for %s" % (timeout, what))
            time.sleep(poll)

    def screenshot_png(self):
        return base64.b64decode(self._session_call("GET", "/screenshot"))

    def console_log(self):
        try:
            return self._session_call("POST", "/se/log", {"type": "browser"})
        except WebDriverError:
            return []

    def perform(self, sources):
        """W3C actions: `sources` is a list of input sources, each with its
        own id and list of ticks. Every source used before in the session
        takes part again (idle, with pauses), in the order first used:
        chromedriver keeps a finger down between calls, with its own touch
        id, only for the sources a call names in that order, and hands a new
        source the id of one it left out."""
        ticks = max(len(s["actions"]) for s in sources)
        given = {s["id"]: s for s in sources}
        # In the order first used: chromedriver numbers touches by place.
        for s in sources:
            self._sources.setdefault(s["id"], dict(s, actions=[]))
        chain = [given.get(i, dict(s, actions=[pause()] * ticks)) for i, s in self._sources.items()]
        self._session_call("POST", "/actions", {"actions": chain})

    def release(self):
        """Lifts every finger and key still down."""
        self._session_call("DELETE", "/actions")
        self._sources = {}

    def close(self):
        if self.session:
            try:
                self._call("DELETE", "/session/" + self.session, timeout=20)
            except (OSError, WebDriverError):
                pass
            self.session = None
        if self.driver and self.driver.poll() is None:
            self.driver.terminate()
            try:
                self.driver.wait(10)
            except subprocess.TimeoutExpired:
                self.driver.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


def finger(finger_id, ticks):
    """A touch input source of its own id (one per finger)."""
    return {"type": "pointer", "id": finger_id, "parameters": {"pointerType": "touch"},
            "actions": ticks}


def touch_down(x, y):
    return [{"type": "pointerMove", "duration": 0, "x": int(x), "y": int(y), "origin": "viewport"},
            {"type": "pointerDown", "button": 0}]


def touch_move(x, y, duration=0):
    return {"type": "pointerMove", "duration": int(duration), "x": int(x), "y": int(y),
            "origin": "viewport"}


def touch_up():
    return {"type": "pointerUp", "button": 0}


def pause(ms=0):
    return {"type": "pause", "duration": int(ms)}
