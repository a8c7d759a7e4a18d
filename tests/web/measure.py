"""Figures of the web build (not a test): download sizes, time to the first frame and to home,
and each level's frame time (the game's own work in one animation frame) at the 95th percentile, in
play in headless Chromium, as a phone.

    /usr/bin/python3 tests/web/measure.py [SECONDS-PER-LEVEL] [LEVEL...]
"""
import gzip
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Server, site_folder  # noqa: E402


def sizes(site):
    for name in ("tug.wasm", "tug.data", "tug.js"):
        raw = open(os.path.join(site, name), "rb").read()
        print(f"{name}: {len(raw) / 1024:.0f} KiB, {len(gzip.compress(raw, 9)) / 1024:.0f} KiB gzipped")


def p95(values):
    values = sorted(values)
    return values[int(len(values) * 0.95)] if values else float("nan")


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 5.0
    levels = [int(a) for a in sys.argv[2:]] or list(range(1, 31))
    site = site_folder()
    sizes(site)
    server = Server(site)
    browser = Browser()
    try:
        tab = browser.open_phone(server.url)
        tab.wait_for("window.tugFrames && tugFrames.count > 0", 120)
        first = tab.eval("tugFrames.firstAt")
        tab.wait_for("!tugLocate('[Root]/PlayButton').error", 120)
        home = tab.eval("performance.now()")
        print(f"navigation to first frame: {first:.0f} ms, to home (PLAY pressable): {home:.0f} ms "
              f"(home polled every 50 ms)")
        results = []
        for level in levels:
            tab.navigate(f"{server.url}?level={level}")
            start = f"@[Root]/Level Root/Level{level:02d}/StartScreen/StartButton"
            point = tab.wait_for(f"(p => p.error ? null : p)(tugLocate({json.dumps(start)}))", 120)
            tab.tap(point["x"], point["y"])  # measured in play, not on the start screen
            time.sleep(1.5)
            tab.eval("tugFrames.durations.length = 0")
            time.sleep(seconds)
            durations = tab.eval("tugFrames.durations")
            results.append((p95(durations), level, len(durations)))
            print(f"level {level}: frame p95 {p95(durations):.2f} ms over {len(durations)} frames",
                  flush=True)
        worst = max(results)
        print(f"heaviest: level {worst[1]}, frame p95 {worst[0]:.2f} ms")
    finally:
        browser.close()
        server.stop()


if __name__ == "__main__":
    main()
