#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The licence line at the top of every source file: C++ sources and headers, CMake files and
# shell scripts (by name or by their #! line).
#   scripts/spdx.sh --check   lists the files without it; exit status 1 when there are any
#   scripts/spdx.sh --add     puts it into those files: first line, or after the #! line
set -euo pipefail

licence='SPDX-License-Identifier: GPL-3.0-or-later'
mode=${1:-}
case "$mode" in
  --check|--add) ;;
  *) echo "usage: $0 --check|--add" >&2; exit 2 ;;
esac
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The tracked and the new files; outside a git clone, every file but build output.
list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . \( -name .git -o -name 'build*' -o -name 'obj-*' \) -prune -o -type f -print0 |
      sed -z 's|^\./||'
  fi
}

# Prints the comment marker for a source file, nothing for any other file.
comment_for() {
  case "$1" in
    *.cpp|*.cc|*.h|*.hpp|*.h.in) echo '//'; return ;;
    CMakeLists.txt|*/CMakeLists.txt|*.cmake|*.sh) echo '#'; return ;;
  esac
  local first
  first=$(head -n 1 -- "$1" 2>/dev/null | tr -d '\0') || true
  case "$first" in
    '#!'*/sh|'#!'*/sh\ *|'#!'*/bash|'#!'*/bash\ *|'#!'*env\ sh|'#!'*env\ bash) echo '#' ;;
  esac
}

has_licence() {
  head -n 5 -- "$1" | grep -qF "$licence"
}

missing=0
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  marker=$(comment_for "$file")
  [ -n "$marker" ] || continue
  has_licence "$file" && continue
  if [ "$mode" = --check ]; then
    echo "$file"
    missing=$((missing + 1))
    continue
  fi
  line="$marker $licence"
  if [ ! -s "$file" ]; then
    printf '%s\n' "$line" >"$file"
  elif head -n 1 -- "$file" | grep -q '^#!'; then
    sed -i "1a $line" -- "$file"
  else
    sed -i "1i $line" -- "$file"
  fi
  echo "added: $file"
done < <(list_files)

if [ "$mode" = --check ] && [ "$missing" -gt 0 ]; then
  echo "spdx: $missing source files lack '$licence' (scripts/spdx.sh --add puts it in)" >&2
  exit 1
fi
