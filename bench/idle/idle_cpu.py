#!/usr/bin/env python3
"""CPU the game spends on a screen where nothing happens, in the real window.

Starts the game in a window, waits until its trace shows the screen, lets it settle, then reads
the process's user and system time (/proc/PID/stat, every thread) at the start and the end of
the measured seconds. The share is of one core: 100 % is one core busy all the time.

  bench/idle/idle_cpu.py TUG --screen home|level [--level N] [--seconds S] [--settle S] [--runs R]

Prints one line per run and a last, machine-readable one:
  idle_cpu screen=home runs=3 median_percent=... min_percent=... max_percent=...
Uses $DISPLAY when set, else a private Xvfb.
"""
import argparse
import os
import subprocess
import sys
import time

# Nothing is written into the source tree when these modules are imported.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import bench_tools as bt  # noqa: E402

# The trace line of the screen each kind of run waits for.
SCREENS = {
    "home": '"kind":"screen","name":"Home"',
    "level": '"kind":"screen","name":"Gameplay"',
}
# Loading takes about ten seconds of the real clock before the home screen.
SCREEN_WITHIN = 60


def measure(tug, display, screen, level, seconds, settle, workdir, window="540x960"):
    """Per cent of one core the game used over `seconds` on `screen`, after `settle` seconds."""
    data = os.path.join(workdir, "data")
    os.makedirs(data, exist_ok=True)
    trace_path = os.path.join(workdir, "trace.jsonl")
    if os.path.exists(trace_path):
        os.remove(trace_path)
    args = [tug, "--screen", window, "--data-dir", data, "--trace", trace_path]
    if screen == "level":
        args += ["--level", str(level)]
    with open(os.path.join(workdir, "game.log"), "w") as log:
        game = subprocess.Popen(args, env=display.env(), stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT)
    try:
        bt.wait_for_trace(game, bt.TraceFollower(trace_path), SCREENS[screen], SCREEN_WITHIN,
                          f"idle {screen} screen")
        time.sleep(settle)
        cpu0, t0 = bt.cpu_seconds(game.pid), time.monotonic()
        time.sleep(seconds)
        cpu1, t1 = bt.cpu_seconds(game.pid), time.monotonic()
        if game.poll() is not None:
            raise bt.MeasureError(f"idle {screen} screen: the game ended while measured")
    finally:
        bt.stop(game)
    return 100.0 * (cpu1 - cpu0) / (t1 - t0)


def measure_runs(tug, display, screen, level, seconds, settle, runs):
    values = []
    for _ in range(runs):
        with bt.scratch_dir("tug-idle-") as workdir:
            values.append(measure(tug, display, screen, level, seconds, settle, workdir))
    return values


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("tug")
    p.add_argument("--screen", choices=sorted(SCREENS), default="home")
    p.add_argument("--level", type=int, default=1)
    p.add_argument("--seconds", type=float, default=10.0)
    p.add_argument("--settle", type=float, default=2.0)
    p.add_argument("--runs", type=int, default=3)
    a = p.parse_args()
    try:
        display = bt.Display()
    except bt.NoDisplay as e:
        sys.exit(f"idle_cpu: {e}")
    try:
        values = measure_runs(a.tug, display, a.screen, a.level, a.seconds, a.settle, a.runs)
    except bt.MeasureError as e:
        sys.exit(f"idle_cpu: {e}")
    finally:
        display.close()
    for i, v in enumerate(values, 1):
        print(f"run {i}: {v:.2f} % of one core")
    print(f"idle_cpu screen={a.screen} runs={a.runs} median_percent={bt.median(values):.2f} "
          f"min_percent={min(values):.2f} max_percent={max(values):.2f}")


if __name__ == "__main__":
    main()
