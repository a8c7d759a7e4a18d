#!/usr/bin/env python3
"""Resident memory of the game across a run of levels, headless.

The real binary plays LEVELS levels back to back from the home screen, each by its recorded
solution, through the script tools/soak/make_soak_script.py composes (ads on, as for a player
online, with the simulated ad services failing now and then at seeded moments). While it runs,
its VmRSS (/proc/PID/status) and the "level_won" lines of its trace are read every 10 ms; the
figure of a level is the first sample after its win.

  bench/soak/soak_memory.py TUG [--levels N] [--seed S]

Prints a last, machine-readable line:
  soak_memory levels=30 rss_first_kb=... rss_last_kb=... ratio=...
"""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
# Nothing is written into the source tree when these modules are imported.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "bench", "common"))
import bench_tools as bt  # noqa: E402

# Ads on and capped every 12 s; the rating prompt stays away (its count of level starts only
# grows past "level_show_rate").
CONFIG = """{"inter_ad_on_off": true, "banner_ad_on_off": true, "collap_ad_on_off": true,
"mrec_ad_on_off": true, "open_ad_on_off": true, "banner_ad_MAX_on_off": true,
"native_ad_on_off": true, "rate_on_off": true, "inter_ad_capping_time": 12,
"open_ad_capping_time": 35, "time_refresh_banner": 30, "collap_life_time": 8,
"mrec_ad_id": "0123456789abcdef", "level_show_rate": 1}"""
# A level takes about two seconds of one core headless; loading and settling come on top.
SECONDS_PER_LEVEL = 20
SECONDS_EXTRA = 60


def measure(tug, levels, seed, workdir):
    """(kB after the first level's win, kB after the last level's win)."""
    script = os.path.join(workdir, "soak.script")
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "soak", "make_soak_script.py"),
                    "--levels", str(levels), "--seed", str(seed), "--out", script], check=True)
    config = os.path.join(workdir, "config.json")
    with open(config, "w") as f:
        f.write(CONFIG)
    data = os.path.join(workdir, "data")
    env = bt.headless_env()
    # The rating prompt has had its one showing, which leaves "done_ads" made.
    for key, value in (("done_rate", "2"), ("done_ads", "1")):
        subprocess.run([tug, "prefs", "set", "--int", key, value, "--data-dir", data], env=env,
                       check=True, stdout=subprocess.DEVNULL)
    trace_path = os.path.join(workdir, "trace.jsonl")
    errors = os.path.join(workdir, "err.txt")
    with open(errors, "w") as err:
        game = subprocess.Popen(
            [tug, "--headless", "--seed", str(seed), "--data-dir", data, "--remote-config",
             config, "--script", script, "--trace", trace_path], env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
    trace = bt.TraceFollower(trace_path)
    won = 0
    at_win = {}
    deadline = time.monotonic() + SECONDS_EXTRA + SECONDS_PER_LEVEL * levels
    try:
        while game.poll() is None and time.monotonic() < deadline:
            won += sum('"kind":"level_won"' in line for line in trace.new_lines())
            rss = bt.rss_kb(game.pid)
            if rss > 0 and won > 0:
                at_win.setdefault(won, rss)
            time.sleep(0.01)
    finally:
        bt.stop(game)
    won += sum('"kind":"level_won"' in line for line in trace.new_lines())
    if game.returncode != 0 or won < levels:
        with open(errors) as f:
            last = [line for line in f.read().splitlines() if line.startswith("tug: ")][-3:]
        raise bt.MeasureError(f"soak: {won} of {levels} levels won, exit {game.returncode}"
                              + "".join("\n  " + line for line in last))
    if 1 not in at_win or levels not in at_win:
        raise bt.MeasureError("soak: the game ran too quickly to sample a level's win")
    return at_win[1], at_win[levels]


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("tug")
    p.add_argument("--levels", type=int, default=30)
    p.add_argument("--seed", type=int, default=1)
    a = p.parse_args()
    if a.levels < 2:
        sys.exit("soak_memory: --levels must be at least 2")
    try:
        with bt.scratch_dir("tug-soak-") as workdir:
            first, last = measure(a.tug, a.levels, a.seed, workdir)
    except bt.MeasureError as e:
        sys.exit(f"soak_memory: {e}")
    print(f"soak_memory levels={a.levels} rss_first_kb={first} rss_last_kb={last} "
          f"ratio={last / first:.3f}")


if __name__ == "__main__":
    main()
