#!/bin/bash
# Start-up of Vornix against a bare Qt window: time from exec to the first painted frame and
# resident memory at that moment, both programs run alternately in the same session.
#
#   bench/startup.sh [-n RUNS] [--offscreen] [BUILD_DIR]     (defaults: 30 runs, ./build)
#
# Without --offscreen the runs use the xcb platform, under a private Xvfb when DISPLAY is
# unset. Both programs start in one temporary folder, so vornix reads an existing vxset.ini
# as on every start but the first.
set -euo pipefail

runs=30
offscreen=0
build=build
while [ $# -gt 0 ]; do
    case "$1" in
        -n) runs="$2"; shift 2 ;;
        --offscreen) offscreen=1; shift ;;
        -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) build="$1"; shift ;;
    esac
done
build="$(cd "$build" && pwd)"
vornix="$build/bench/startup_vornix"
bare="$build/bench/startup_bare"
for p in "$vornix" "$bare"; do
    [ -x "$p" ] || { echo "missing $p: build with -DVORNIX_BENCH=ON" >&2; exit 1; }
done

if [ "$offscreen" = 1 ]; then
    export QT_QPA_PLATFORM=offscreen
elif [ -z "${DISPLAY:-}" ] && [ -z "${VX_STARTUP_INNER:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "no DISPLAY and no xvfb-run; try --offscreen" >&2; exit 1; }
    export VX_STARTUP_INNER=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" -n "$runs" "$build"
else
    export QT_QPA_PLATFORM=xcb
fi

# EPOCHREALTIME is written with the locale's decimal mark; the probe reads a point.
export LC_NUMERIC=C
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
cd "$work"

run() {  # one start; appends "name ms=... rss_kb=... hwm_kb=..." to results
    (VX_T0=$EPOCHREALTIME exec "$1") >>"$work/results" 2>>"$work/stderr"
}

# Warm the file cache and write vxset.ini; these runs do not count.
run "$bare"; run "$vornix"; : >"$work/results"

for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then run "$bare"; run "$vornix"; else run "$vornix"; run "$bare"; fi
done

median() {  # name field
    grep "^$1 " "$work/results" | sed -n "s/.* $2=\([0-9.]*\).*/\1/p" | sort -g |
        awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

platform="${QT_QPA_PLATFORM}"
[ "$platform" = xcb ] && [ -n "${VX_STARTUP_INNER:-}" ] && platform="xcb (Xvfb)"
echo "start-up, $runs alternating runs each, platform $platform"
printf '%-22s %12s %12s %8s\n' "median" "vornix" "bare" "ratio"
for field in ms rss_kb hwm_kb; do
    v="$(median vornix "$field")"
    b="$(median bare "$field")"
    label="$field"
    case "$field" in
        ms) label="time to first frame ms" ;;
        rss_kb) label="VmRSS kB" ;;
        hwm_kb) label="VmHWM kB" ;;
    esac
    printf '%-22s %12s %12s %8s\n' "$label" "$v" "$b" "$(awk -v v="$v" -v b="$b" 'BEGIN {printf "%.3f", v / b}')"
done
