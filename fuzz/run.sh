#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each for a bounded time; fails on any
# finding (crash, sanitizer report or broken property), whose input is kept under
# <build>/artifacts/<target>/ for a regression test.
# Environment: VORNIX_FUZZ_SECONDS (per target, default 60), VORNIX_FUZZ_BUILD_DIR
# (default <repo>/build-fuzz), VORNIX_FUZZ_TARGETS (default: all), VORNIX_FUZZ_SEED (default
# a fixed seed, so that runs repeat), VORNIX_CMAKE_ARGS (extra cmake options).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VORNIX_FUZZ_BUILD_DIR:-$repo/build-fuzz}
seconds=${VORNIX_FUZZ_SECONDS:-60}
seed=${VORNIX_FUZZ_SEED:-20261222}
targets=${VORNIX_FUZZ_TARGETS:-numbertext weightlog settings chart history historychart weighttable}

# clang and its libFuzzer runtime; a fresh Debian 12 has neither.
have_fuzzer() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' \
    >"$probe/probe.cpp"
  local ok=0
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
    >/dev/null 2>&1 || ok=1
  rm -rf "$probe"
  return $ok
}
if ! have_fuzzer; then
  echo "Installing clang and its libFuzzer runtime"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    clang libclang-rt-14-dev </dev/null
  have_fuzzer || { echo "clang cannot build libFuzzer targets" >&2; exit 1; }
fi

# The targets are a configuration of the project, so that they build the core from its own
# source list; a folder left by the former stand-alone fuzz project is configured afresh.
if [ -f "$build/CMakeCache.txt" ] &&
  ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$repo" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# shellcheck disable=SC2086
cmake -S "$repo" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVORNIX_FUZZ=ON -DVORNIX_TESTS=OFF \
  -DVORNIX_BENCH=OFF ${VORNIX_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --target vornix_fuzz -j "$(nproc 2>/dev/null || echo 2)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LC_ALL=C.UTF-8

summary="$build/summary.txt"
: >"$summary"
failed=()
for t in $targets; do
  echo "== fuzz_$t for ${seconds}s =="
  work="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$work" "$artifacts"
  log="$build/fuzz_$t.log"
  # The seeds and the earlier findings are read; new inputs go to the build's corpus only.
  inputs=("$work")
  for d in "$repo/fuzz/corpus/$t" "$repo/fuzz/regressions/$t"; do
    [ -d "$d" ] && inputs+=("$d")  # git keeps no empty folder
  done
  status=0
  short=$seconds
  if [ "$t" = history ]; then
    # The history is read up to 4 MiB: a third of its run takes inputs past that bound, from
    # a seed just under it made here (the repository keeps small seeds only).
    long="$build/corpus/history-long"
    mkdir -p "$long"
    [ -s "$long/four_mib" ] || python3 - "$long/four_mib" <<'PY'
import datetime, sys
out = bytearray(b"date,height_cm,weight_kg,log\r\n")
day = datetime.date(1000, 1, 1)
while len(out) < 4 * 1024 * 1024 - 64:
    out += day.isoformat().encode() + b",170.123456789012,62.34567,1\r\n"
    day += datetime.timedelta(days=1)
open(sys.argv[1], "wb").write(out)
PY
    short=$(( seconds - seconds / 3 ))
  fi
  # A fixed seed makes a run repeatable: CI explores the same inputs as the run before it.
  "$build/fuzz_$t" -seed="$seed" -max_total_time="$short" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${inputs[@]}" >"$log" 2>&1 || status=$?
  if [ "$t" = history ] && [ "$status" -eq 0 ] && [ $(( seconds - short )) -gt 0 ]; then
    # Its own corpus folder, so that the short run never loads 4 MiB inputs.
    mkdir -p "$build/corpus/history-large"
    "$build/fuzz_$t" -seed="$seed" -max_total_time=$(( seconds - short )) -timeout=30 \
      -rss_limit_mb=2048 -max_len=4194400 -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$build/corpus/history-large" "${inputs[@]}" "$long" >>"$log" 2>&1 || status=$?
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | awk '{ n += $1 } END { if (NR) print n }')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
  echo "fuzz_$t: ${runs:-?} inputs in ${seconds}s, ${cov:-cov: ?}, exit $status" | tee -a "$summary"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log" >&2
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs under $build/artifacts/)" >&2
  exit 1
fi
echo "no findings"
