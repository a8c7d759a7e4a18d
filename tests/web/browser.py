"""Debian's Chromium, headless, driven through its DevTools protocol, as a phone: the pieces the
page's tests share. Uses python3-websocket (Debian's websocket-client) and nothing downloaded."""
import base64
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import zlib

import websocket

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# A phone: 412 x 915 CSS pixels at a device pixel ratio of 2.625, touch only.
PHONE = {"width": 412, "height": 915, "deviceScaleFactor": 2.625, "mobile": True}


def site_folder():
    build = os.environ.get("TUG_WEB_BUILD", os.path.join(ROOT, "build-web"))
    return os.path.join(build, "site")


class Server:
    """The page's files on a free loopback port (web/serve.py), until stopped."""

    def __init__(self, folder):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            self.port = s.getsockname()[1]
        self.process = subprocess.Popen(
            ["python3", os.path.join(ROOT, "web", "serve.py"), folder, str(self.port)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("the page's server did not start")

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}/"

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(5)


class Browser:
    """One Chromium process with its own profile folder (kept across restarts when given)."""

    def __init__(self, profile=None):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="tug-chromium-")
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--use-gl=swiftshader",
             "--enable-unsafe-swiftshader", "--remote-debugging-port=0",
             f"--user-data-dir={self.profile}", "--no-first-run", "--no-default-browser-check",
             "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
             "--disable-backgrounding-occluded-windows", "--autoplay-policy=user-gesture-required",
             "--window-size=412,915", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.time() + 30
        while not os.path.exists(port_file) or len(open(port_file).read().split("\n")) < 2:
            if time.time() > deadline or self.process.poll() is not None:
                raise RuntimeError("chromium did not start its DevTools endpoint")
            time.sleep(0.05)
        port, path = open(port_file).read().split("\n")[:2]
        self.ws = websocket.create_connection(f"ws://127.0.0.1:{port}{path}", timeout=60)
        self.next_id = 0
        self.events = []
        self.lock = threading.Lock()

    def call(self, method, params=None, session=None, timeout=60):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        deadline = time.time() + timeout
        while True:
            self.ws.settimeout(max(deadline - time.time(), 0.01))
            reply = json.loads(self.ws.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def open_phone(self, url):
        """A new tab shaped and touched as a phone, at `url`."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})[
            "sessionId"]
        tab = Tab(self, session, target)
        tab.call("Emulation.setDeviceMetricsOverride", PHONE)
        tab.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        tab.call("Page.enable")
        tab.call("Network.enable")
        tab.navigate(url)
        return tab

    def kill(self):
        """Ends the browser at once, as a phone killing it would: no page gets to run again."""
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait(10)

    def close(self):
        if self.process.poll() is None:
            self.kill()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


class Tab:
    def __init__(self, browser, session, target):
        self.browser = browser
        self.session = session
        self.target = target

    def call(self, method, params=None, timeout=60):
        return self.browser.call(method, params, self.session, timeout)

    def navigate(self, url):
        self.navigated_at = time.time()
        self.call("Page.navigate", {"url": url})

    def reload(self):
        self.navigated_at = time.time()
        self.call("Page.reload", {"ignoreCache": False})

    def eval(self, expression):
        result = self.call("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True, "awaitPromise": True})
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60, what=None):
        """Polls `expression` in the page until it is truthy; returns its value."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                value = self.eval(expression)
            except RuntimeError:
                value = None
            if value:
                return value
            time.sleep(0.05)
        log = self.eval("(window.tugLog || []).slice(-15).join('\\n')")
        raise AssertionError(f"waited {timeout} s for {what or expression}; last log lines:\n{log}")

    def trace(self):
        text = self.eval("window.tugTrace ? tugTrace() : ''") or ""
        return [json.loads(line) for line in text.splitlines() if line.strip()]

    def wait_trace(self, predicate, timeout=60, what="a trace line"):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for line in self.trace():
                if predicate(line):
                    return line
            time.sleep(0.1)
        raise AssertionError(f"waited {timeout} s for {what}")

    def locate(self, where):
        point = self.eval(f"tugLocate({json.dumps(where)})")
        if "error" in point:
            raise AssertionError(f"cannot find {where}: {point['error']}")
        return point["x"], point["y"]

    # Touches: one finger (id 0) at CSS pixels of the page.
    def touch(self, kind, x=None, y=None):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 0}]
        self.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap(self, x, y):
        self.touch("touchStart", x, y)
        time.sleep(0.1)
        self.touch("touchEnd")

    def drag(self, start, end, seconds, steps=30):
        self.touch("touchStart", *start)
        for i in range(1, steps + 1):
            time.sleep(seconds / steps)
            f = i / steps
            self.touch("touchMove", start[0] + (end[0] - start[0]) * f,
                       start[1] + (end[1] - start[1]) * f)
        time.sleep(0.2)
        self.touch("touchEnd")

    def color_at(self, x, y):
        """The colour (r, g, b) drawn at CSS pixel (x, y): a picture of that one pixel."""
        data = self.call("Page.captureScreenshot", {
            "format": "png", "clip": {"x": x, "y": y, "width": 1, "height": 1, "scale": 1}})["data"]
        return Picture(base64.b64decode(data)).pixel(0, 0)

    def save_screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


class Picture:
    """A small PNG's pixels (8-bit RGB or RGBA, as Chromium writes them)."""

    def __init__(self, png):
        assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
        pos, idat = 8, b""
        while pos < len(png):
            length = int.from_bytes(png[pos:pos + 4], "big")
            kind = png[pos + 4:pos + 8]
            body = png[pos + 8:pos + 8 + length]
            if kind == b"IHDR":
                self.width = int.from_bytes(body[0:4], "big")
                self.height = int.from_bytes(body[4:8], "big")
                depth, color = body[8], body[9]
                assert depth == 8 and color in (2, 6), "unexpected PNG kind"
                self.channels = 3 if color == 2 else 4
            elif kind == b"IDAT":
                idat += body
            pos += 12 + length
        raw = zlib.decompress(idat)
        stride = self.width * self.channels
        rows, prev = [], bytearray(stride)
        for y in range(self.height):
            f = raw[y * (stride + 1)]
            line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
            for i in range(stride):
                a = line[i - self.channels] if i >= self.channels else 0
                b = prev[i]
                c = prev[i - self.channels] if i >= self.channels else 0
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
            rows.append(bytes(line))
            prev = line
        self.rows = rows

    def pixel(self, x, y):
        i = x * self.channels
        return tuple(self.rows[y][i:i + 3])
