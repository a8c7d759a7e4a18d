"""What the measuring scripts of bench/ share: a display for window runs, the game's process
started and stopped, its CPU time and resident memory read from /proc, a trace followed as it
is written, and the statistics of a set of samples.

Only the standard library is used.
"""
import math
import os
import shutil
import signal
import subprocess
import tempfile
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class MeasureError(Exception):
    """A measurement that could not be made; the message says which and why."""


class NoDisplay(Exception):
    """No window can be opened at all: no $DISPLAY and no Xvfb to start."""


class Display:
    """$DISPLAY when it is set, else a private Xvfb (on a number it picks itself) until close()."""

    def __init__(self, size="1200x2000x24"):
        self.process = None
        self.name = os.environ.get("DISPLAY", "")
        if self.name:
            return
        if shutil.which("Xvfb") is None:
            raise NoDisplay("no display: $DISPLAY is not set and Xvfb is not installed")
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.close()
            raise NoDisplay("Xvfb did not start")
        self.name = ":" + number.decode().strip()

    def env(self):
        """The environment of a window run: this display, Mesa drawing in software, no sound
        device and no network time server to wait for."""
        env = dict(os.environ)
        env.update(DISPLAY=self.name, LIBGL_ALWAYS_SOFTWARE="1", SDL_AUDIODRIVER="dummy",
                   TUG_TIME_SERVER_URL="http://127.0.0.1:9/")
        return env

    def close(self):
        if self.process is not None:
            self.process.terminate()
            self.process.wait()
            self.process = None


def headless_env():
    env = dict(os.environ)
    env.update(SDL_AUDIODRIVER="dummy", TUG_TIME_SERVER_URL="http://127.0.0.1:9/")
    return env


def cpu_seconds(pid):
    """User plus system CPU time of every thread of `pid` so far."""
    with open(f"/proc/{pid}/stat") as f:
        # The command name (field 2) may hold spaces; the fields after it are plain numbers.
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def rss_kb(pid):
    """Resident memory of `pid` in kB (VmRSS), or 0 once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class TraceFollower:
    """Reads the whole lines a running game has added to its trace since the last call."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.pending = b""

    def new_lines(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                chunk = f.read()
        except FileNotFoundError:
            return []
        self.offset += len(chunk)
        self.pending += chunk
        *lines, self.pending = self.pending.split(b"\n")
        return [line.decode("utf-8", "replace") for line in lines]


def wait_for_trace(process, trace, needle, within, what):
    """Waits until a line of `trace` (a TraceFollower) holds `needle`; raises when the game
    ends first or `within` seconds pass."""
    deadline = time.monotonic() + within
    while time.monotonic() < deadline:
        if any(needle in line for line in trace.new_lines()):
            return
        if process.poll() is not None:
            raise MeasureError(f"{what}: the game ended (exit {process.returncode}) before it")
        time.sleep(0.02)
    raise MeasureError(f"{what}: not there within {within} s")


def stop(process):
    """Ends a game this script started, politely first."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def scratch_dir(prefix):
    return tempfile.TemporaryDirectory(prefix=prefix)


def percentile(values, share):
    """Nearest-rank percentile: the smallest value with at least `share` of them at or below."""
    ordered = sorted(values)
    if not ordered:
        raise MeasureError("no samples")
    rank = max(1, math.ceil(share * len(ordered)))
    return ordered[rank - 1]


def median(values):
    return percentile(values, 0.5)
