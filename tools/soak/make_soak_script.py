#!/usr/bin/env python3
"""Composes one long script that plays level after level from the home screen.

Each level is played with its solution (content/solutions/level_NN.script): the solution's
first step, the Play press, is given once at the start; every level then gets the tap on its
start object and the solution's moves, shifted in time, and the NEXT button of the completion
screen once the level is won. A solution's closing `quit` marks when its level has been won; a
solution without one is given a few seconds after its last move. The bonus-level offer, which
comes after every fourth won level while bonus levels are left, is declined with its
"no thanks" button. Levels named by `--skip` are skipped behind the in-game rewarded video
instead (for measuring past a level whose solution does not hold).

Past the end of the catalogue the game picks the next level itself; `--picks` names, in order,
the catalogue levels it picked (as seen in a run with the same seed and script), and those
levels' solutions are played for the levels after the catalogue.

Seeded `sdk ...` lines sprinkled around the NEXT presses make the simulated ad services fail:
failed loads and dry spells without fill, failed shows, withheld rewards, ads closed early. The
same seed gives the same script.

Only the standard library is used.
"""
import argparse
import os
import random
import re
import sys

# From the NEXT press to the next level's start object being on screen: the interstitial's five
# seconds when one is shown, then the white screen.
NEXT_TO_START = 8.0
# From the decline of the bonus offer to the next level's start object.
DECLINE_TO_START = 8.0
# From the NEXT press to the bonus offer being on screen.
NEXT_TO_OFFER = 8.0
# After a solution's last move, when it has no closing `quit`.
SETTLE = 6.0
# After a solution's `quit` time (the level is won by then), before the NEXT press.
AFTER_WIN = 1.0
LEVELS_BEFORE_BONUS = 4
BONUS_LEVELS = 3

NEXT_BUTTON = '"[Root]/Interface/ButtonComplete"'
NO_THANKS_BUTTON = '"[Root]/Interface/ScreenBonusLevel/NoThanksButton"'
PLAY_BUTTON = '"[Root]/PlayButton"'
SKIP_BUTTON = '"[Root]/Interface/HeaderIngame/SkipButton"'
# From the start tap to the press on the skip button, and from that press to the next level's
# start object (the rewarded video's five seconds, then the white screen).
START_TO_SKIP = 3.0
SKIP_TO_NEXT = 8.0

# The failures drawn just before a NEXT press, with their weights.
FAILURES = [
    ("sdk ads fail-show interstitial", 3),
    ("sdk ads fail-next rewarded", 1),
    ("sdk ads reward withhold", 1),
    ("sdk ads reward grant", 1),
    ("sdk adnet fail-next banner", 1),
    ("sdk adnet fail-next native", 1),
]
# Drawn just after a NEXT press, for the interstitial reloaded when the ad now asked for closes:
# one failed load (retried after its back-off), or no fill at all until the next NEXT press, which
# then finds no interstitial ready.
RELOAD_FAILURE = 0.25
DRY_SPELL = 0.2


class Step:
    def __init__(self, time, text):
        self.time = time
        self.text = text


def read_solution(path):
    """The steps of a solution with absolute times, comments dropped."""
    steps = []
    previous = 0.0
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            time, _, rest = line.partition(" ")
            try:
                t = previous + float(time[1:]) if time.startswith("+") else float(time)
            except ValueError:
                raise SystemExit(f"{path}:{number}: bad time '{time}'")
            steps.append(Step(t, rest.strip()))
            previous = t
    if len(steps) < 2 or "StartButton" not in steps[1].text:
        raise SystemExit(f"{path}: the Play press and the start tap must come first")
    return steps


def move_length(text):
    """Seconds a step keeps the pointer busy (a drag's `over`)."""
    m = re.search(r"\bover\s+([0-9.]+)\s*$", text)
    return float(m.group(1)) if m else 0.0


def compose(solutions_dir, levels, picks, seed, catalogue_size, first=1, skip=(), start=11.0):
    rng = random.Random(seed)
    names = [f for f, _ in FAILURES]
    weights = [w for _, w in FAILURES]
    out = ["# Soak: level after level from the home screen, seed %d" % seed]
    out.append(f"{start:.3f} click {PLAY_BUTTON}")
    t = start + 2.0  # the start tap of the first level
    won_since_bonus = 0
    dry = False
    for n in range(first, levels + 1):
        level = n if n <= catalogue_size else picks[n - catalogue_size - 1]
        steps = read_solution(os.path.join(solutions_dir, f"level_{level:02d}.script"))
        base = steps[1].time
        if n in skip:
            # Skipped behind a rewarded video (which is granted) instead of being solved.
            out.append(f"# level {n} skipped")
            out.append(f"{t:.3f} {steps[1].text}")
            out.append(f"{t + 1.0:.3f} sdk ads reward grant")
            out.append(f"{t + START_TO_SKIP:.3f} click {SKIP_BUTTON}")
            next_at = t + START_TO_SKIP + SKIP_TO_NEXT - NEXT_TO_START
        else:
            next_at = None
        if next_at is not None:
            won_since_bonus += 1
            t = next_at + NEXT_TO_START
            if won_since_bonus == LEVELS_BEFORE_BONUS:
                won_since_bonus = 0
                offer_at = next_at + NEXT_TO_OFFER
                out.append(f"{offer_at:.3f} click {NO_THANKS_BUTTON}")
                t = offer_at + DECLINE_TO_START
            continue
        out.append(f"# level {n} (solution of level {level})")
        won_at = None
        last = t
        for s in steps[1:]:
            at = t + (s.time - base)
            if s.text == "quit":
                won_at = at
                break
            out.append(f"{at:.3f} {s.text}")
            last = max(last, at + move_length(s.text))
        next_at = (won_at + AFTER_WIN) if won_at is not None else last + SETTLE
        # Failures for the ad that the NEXT press asks for.
        for _ in range(rng.choice([0, 0, 1, 1, 2])):
            out.append(f"{next_at - 0.5:.3f} {rng.choices(names, weights)[0]}")
        out.append(f"{next_at:.3f} click {NEXT_BUTTON}")
        if dry:
            out.append(f"{next_at + 0.5:.3f} sdk ads fill-rate 1 interstitial")
            dry = False
        draw = rng.random()
        if draw < DRY_SPELL:
            out.append(f"{next_at + 1.0:.3f} sdk ads fill-rate 0 interstitial")
            dry = True
        elif draw < DRY_SPELL + RELOAD_FAILURE:
            out.append(f"{next_at + 1.0:.3f} sdk ads fail-next interstitial")
        if rng.random() < 0.25:
            # An interstitial on screen is closed early (a warning only when none is).
            out.append(f"{next_at + 2.0:.3f} sdk ads close")
        won_since_bonus += 1
        t = next_at + NEXT_TO_START
        if won_since_bonus == LEVELS_BEFORE_BONUS:
            won_since_bonus = 0
            offer_at = next_at + NEXT_TO_OFFER
            out.append(f"{offer_at:.3f} click {NO_THANKS_BUTTON}")
            t = offer_at + DECLINE_TO_START
    out.append(f"{t:.3f} quit")
    return "\n".join(out) + "\n", t


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--levels", type=int, default=30)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--picks", default="", help="catalogue levels picked past the end, a,b,c")
    p.add_argument("--catalogue-size", type=int, default=30)
    p.add_argument("--first", type=int, default=1,
                   help="the level the saved progress starts at (the bonus offer counts from it)")
    p.add_argument("--solutions", default=os.path.join(root, "content", "solutions"))
    p.add_argument("--skip", default="",
                   help="levels skipped behind a rewarded video instead of solved, a,b,c")
    p.add_argument("--out", default="-")
    a = p.parse_args()
    picks = [int(x) for x in a.picks.split(",") if x.strip()]
    if a.levels > a.catalogue_size + len(picks):
        sys.exit(f"{a.levels} levels need {a.levels - a.catalogue_size} picks past the catalogue, "
                 f"got {len(picks)}")
    text, end = compose(a.solutions, a.levels, picks, a.seed, a.catalogue_size, a.first,
                        {int(x) for x in a.skip.split(",") if x.strip()})
    if a.out == "-":
        sys.stdout.write(text)
    else:
        with open(a.out, "w", encoding="utf-8") as f:
            f.write(text)
    print(f"{a.levels} levels, {end:.0f} s of game time", file=sys.stderr)


if __name__ == "__main__":
    main()
