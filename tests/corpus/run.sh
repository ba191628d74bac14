#!/usr/bin/env bash
# Round-trips every struct, enum and union of the crates listed in
# packages.txt through the parser and the printer. Installs the packages that
# are missing when run as root, builds the checker, then runs it.
#   tests/corpus/run.sh [BUILD_DIR] [-- CHECKER_OPTIONS...]
# BUILD_DIR defaults to build/; see corpus_check.cpp for the options.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build=$1; shift; fi
if [ $# -gt 0 ] && [ "$1" = "--" ]; then shift; fi

mapfile -t packages < <(grep -v '^\s*\(#\|$\)' "$here/packages.txt")

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "corpus: missing packages (run as root to install): ${missing[*]}" >&2
    exit 2
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
    { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
fi

# Each package holds one crate directory under the cargo registry.
dirs=()
for p in "${packages[@]}"; do
  dir=$(dpkg-query -L "$p" | grep -E '^/usr/share/cargo/registry/[^/]+$' | head -n 1)
  [ -n "$dir" ] || { echo "corpus: $p installs no crate directory" >&2; exit 2; }
  dirs+=("$dir")
done

cmake -S "$root" -B "$build" -G Ninja >/dev/null
log=$(mktemp)
cmake --build "$build" --target tether_corpus >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; exit 2; }
rm -f "$log"
"$build/tether_corpus" "$@" "${dirs[@]}"
