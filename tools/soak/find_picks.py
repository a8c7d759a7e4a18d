#!/usr/bin/env python3
"""Finds the catalogue levels the game picks past the end of its catalogue, for one seed.

Past the last catalogue level the game draws the next level from its seeded generator, which
everything random in the run also draws from, so the pick depends on the whole run before it.
For each unknown pick this plays the soak script up to that level's start (the same run as the
soak, headless and repeatable), once per catalogue level, tapping that level's start object:
the one run whose tap finds its object names the pick. The picks are appended to
tools/soak/picks_seed<SEED>.txt (picks_seed<SEED>_skip<A-B>.txt with --skip A,B), one per line.

  tools/soak/find_picks.py --tug build/apps/tug/tug --seed 1 --count 170 [--jobs 6]

Each pick costs a run of the whole script before it, so long lists take a while.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import make_soak_script  # noqa: E402

CONFIG = {"inter_ad_on_off": True, "banner_ad_on_off": True, "collap_ad_on_off": True,
          "mrec_ad_on_off": True, "open_ad_on_off": True, "banner_ad_MAX_on_off": True,
          "native_ad_on_off": True, "rate_on_off": True, "inter_ad_capping_time": 12,
          "open_ad_capping_time": 35, "time_refresh_banner": 30, "collap_life_time": 8,
          "mrec_ad_id": "0123456789abcdef", "level_show_rate": 50}


def run_candidate(tug, script_text, start_at, candidate, seed):
    """True when the run's tap on `candidate`'s start object finds it."""
    with tempfile.TemporaryDirectory(prefix="tug-picks-") as d:
        data = os.path.join(d, "data")
        env = dict(os.environ, TUG_TIME_SERVER_URL="http://127.0.0.1:9/")
        for key, value in (("done_rate", "2"), ("done_ads", "1")):
            subprocess.run([tug, "prefs", "set", "--int", key, value, "--data-dir", data],
                           check=True, env=env, capture_output=True)
        config = os.path.join(d, "config.json")
        with open(config, "w") as f:
            json.dump(CONFIG, f)
        script = os.path.join(d, "find.script")
        body = script_text.rsplit("\n", 2)[0]  # without the closing quit
        path = f'"@[Root]/Level Root/Level{candidate:02d}/StartScreen/StartButton"'
        with open(script, "w") as f:
            f.write(f"{body}\n{start_at:.3f} tap {path}\n+1 quit\n")
        r = subprocess.run([tug, "--headless", "--seed", str(seed), "--data-dir", data,
                            "--remote-config", config, "--script", script],
                           env=env, capture_output=True, text=True)
        if r.returncode not in (0, 2):
            raise SystemExit(f"tug failed ({r.returncode}): {r.stderr[-500:]}")
        if r.returncode == 2 and f"Level{candidate:02d}/StartScreen" not in r.stderr:
            # The run stopped before the pick: a level of the script was not won.
            raise SystemExit("the script stopped before the pick: " + r.stderr.strip()[-300:])
        return r.returncode == 0


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--tug", required=True)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--count", type=int, required=True, help="picks wanted in all")
    p.add_argument("--jobs", type=int, default=6)
    p.add_argument("--catalogue-size", type=int, default=30)
    p.add_argument("--skip", default="", help="levels skipped instead of solved, a,b,c")
    a = p.parse_args()
    skipped = sorted({int(x) for x in a.skip.split(",") if x.strip()})
    # The picks hold for one script: its seed and the levels it skips.
    suffix = "_skip" + "-".join(map(str, skipped)) if skipped else ""
    picks_file = os.path.join(HERE, f"picks_seed{a.seed}{suffix}.txt")
    picks = []
    if os.path.exists(picks_file):
        with open(picks_file) as f:
            picks = [int(x) for x in f.read().split() if not x.startswith("#")]
    solutions = os.path.join(ROOT, "content", "solutions")
    while len(picks) < a.count:
        levels = a.catalogue_size + len(picks)
        text, start_at = make_soak_script.compose(
            solutions, levels, picks, a.seed, a.catalogue_size,
            skip=set(skipped))
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            found = list(pool.map(lambda c: run_candidate(a.tug, text, start_at, c, a.seed),
                                  range(1, a.catalogue_size + 1)))
        hits = [c for c, ok in zip(range(1, a.catalogue_size + 1), found) if ok]
        if len(hits) != 1:
            raise SystemExit(f"level {levels + 1}: {len(hits)} candidate runs found their level")
        picks.append(hits[0])
        with open(picks_file, "a") as f:
            f.write(f"{hits[0]}\n")
        print(f"level {levels + 1}: catalogue level {hits[0]}", file=sys.stderr)


if __name__ == "__main__":
    main()
