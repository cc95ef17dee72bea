#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The history with the real program, by hand: a folder with a full 30-entry hwdata.csv and no
# history, 31 recordings on 31 successive faked days, a new log, and a garbage line 5. Each
# recording starts the program under libfaketime on its own Xvfb display and clicks as a user
# would (xdotool). Needs faketime, xdotool and xvfb (apt-get install faketime xdotool xvfb).
#   scripts/history-check.sh BUILD_DIR [DISPLAY] [SHOTS_DIR]
# Prints each check and ends non-zero on the first that fails; the files stay in the printed
# folder.
set -euo pipefail

build=$(cd "${1:?usage: history-check.sh BUILD_DIR [DISPLAY] [SHOTS_DIR]}" && pwd)
display=${2:-:61}
shots=${3:-}
program=$build/vornix
lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$lib" ] || { echo "libfaketime is missing (apt-get install faketime)" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is missing" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vx-history-check.XXXXXX")
echo "folder: $work"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 1 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Clicks at a point of the window, in its logical pixels (15 twips each).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# One "資料列管" click on the faked day $1 (yyyy-mm-dd) after an analysis of $2 cm and $3 kg.
# $4: "yes" to answer the new-log question, "warning" to expect the history's box.
record() {
  local day=$1 height=$2 weight=$3 expect=${4:-}
  local before
  before=$(cat "$work/hwdata.csv" 2>/dev/null || true)
  (cd "$work" && LD_PRELOAD=$lib FAKETIME="@$day 12:00:00" QT_QPA_PLATFORM=xcb \
    exec "$program") >/dev/null 2>&1 &
  local pid=$! wid=
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --name '^Vornix v' 2>/dev/null | head -n 1) && [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window on $day"
  sleep 0.3
  click "$wid" 82 58 && xdotool type --delay 20 "$height"   # txtHigh
  click "$wid" 82 81 && xdotool type --delay 20 "$weight"   # txtWeight
  click "$wid" 196 28                                       # 分析
  sleep 0.2
  click "$wid" 47 261                                       # 資料列管
  if [ -n "$expect" ]; then
    local box=
    for _ in $(seq 1 50); do
      box=$(xdotool search --onlyvisible --name '^說明$' 2>/dev/null | head -n 1) && [ -n "$box" ] && break
      sleep 0.1
    done
    [ -n "$box" ] || fail "no box on $day"
    sleep 0.3
    if [ -n "$shots" ]; then import -window root "$shots/$expect-$day.png"; fi
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    if [ "$expect" = yes ]; then xdotool key alt+y; else xdotool key Return; fi
  fi
  for _ in $(seq 1 50); do
    [ "$(cat "$work/hwdata.csv" 2>/dev/null || true)" != "$before" ] && break
    sleep 0.1
  done
  sleep 0.2
  if [ -n "$shots" ] && [ -n "$expect" ]; then import -window root "$shots/after-$expect-$day.png"; fi
  click "$wid" 196 85                                       # 結束
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null && fail "the program did not end on $day"
  wait "$pid" 2>/dev/null || true
}

crlf() { printf '%s\r\n' "$@"; }

# The upgrade: 30 entries of 2026/11/25 to 2026/12/24, newest first, and no history.
log=() old=()
for i in $(seq 1 30); do
  d=$(date -u -d "2026-12-25 -$i day" +%Y/%m/%d)
  log+=("$i,$d,170,6$((i % 10)).5")
done
crlf "${log[@]}" >"$work/hwdata.csv"
for i in $(seq 30 -1 1); do
  old+=("$(date -u -d "2026-12-25 -$i day" +%Y-%m-%d),170,6$((i % 10)).5,1")
done

new=() days=()
for i in $(seq 0 30); do
  day=$(date -u -d "2026-12-25 +$i day" +%Y-%m-%d)
  weight="7$((i / 10)).$((i % 10))"
  record "$day" 170 "$weight"
  weight=${weight%.0}  # as the number-to-text form writes it
  new+=("$day,170,$weight,1")
  days=("$(date -u -d "$day" +%Y/%m/%d),170,$weight" "${days[@]}")
done
expected=()
for i in $(seq 0 29); do expected+=("$((i + 1)),${days[$i]}"); done
cmp -s "$work/hwdata.csv" <(crlf "${expected[@]}") || fail "hwdata.csv differs from the 30 newest entries"
echo "ok: hwdata.csv is the 30 newest entries, byte for byte ($(wc -c <"$work/hwdata.csv") bytes)"
history=("date,height_cm,weight_kg,log" "${old[@]}" "${new[@]}")
cmp -s "$work/hwhistory.csv" <(crlf "${history[@]}") || fail "the history is not the 62 lines"
echo "ok: hwhistory.csv has $(wc -l <"$work/hwhistory.csv") lines: the header, 30 old and 31 new entries, in date order"

# Another person: Yes to the new-log question adds one line under log 2.
kept=$(cat "$work/hwhistory.csv")
record 2027-01-25 150 45 yes
cmp -s "$work/hwdata.csv" <(crlf "1,2027/01/25,150,45" $(for n in $(seq 2 30); do echo "$n,0,0,0"; done)) ||
  fail "the new log is not in hwdata.csv"
cmp -s "$work/hwhistory.csv" <(printf '%s\n%s\r\n' "$kept" "2027-01-25,150,45,2") ||
  fail "the new log's line is not added under log 2"
echo "ok: the new log adds 2027-01-25,150,45,2 and keeps the header and the other $(($(wc -l <"$work/hwhistory.csv") - 2)) entries"

# A garbage line 5: the recording stands, the history stays byte for byte, the box names line 5.
sed -i '5s/.*/###garbage###\r/' "$work/hwhistory.csv"
cp "$work/hwhistory.csv" "$work/garbage.copy"
record 2027-01-26 150 44.5 warning
cmp -s "$work/hwhistory.csv" "$work/garbage.copy" || fail "the unreadable history changed"
head -c 26 "$work/hwdata.csv" | grep -q '^1,2027/01/26,150,44.5' || fail "not recorded into hwdata.csv"
echo "ok: with a garbage line 5 the history stays byte for byte and hwdata.csv took the entry"
echo "all checks passed"
