#!/usr/bin/env bash
# Installs the Debian packages that a set of the project's commands needs,
# when run as root and any of them is missing; otherwise only checks.
#   scripts/install-deps.sh demo   the expander: CMake, Ninja, a C++ compiler
#   scripts/install-deps.sh test   also GoogleTest and GoogleMock for the C++ suites, and
#                                  the Rust crates bytes and memmap2 for the runtime's
#                                  optional features (scripts/runtime-cargo.sh)
#   scripts/install-deps.sh ci     also clang with its sanitizer runtimes, Google
#                                  Benchmark, valgrind, and for scripts/check.sh
#                                  clang-format 14, python3 and the Unicode data
# Rust comes from rustup, not from Debian: Debian 12's rustc is 1.63, older
# than the runtime's declared 1.78 and the derive's 1.70, so it builds
# neither. scripts/check.sh builds each crate at its declared version where
# a toolchain of that version is installed (rustup toolchain install 1.78
# 1.70), and skips that check otherwise. The
# corpus round trip installs its own packages (tests/corpus/packages.txt).
set -euo pipefail

demo=(cmake ninja-build g++ binutils)
test=("${demo[@]}" libgtest-dev libgmock-dev librust-bytes-dev librust-memmap2-dev)
ci=("${test[@]}" clang libclang-rt-14-dev libbenchmark-dev valgrind clang-format-14 python3 unicode-data)

case "${1:-}" in
  demo) packages=("${demo[@]}") ;;
  test) packages=("${test[@]}") ;;
  ci) packages=("${ci[@]}") ;;
  *)
    echo "usage: scripts/install-deps.sh demo|test|ci" >&2
    exit 2
    ;;
esac

if ! command -v dpkg-query >/dev/null; then
  echo "install-deps: not a Debian system; make sure these are installed: ${packages[*]}" >&2
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  # Not fatal: they may come from elsewhere; the build says what it lacks.
  echo "install-deps: missing Debian packages: ${missing[*]}" >&2
  echo "install-deps: run as root to install them: scripts/install-deps.sh $1" >&2
  exit 0
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=300 update -qq
apt-get -o DPkg::Lock::Timeout=300 install -y -qq "${missing[@]}" >/dev/null
