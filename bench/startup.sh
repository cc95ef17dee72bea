#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of Vornix against the floor of any Qt Widgets program: a bare window of the same
# size with one CJK label in the default font ("bare"). A second bare window with the Ming
# family list that Vornix uses ("bare Ming") shows what the font alone costs. For each start:
# the time from exec to the mapped (exposed) window and to the first painted frame, the CPU
# time (user and system) up to that frame, which other load on the machine disturbs less than
# the wall time, and resident memory at that frame and again after one second of idling.
# All programs run in turn in the same session, the order rotating from run to run.
#
#   bench/startup.sh [-n RUNS] [--offscreen] [--raw] [BUILD_DIR]   (defaults: 30 runs, ./build)
#
# Without --offscreen the runs use the xcb platform, under a private Xvfb when DISPLAY is
# unset. All programs start in one temporary folder, so vornix reads an existing vxset.ini
# as on every start but the first. --raw also prints every run's line.
set -euo pipefail

runs=30
offscreen=0
raw=0
build=build
while [ $# -gt 0 ]; do
    case "$1" in
        -n) runs="$2"; shift 2 ;;
        --offscreen) offscreen=1; shift ;;
        --raw) raw=1; shift ;;
        -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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
    args=(-n "$runs")
    [ "$raw" = 1 ] && args+=(--raw)
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "${args[@]}" "$build"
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

run() {  # one start; appends "name map_ms=... ms=... rss_kb=... ..." to results
    (VX_T0=$EPOCHREALTIME exec "$@") >>"$work/results" 2>>"$work/stderr"
}
programs=(vornix bare bare-ming)
start() {
    case "$1" in
        vornix) run "$vornix" ;;
        bare) run "$bare" ;;
        bare-ming) run "$bare" --ming ;;
    esac
}

# Warm the file cache and write vxset.ini; these runs do not count.
for p in "${programs[@]}"; do start "$p"; done
: >"$work/results"

for ((i = 0; i < runs; i++)); do
    for ((j = 0; j < ${#programs[@]}; j++)); do
        start "${programs[(i + j) % ${#programs[@]}]}"
    done
done
[ "$raw" = 1 ] && cat "$work/results"
for p in "${programs[@]}"; do
    n="$(grep -c "^$p " "$work/results" || true)"
    [ "$n" = "$runs" ] || { echo "$p reported $n of $runs runs:" >&2; cat "$work/stderr" >&2; exit 1; }
done

median() {  # name field
    grep "^$1 " "$work/results" | sed -n "s/.* $2=\([0-9.]*\).*/\1/p" | sort -g |
        awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
ratio() { awk -v v="$1" -v b="$2" 'BEGIN {printf "%.3f", v / b}'; }

platform="${QT_QPA_PLATFORM}"
[ "$platform" = xcb ] && [ -n "${VX_STARTUP_INNER:-}" ] && platform="xcb (Xvfb)"
echo "start-up, medians of $runs runs each in rotating order, platform $platform"
echo "bare: a bare Qt Widgets window with one CJK label in the default font"
echo "bare Ming: the same window in Vornix's Ming font; ratios are vornix / bare"
printf '%-28s %10s %10s %7s %10s %7s\n' "" "vornix" "bare" "ratio" "bare Ming" "ratio"
for field in map_ms ms cpu_ms rss_kb idle_rss_kb idle_hwm_kb; do
    v="$(median vornix "$field")"
    b="$(median bare "$field")"
    m="$(median bare-ming "$field")"
    case "$field" in
        map_ms) label="time to mapped window ms" ;;
        ms) label="time to first frame ms" ;;
        cpu_ms) label="CPU time to first frame ms" ;;
        rss_kb) label="VmRSS at first frame kB" ;;
        idle_rss_kb) label="VmRSS idle, 1 s later kB" ;;
        idle_hwm_kb) label="VmHWM idle kB" ;;
    esac
    printf '%-28s %10s %10s %7s %10s %7s\n' "$label" "$v" "$b" "$(ratio "$v" "$b")" "$m" "$(ratio "$m" "$b")"
done
