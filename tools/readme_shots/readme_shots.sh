#!/usr/bin/env bash
# Takes the README's pictures: plays the start of a fresh game in the real window under a private
# Xvfb and writes small PNGs of the loading, home, level, completion and level-list screens.
#
#   bash tools/readme_shots/readme_shots.sh path/to/tug [output folder]
#
# It builds nothing: give it a built binary. The pictures go to docs/pictures by default.
# Needs Xvfb and ImageMagick's convert (both in scripts/deps.sh).
set -euo pipefail

usage() {
    echo "usage: $0 TUG_BINARY [OUTPUT_DIR]" >&2
    exit 2
}
[[ $# -ge 1 && $# -le 2 ]] || usage
tug=$1
[[ -x $tug ]] || { echo "readme_shots: $tug is not an executable" >&2; exit 2; }
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=${2:-$repo/docs/pictures}
for tool in Xvfb convert; do
    command -v "$tool" >/dev/null || { echo "readme_shots: $tool is missing (bash scripts/deps.sh)" >&2; exit 1; }
done
mkdir -p "$out"

work=$(mktemp -d "${TMPDIR:-/tmp}/tug-shots-XXXXXX")
xvfb_pid=""
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A screen tall enough for the 540 x 960 window, so it opens at its own size and the script's
# points need no scaling. Xvfb writes the display number it took once it accepts clients.
Xvfb -displayfd 1 -screen 0 1280x1100x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || { echo "readme_shots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# The game under test never reaches outside this machine.
export TUG_TIME_SERVER_URL=http://127.0.0.1:9/

data=$work/data
mkdir -p "$data"
# The rating prompt has had its showing, so the second level's start screen is clear.
"$tug" prefs set --int done_rate 2 --data-dir "$data" >/dev/null

# Level 1 from the home screen (its solution), then the level list at the start of level 2.
cat >"$work/shots.script" <<SCRIPT
2.5 screenshot $work/loading.png
10.9 screenshot $work/home.png
11 click "[Root]/PlayButton"
13 tap "@[Root]/Level Root/Level01/StartScreen/StartButton"
16 drag "@[Root]/Level Root/Level01/Gameplay/Ball" to 414,690 over 1.0
16.6 screenshot $work/level.png
21.5 screenshot $work/complete.png
21.6 click "[Root]/Interface/ButtonComplete"
23.4 click "[Root]/Interface/Header/LevelsButton"
24.8 screenshot $work/levels.png
+0 quit
SCRIPT
"$tug" --screen 540x960 --seed 3 --data-dir "$data" --script "$work/shots.script" \
    --trace "$work/trace.jsonl" >"$work/log" 2>&1 || {
    echo "readme_shots: the game failed:" >&2
    tail -n 20 "$work/log" >&2
    exit 1
}
grep -q '"kind":"level_won"' "$work/trace.jsonl" || {
    echo "readme_shots: level 1 was not won; the pictures would be wrong" >&2
    exit 1
}
for name in loading home level complete levels; do
    convert "$work/$name.png" -resize 270x480 -strip "$out/$name.png"
    echo "$out/$name.png"
done
