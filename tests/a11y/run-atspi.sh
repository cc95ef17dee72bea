#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts vornix with the AT-SPI bridge on, under a private Xvfb, D-Bus session and AT-SPI bus,
# and checks its accessible tree and events through pyatspi (atspi_check.py).
#   tests/a11y/run-atspi.sh VORNIX
# VX_XVFB_DISPLAY (":51") fixes the display; otherwise Xvfb takes a free one. Exit 77 means a
# tool is missing (xvfb, dbus, at-spi2-core, python3-pyatspi, xdotool); with VX_A11Y_REQUIRED=1 that
# is a failure instead. Every process started here is ended here, also on a timeout.
set -euo pipefail

[ $# -eq 1 ] || { sed -n '3,8p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
vornix="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python=/usr/bin/python3  # the system's, which has the Debian python3-pyatspi

missing=()
command -v Xvfb >/dev/null 2>&1 || missing+=(xvfb)
command -v dbus-run-session >/dev/null 2>&1 || missing+=(dbus)
command -v xdotool >/dev/null 2>&1 || missing+=(xdotool)
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=(at-spi2-core)
"$python" -c 'import pyatspi' >/dev/null 2>&1 || missing+=(python3-pyatspi)
if [ ${#missing[@]} -gt 0 ]; then
    echo "not run: missing ${missing[*]}"
    [ "${VX_A11Y_REQUIRED:-0}" = 1 ] && exit 1
    exit 77
fi

work="$(mktemp -d)"
xvfb=""
group=""
cleanup() {
    [ -n "$group" ] && kill -- "-$group" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    [ -n "$xvfb" ] && wait "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 124' INT TERM

mkdir -p -m 700 "$work/runtime" "$work/data"
if [ -n "${VX_XVFB_DISPLAY:-}" ]; then
    Xvfb "$VX_XVFB_DISPLAY" -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    display="$VX_XVFB_DISPLAY"
    socket="/tmp/.X11-unix/X${display#:}"
    for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.1; done
    [ -S "$socket" ] || { echo "Xvfb did not start on $display"; cat "$work/xvfb.log"; exit 1; }
else
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    display=":$(head -n1 "$work/display")"
fi

# The session bus, the accessibility bus and the check run in a process group of their own,
# so that cleanup ends all of them, the registry daemon included.
export DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" NO_AT_BRIDGE=0
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
setsid timeout -k 5 180 dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$1/bus.log" 2>&1 &
    launcher=$!
    trap "kill $launcher 2>/dev/null" EXIT
    shift
    "$@"' bash "$work" "$python" "$here/atspi_check.py" "$vornix" "$work/data" </dev/null &
group=$!  # setsid made it the leader of a new process group
status=0
wait "$group" || status=$?
if [ "$status" -ne 0 ]; then
    echo "--- accessibility bus log"
    cat "$work/bus.log" 2>/dev/null || true
    echo "--- vornix log"
    cat "$work/data/vornix.log" 2>/dev/null || true
fi
exit "$status"
