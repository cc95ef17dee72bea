#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a Debian 12 machine for Vornix, builds it, and then either starts the program
# in the current folder (run) or runs the whole test suite headless (test).
#   scripts/quickstart.sh run | test
# Environment: VORNIX_BUILD_DIR (default <repo>/build), VORNIX_CMAKE_ARGS (extra cmake options).
set -euo pipefail

mode=${1:-}
case "$mode" in
  run|test) ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VORNIX_BUILD_DIR:-$repo/build}

packages=(cmake make g++ pkg-config qt6-base-dev qt6-svg-dev qt6-translations-l10n fonts-arphic-uming)
# The test suite also checks the number forms under a locale with a decimal comma.
# The benchmarks are built with the tests, so that they keep building. The layout tests run
# once with each Ming face alone: the UMing face above and the Noto CJK faces.
[ "$mode" = test ] && packages+=(locales libbenchmark-dev fonts-noto-cjk)
# The check that no include between the src/ folders runs up is a Python script.
[ "$mode" = test ] && packages+=(python3)
# The screen-reader test reads the running program through AT-SPI under its own X server.
[ "$mode" = test ] && packages+=(xvfb dbus-daemon at-spi2-core python3-pyatspi xdotool)
# The report tests read the PDF back with pdftotext and pdftoppm.
[ "$mode" = test ] && packages+=(poppler-utils)
# The theme tests run the windows under qt6ct's dark colours and under the Adwaita styles.
[ "$mode" = test ] && packages+=(qt6ct adwaita-qt6)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}" </dev/null
fi

jobs=$(nproc 2>/dev/null || echo 2)
tests=OFF
[ "$mode" = test ] && tests=ON
# shellcheck disable=SC2086
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNIX_TESTS=$tests -DVORNIX_BENCH=$tests \
  ${VORNIX_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$jobs"

if [ "$mode" = run ]; then
  # The two data files live in the folder the program is started from.
  exec "$build/vornix"
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Installed above, so a missing tool fails the screen-reader test instead of skipping it.
export VX_A11Y_REQUIRED=1
ctest --test-dir "$build" --output-on-failure -j "$jobs"
