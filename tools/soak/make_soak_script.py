#!/usr/bin/env python3
"""Composes one long script that plays level after level from the home screen.

The Play press starts the first level; then, for every level, `solve` waits for the level's
start object and plays that level's recorded solution (content/solutions), whichever level the
game chose (past the end of the catalogue it picks one itself), and `await` waits for the NEXT
button of the completion screen, which is pressed. The bonus-level offer, which comes after
every fourth won level while bonus levels are left, is declined with its "no thanks" button.

Seeded `sdk ...` lines around the NEXT presses make the simulated ad services fail: failed loads
and dry spells without fill, failed shows, withheld rewards, ads closed early. The same seed gives
the same script.

Only the standard library is used.
"""
import argparse
import random
import sys

PLAY_BUTTON = '"[Root]/PlayButton"'
NEXT_BUTTON = '"[Root]/Interface/ButtonComplete"'
NO_THANKS_BUTTON = '"[Root]/Interface/ScreenBonusLevel/NoThanksButton"'
# The home screen's Play button, once the loading screen has gone.
PLAY_AT = 11.0
# A level's solution and its win sequence; the completion screen; the interstitial and the white
# screen before the next level or the bonus offer. Each wait fails the run when it runs out.
SOLVE_WITHIN = 60
COMPLETE_WITHIN = 30
OFFER_WITHIN = 30
# From the completion screen to the NEXT press, and from the offer to its decline.
PRESS_AFTER = 0.5
# After the last NEXT press: the interstitial's five seconds and the white screen, so the last
# request completes before the run ends.
LAST_SETTLE = 8.0
LEVELS_BEFORE_BONUS = 4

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


def compose(levels, seed):
    rng = random.Random(seed)
    names = [f for f, _ in FAILURES]
    weights = [w for _, w in FAILURES]
    out = ["# Soak: %d levels from the home screen, seed %d" % (levels, seed)]
    out.append(f"{PLAY_AT:g} click {PLAY_BUTTON}")
    dry = False
    for n in range(1, levels + 1):
        out.append(f"# level {n}")
        out.append(f"+0 solve within {SOLVE_WITHIN}")
        out.append(f"+0 await {NEXT_BUTTON} within {COMPLETE_WITHIN}")
        # Failures for the ad that the NEXT press asks for.
        for _ in range(rng.choice([0, 0, 1, 1, 2])):
            out.append(f"+0 {rng.choices(names, weights)[0]}")
        out.append(f"+{PRESS_AFTER:g} click {NEXT_BUTTON}")
        after = []
        if dry:
            after.append((0.5, "sdk ads fill-rate 1 interstitial"))
            dry = False
        draw = rng.random()
        if draw < DRY_SPELL:
            after.append((1.0, "sdk ads fill-rate 0 interstitial"))
            dry = True
        elif draw < DRY_SPELL + RELOAD_FAILURE:
            after.append((1.0, "sdk ads fail-next interstitial"))
        if rng.random() < 0.25:
            # An interstitial on screen is closed early (a warning only when none is).
            after.append((2.0, "sdk ads close"))
        previous = 0.0
        for at, line in after:
            out.append(f"+{at - previous:g} {line}")
            previous = at
        if n % LEVELS_BEFORE_BONUS == 0 and n < levels:
            out.append(f"+0 await {NO_THANKS_BUTTON} within {OFFER_WITHIN}")
            out.append(f"+{PRESS_AFTER:g} click {NO_THANKS_BUTTON}")
    out.append(f"+{LAST_SETTLE:g} quit")
    return "\n".join(out) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--levels", type=int, default=30)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--out", default="-")
    a = p.parse_args()
    if a.levels < 1:
        sys.exit("--levels must be at least 1")
    text = compose(a.levels, a.seed)
    if a.out == "-":
        sys.stdout.write(text)
    else:
        with open(a.out, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
