#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Packaging check on Debian 12: builds the source package and, with dpkg-buildpackage, the
# binary package (which runs the test suite) from a copy of the source tree, runs lintian on
# both and the desktop-entry and AppStream validators on what the package ships, installs it,
# starts it once under Xvfb through the desktop entry's command, ends it, purges it and checks
# that nothing is left.
#   scripts/package-check.sh
# Runs as root (or through sudo), without a display and without input; installs what it needs.
# Environment: VORNIX_PKG_DIR (work folder, default a new one under /tmp), VORNIX_JOBS.
set -euo pipefail
exec </dev/null

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${VORNIX_JOBS:-$(nproc 2>/dev/null || echo 2)}
desktop_id=com.example.vornix

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt_get() {
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"
}
step() { echo "== package: $* =="; }
fail() {
  echo "package-check: FAILED: $*" >&2
  exit 1
}
updated=
apt_update() {
  [ -n "$updated" ] || apt_get update
  updated=1
}

step "tools"
tools=(build-essential dpkg-dev debhelper lintian desktop-file-utils appstream xvfb xauth
  xdotool)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt_update
  apt_get install --no-install-recommends "${missing[@]}"
fi

work=${VORNIX_PKG_DIR:-$(mktemp -d /tmp/vornix-package.XXXXXX)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
src=$work/vornix
rm -rf "$src"
mkdir -p "$src"

step "source copy in $src"
# The tracked and the new files, without build folders or anything else git ignores.
if git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$src"
else
  (cd "$repo" && tar --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - .) |
    tar -xf - -C "$src"
fi

# One version: the changelog's must be the CMake project's.
project_version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
package_version=$(cd "$src" && dpkg-parsechangelog -S Version)
[ "${package_version%-*}" = "$project_version" ] ||
  fail "debian/changelog has $package_version, CMakeLists.txt $project_version"

step "source package"
# Built from the clean copy, so that lintian also sees what a source upload would hold.
(cd "$work" && dpkg-source -b vornix)
dsc=$work/vornix_${package_version}.dsc

step "build dependencies"
if ! (cd "$src" && dpkg-checkbuilddeps); then
  apt_update
  apt_get build-dep --no-install-recommends "$src"
fi

step "dpkg-buildpackage -us -uc -b"
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b)
arch=$(dpkg --print-architecture)
deb=$work/vornix_${package_version}_${arch}.deb
changes=$work/vornix_${package_version}_${arch}.changes
[ -f "$deb" ] || fail "no $deb"

step "lintian --pedantic"
# Every tag is shown; errors and warnings fail the check.
lintian --pedantic --info --fail-on error,warning "$dsc" "$changes"

step "validators"
extract=$work/extract
rm -rf "$extract"
dpkg-deb -x "$deb" "$extract"
desktop_file=$extract/usr/share/applications/$desktop_id.desktop
metainfo=$extract/usr/share/metainfo/$desktop_id.metainfo.xml
desktop-file-validate "$desktop_file"
echo "desktop-file-validate: $desktop_id.desktop OK"
appstreamcli validate --pedantic --no-net "$metainfo"

step "install"
apt_get install "$deb"
installed=$work/installed-files
dpkg -L vornix >"$installed"
[ -x /usr/bin/vornix ] || fail "/usr/bin/vornix is not installed"
version_out=$(env -u DISPLAY -u WAYLAND_DISPLAY vornix --version)
[ "$version_out" = "vornix $project_version" ] || fail "vornix --version printed '$version_out'"

step "start through the desktop entry under Xvfb"
exec_line=$(sed -n 's/^Exec=//p' "/usr/share/applications/$desktop_id.desktop")
# No field codes or quoting in this entry: plain words.
read -ra command <<<"${exec_line//%[a-zA-Z]/}"
run=$work/run
rm -rf "$run"
mkdir -p "$run/home" "$run/data" "$run/cwd"
cat >"$run/start.sh" <<'EOF'
#!/bin/bash
# Inside xvfb-run: start the menu command, wait for its window and its settings file, end it.
set -u
"$@" &
pid=$!
settings=$XDG_DATA_HOME/vornix/vxset.ini
for _ in $(seq 1 300); do
  [ -s "$settings" ] && xdotool search --name '^Vornix v' >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "the program ended by itself, exit status $?" >&2
  exit 1
fi
echo "window: $(xdotool search --name '^Vornix v' getwindowname 2>/dev/null || echo none)"
kill -TERM "$pid"
wait "$pid" || true
[ -s "$settings" ] || { echo "no $settings" >&2; exit 1; }
EOF
(cd "$run/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  HOME="$run/home" XDG_DATA_HOME="$run/data" \
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$run/start.sh" "${command[@]}") ||
  fail "the program did not start from its menu command"
echo "data folder: $(cd "$run/data/vornix" && echo *)"
[ -s "$run/data/vornix/vxset.ini" ] || fail "no vxset.ini in \$XDG_DATA_HOME/vornix"
[ "$(wc -l <"$run/data/vornix/vxset.ini")" -eq 23 ] || fail "vxset.ini is not 23 lines"
[ -z "$(ls -A "$run/cwd")" ] || fail "files written into the start folder: $(ls -A "$run/cwd")"

step "purge"
apt_get purge vornix
if dpkg-query -W -f='${db:Status-Status}\n' vornix 2>/dev/null | grep -qv '^not-installed$'; then
  fail "vornix is still known to dpkg: $(dpkg-query -W -f='${Status}' vornix)"
fi
[ -z "$(dpkg -L vornix 2>/dev/null)" ] || fail "dpkg -L vornix still lists files"
left=0
while IFS= read -r path; do
  [ "$path" != /. ] || continue
  [ -e "$path" ] || [ -L "$path" ] || continue
  # A folder that stays must belong to another package.
  if [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
  echo "left behind: $path" >&2
  left=1
done <"$installed"
[ "$left" -eq 0 ] || fail "files of the package are left after the purge"
echo "purged: none of the $(wc -l <"$installed") paths of the package is left"

step "OK ($deb)"
