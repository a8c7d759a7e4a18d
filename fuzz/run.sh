#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 15) from its seed corpus; a target stops at its
# first finding, the others still run, and the script fails when any found one.
# Usage: fuzz/run.sh BUILD_DIR [SECONDS] [TARGET...]
# New inputs go to BUILD_DIR/corpus/<target>, so the seed corpus in the tree stays as it is.
set -euo pipefail
build="$1"
seconds="${2:-15}"
shift $(( $# >= 2 ? 2 : 1 ))
here="$(cd "$(dirname "$0")" && pwd)"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(progress settings script template remote_config notifications consent clock_anchor); fi
failed=()
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for target in "${targets[@]}"; do
    work="$build/corpus/$target"
    mkdir -p "$work" "$build/findings"
    echo "== fuzz_$target for ${seconds}s"
    # The JSON readers share one dictionary of tokens; the script reader has its own.
    dict=(-dict="$here/json.dict")
    [ "$target" = script ] && dict=(-dict="$here/script.dict")
    set +e
    "$build/fuzz_$target" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$work" "$here/corpus/$target" >"$build/fuzz_$target.log" 2>&1
    status=$?
    set -e
    tail -n 12 "$build/fuzz_$target.log"
    if [ "$status" -ne 0 ]; then
        echo "fuzz_$target found a fault (exit $status); the input is in $build/findings" >&2
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "faults found by: ${failed[*]}" >&2
    exit 1
fi
