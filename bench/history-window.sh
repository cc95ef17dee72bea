#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The history window at the 4 MiB bound: a daily history of 181,463 entries (4,132,053 bytes,
# scripts/make-history.py) in a temporary folder, then bench/history_window there, which prints
# the first paint, the switches and resize steps and the resident memory. Uses DISPLAY (run it
# under Xvfb with a window manager for the real window's figures), else the offscreen platform.
#
#   bench/history-window.sh [BUILD_DIR] [FIRST_PAINTS]   (defaults ./build, 11)
#
# The first paint is measured once a process, so FIRST_PAINTS processes measure it alone first
# (median, lowest and highest); then one process measures everything.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
firsts=${2:-11}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
python3 "$repo/scripts/make-history.py" "$folder" --days 212000 >/dev/null
if [[ -z ${DISPLAY:-} ]]; then export QT_QPA_PLATFORM=offscreen; fi
cd "$folder"
if [[ $firsts -gt 0 ]]; then
    for ((i = 0; i < firsts; ++i)); do
        "$build/bench/history_window" --first-paint 2>/dev/null | sed -n 's/^first paint.* \([0-9.]*\) ms$/\1/p'
    done | sort -n | awk '{ v[NR] = $1 } END {
        printf "first paint, %d starts       median %7.2f ms  lowest %7.2f  highest %7.2f\n",
               NR, v[int((NR + 1) / 2)], v[1], v[NR] }'
fi
"$build/bench/history_window"
