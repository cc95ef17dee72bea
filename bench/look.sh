#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compares the pictures of the windows (look_shots) of two builds pixel for pixel, with the
# xcb platform under a private Xvfb and with the offscreen platform.
#
#   bench/look.sh REF_BUILD_DIR NEW_BUILD_DIR [KEEP_DIR]
#
# Prints the number of differing pixels of each picture (ImageMagick's compare -metric AE);
# exits 1 if any differs. KEEP_DIR keeps the pictures and the difference images.
set -euo pipefail

[ $# -ge 2 ] || { sed -n '3,9p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
ref="$(cd "$1" && pwd)"
new="$(cd "$2" && pwd)"
for b in "$ref" "$new"; do
    [ -x "$b/bench/look_shots" ] || { echo "missing $b/bench/look_shots: build with -DVORNIX_BENCH=ON" >&2; exit 2; }
done
command -v compare >/dev/null || { echo "needs ImageMagick's compare" >&2; exit 2; }
if [ $# -ge 3 ]; then
    mkdir -p "$3"
    out="$(cd "$3" && pwd)"
else
    out="$(mktemp -d)"
    trap 'rm -rf "$out"' EXIT
fi

shoot() {  # build platform
    local dir="$out/$2/$(basename "$(dirname "$1")")-$(basename "$1")"
    local work
    work="$(mktemp -d)"
    mkdir -p "$dir"
    if [ "$2" = xcb ]; then
        (cd "$work" && QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$1/bench/look_shots" "$dir")
    else
        (cd "$work" && QT_QPA_PLATFORM=offscreen "$1/bench/look_shots" "$dir")
    fi
    rm -rf "$work"
    echo "$dir"
}

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$out/runtime}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
status=0
for platform in xcb offscreen; do
    a="$(shoot "$ref" "$platform")"
    b="$(shoot "$new" "$platform")"
    [ "$a" != "$b" ] || { b="$b-new"; }
    for png in "$a"/*.png; do
        name="$(basename "$png" .png)"
        n="$(compare -metric AE "$png" "$b/$name.png" "$out/$platform/diff-$name.png" 2>&1 || true)"
        printf '%-10s %-12s %s differing pixels\n' "$platform" "$name" "$n"
        [ "$n" = 0 ] || status=1
    done
done
exit $status
