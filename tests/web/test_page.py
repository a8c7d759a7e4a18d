"""The web build in Debian's headless Chromium, as a phone: start, touch play, saves in the
browser's storage, a second tab, a browser killed while saving, and an offline start.

Run by tests/web/run.sh after `scripts/web.sh --build-only`."""
import json
import os
import re
import sys
import tempfile
import shutil
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import PHONE, ROOT, Browser, Server, site_folder  # noqa: E402

PLAY = "[Root]/PlayButton"
LEVEL1 = "[Root]/Level Root/Level01"
NO_CONNECTION_OK = "[Root]/NoConnection/PopupNoInternet/Content/Card/Ok"
HOME_TIMEOUT = 90  # a cold start on a loaded two-core machine, software-rendered


def level1_drag():
    """The ball's drag of level 1's recorded solution: (from, to, seconds)."""
    with open(os.path.join(ROOT, "content", "solutions", "level_01.script")) as f:
        for line in f:
            m = re.search(r'drag "(@[^"]+)" to (@\S+) over ([0-9.]+)', line)
            if m:
                return m.group(1), m.group(2), float(m.group(3))
    raise AssertionError("level 1's solution has no drag")


def wait_home(tab):
    tab.wait_for(f"!tugLocate({json.dumps(PLAY)}).error", HOME_TIMEOUT, "the home screen's PLAY")


def inputs(tab, event):
    return [l for l in tab.trace() if l["kind"] == "input" and l["event"] == event]


def win_level1_by_touch(tab, instead_of_waiting=None):
    """From level 1's start screen: a touch on its start button, then the ball dragged by one
    finger to the basket; waits for the win's trace line, or runs `instead_of_waiting`."""
    start = tab.wait_for(
        f"(p => p.error ? null : p)(tugLocate({json.dumps('@' + LEVEL1 + '/StartScreen/StartButton')}))",
        30, "level 1's start button")
    tab.tap(start["x"], start["y"])
    source, target, seconds = level1_drag()
    ball = tab.wait_for(f"(p => p.error ? null : p)(tugLocate({json.dumps(source)}))", 30,
                        "level 1's ball")
    time.sleep(0.5)  # the start screen's fade
    goal = tab.locate(target)
    ball = tab.locate(source)
    tab.drag(ball, goal, seconds)
    if instead_of_waiting:
        return instead_of_waiting()
    return tab.wait_trace(lambda l: l["kind"] == "level_won", 30, "level 1 won")


def saved_progress(tab):
    text = tab.eval("(() => { try { return Module.FS.readFile('/data/saveData.json', "
                    "{encoding: 'utf8'}); } catch (e) { return ''; } })()")
    return json.loads(text) if text else {}


def wait_synced(tab):
    tab.wait_for("Module.tugSync && Module.tugSync.saves > 0 && !Module.tugSync.inFlight && "
                 "!Module.tugSync.again", 30, "the save copied to IndexedDB")


class PhonePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        site = site_folder()
        if not os.path.exists(os.path.join(site, "tug.wasm")):
            raise unittest.SkipTest(f"no web build in {site}: run scripts/web.sh --build-only")
        cls.server = Server(site)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.browser = Browser()

    def tearDown(self):
        self.browser.close()

    def test_start_home_touch_play_and_reload(self):
        tab = self.browser.open_phone(self.server.url)
        tab.wait_for("window.tugFrames && tugFrames.count > 0", HOME_TIMEOUT, "the first frame")
        # The canvas fills the phone's page at its pixel ratio.
        size = tab.eval("[canvas.width, canvas.height, innerWidth, innerHeight]")
        self.assertEqual(size[2:], [PHONE["width"], PHONE["height"]])
        self.assertAlmostEqual(size[0], PHONE["width"] * PHONE["deviceScaleFactor"], delta=2)
        self.assertAlmostEqual(size[1], PHONE["height"] * PHONE["deviceScaleFactor"], delta=2)
        loading = tab.color_at(PHONE["width"] / 2, PHONE["height"] / 2)

        wait_home(tab)
        x, y = tab.locate(PLAY)
        play = tab.color_at(x, y - 30)
        self.assertNotEqual(play, loading, "the home screen looks like the loading screen")
        self.assertGreater(max(play) - min(play), 60, f"PLAY is not drawn in colour: {play}")

        # One tap is one press and one release, though the browser reports it as a touch and
        # as a mouse click too.
        tab.tap(x, y)
        self.assertTrue(tab.wait_for(f"!tugLocate({json.dumps('@' + LEVEL1)}).error", 30,
                                     "level 1 after PLAY"))
        self.assertEqual((len(inputs(tab, "down")), len(inputs(tab, "up"))), (1, 1))

        won = win_level1_by_touch(tab)
        self.assertEqual(won["level"], 1)
        tab.wait_for("(() => { try { return JSON.parse(Module.FS.readFile('/data/saveData.json',"
                     " {encoding: 'utf8'})).HighestLevel >= 2; } catch (e) { return false; } })()",
                     30, "the win saved")
        wait_synced(tab)

        tab.reload()
        wait_home(tab)
        self.assertGreaterEqual(saved_progress(tab).get("HighestLevel", 0), 2,
                                "the progress did not survive a reload")

    def test_second_tab_is_refused(self):
        first = self.browser.open_phone(self.server.url)
        first.wait_for("window.tugState === 'running'", HOME_TIMEOUT, "the first tab's game")
        second = self.browser.open_phone(self.server.url)
        self.assertEqual(second.wait_for("window.tugState !== 'loading' && window.tugState", 30),
                         "refused")
        self.assertIn("already open", second.eval("document.getElementById('message').textContent"))
        self.assertEqual(first.eval("window.tugState"), "running")

    def test_browser_killed_while_saving_leaves_a_whole_save(self):
        profile = tempfile.mkdtemp(prefix="tug-profile-")
        self.addCleanup(shutil.rmtree, profile, True)
        self.browser.close()
        self.browser = Browser(profile)
        tab = self.browser.open_phone(self.server.url + "?level=1")
        wait_home_or_level = f"!tugLocate({json.dumps('@' + LEVEL1)}).error"
        tab.wait_for(wait_home_or_level, HOME_TIMEOUT, "level 1")
        wait_synced(tab)

        def kill_as_the_win_is_copied():
            # The answer comes the moment the page starts copying the won level's save to
            # IndexedDB; the browser is killed right then, while the copy runs.
            tab.eval("new Promise(resolve => { const copy = Module.tugSaveData;"
                     " Module.tugSaveData = () => { copy(); const text = Module.FS.readFile("
                     "'/data/saveData.json', {encoding: 'utf8'});"
                     " if (JSON.parse(text).HighestLevel >= 2) resolve(true); }; })")
            self.browser.kill()

        win_level1_by_touch(tab, kill_as_the_win_is_copied)

        self.browser = Browser(profile)
        tab = self.browser.open_phone(self.server.url)
        wait_home(tab)
        progress = saved_progress(tab)
        self.assertIn(progress.get("HighestLevel"), (1, 2), f"a broken save: {progress}")
        log = "\n".join(tab.eval("tugLog"))
        self.assertNotRegex(log, r"(?i)corrupt|damaged|cannot read|kept copy", log)

    def test_offline_reload_still_starts(self):
        server = Server(site_folder())
        self.addCleanup(server.stop)
        tab = self.browser.open_phone(server.url)
        wait_home(tab)
        tab.wait_for("caches.keys().then(ks => Promise.all(ks.map(k => caches.open(k).then("
                     "c => c.match('tug.data'))))).then(hits => hits.some(Boolean))", 60,
                     "the game's files cached")
        server.stop()
        tab.call("Network.emulateNetworkConditions", {"offline": True, "latency": 0,
                                                      "downloadThroughput": -1,
                                                      "uploadThroughput": -1})
        tab.reload()
        wait_home(tab)
        self.assertFalse(tab.eval("navigator.onLine"))
        # The browser says the network is gone: the no-connection panel comes up.
        tab.wait_for(f"!tugLocate({json.dumps(NO_CONNECTION_OK)}).error", 30,
                     "the no-connection panel")


if __name__ == "__main__":
    runner = unittest.TextTestRunner(verbosity=2)
    result = runner.run(unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__]))
    failed = len(result.failures) + len(result.errors)
    print(f"{result.testsRun - failed - len(result.skipped)} passed, {failed} failed, "
          f"{len(result.skipped)} skipped")
    sys.exit(1 if failed else 0)
