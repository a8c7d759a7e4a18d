#!/usr/bin/env bash
# Takes a picture of every level in play (headless, 540 x 960) and puts them on one sheet:
#
#   bash docs/pictures/level_sheet.sh path/to/tug OUTPUT.png [CONTENT_DIR]
#
# Each level starts with --level N (bonus levels with --bonus N), its start button is tapped and
# the field is pictured once it is shown. CONTENT_DIR plays another content folder (an older
# commit's, say, for a before / after pair). Needs ImageMagick's montage (scripts/deps.sh).
set -euo pipefail
[[ $# -ge 2 && $# -le 3 ]] || { echo "usage: $0 TUG_BINARY OUTPUT.png [CONTENT_DIR]" >&2; exit 2; }
tug=$1
out=$2
content=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/tug-sheet-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TUG_TIME_SERVER_URL=http://127.0.0.1:9/
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
levels=${content:-$root/content}/levels

shoot() {  # kind (level|bonus) number label
    local kind=$1 n=$2 label=$3 name
    name=$(printf '%s%02d' "$([[ $kind == level ]] && echo Level || echo Bonus)" "$n")
    local start="[Root]/Level Root/$name/StartScreen/StartButton"
    cat >"$work/$label.script" <<SCRIPT
0 await "$start" within 10
+0 tap "@$start"
+2.5 screenshot $work/$label.png
+0.1 quit
SCRIPT
    local args=(--headless --screen 540x960 --seed 5 --data-dir "$work/data-$label"
                --script "$work/$label.script" "--$kind" "$n")
    [[ -n $content ]] && args+=(--content "$content")
    "$tug" "${args[@]}" >/dev/null 2>&1 || echo "level_sheet: $label did not run" >&2
}

labels=()
for file in "$levels"/level_[0-9][0-9].json; do
    n=$((10#$(basename "$file" .json | cut -d_ -f2)))
    label=$(printf 'level_%02d' "$n")
    shoot level "$n" "$label" &
    labels+=("$label")
    (( ${#labels[@]} % 8 == 0 )) && wait
done
for file in "$levels"/bonus_[0-9][0-9].json; do
    n=$((10#$(basename "$file" .json | cut -d_ -f2)))
    label=$(printf 'bonus_%02d' "$n")
    shoot bonus "$n" "$label" &
    labels+=("$label")
done
wait
tiles=()
for label in "${labels[@]}"; do
    [[ -f $work/$label.png ]] && tiles+=(-label "$label" "$work/$label.png")
done
montage "${tiles[@]}" -tile 8x -geometry 180x320+6+6 -background '#101828' -fill white -font DejaVu-Sans "$out"
echo "level_sheet: ${#labels[@]} levels on $out"
