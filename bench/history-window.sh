#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The history window at the 4 MiB bound: a daily history of 181,463 entries (4,132,053 bytes,
# scripts/make-history.py) in a temporary folder, then bench/history_window there, which prints
# the first paint, the switches and resize steps and the resident memory. Uses DISPLAY (run it
# under Xvfb with a window manager for the real window's figures), else the offscreen platform.
#
#   bench/history-window.sh [BUILD_DIR]   (default ./build)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
python3 "$repo/scripts/make-history.py" "$folder" --days 212000 >/dev/null
if [[ -z ${DISPLAY:-} ]]; then export QT_QPA_PLATFORM=offscreen; fi
cd "$folder"
"$build/bench/history_window"
