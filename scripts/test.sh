#!/usr/bin/env bash
# Builds everything and runs every test: the C++ suites (ctest) and the
# end-to-end Rust tests through rustc (cargo test).
#   scripts/test.sh              C++ tests, the corpus round trip and Rust tests
#   scripts/test.sh --cpp        C++ tests only
#   scripts/test.sh --sanitize   C++ tests under AddressSanitizer and UBSan (clang)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
mode=${1:-all}

run_cpp() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DTETHER_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

case "$mode" in
  all|--cpp)
    run_cpp build
    if [ "$mode" = all ]; then
      tests/corpus/run.sh build
      cargo test --offline --workspace -j "$jobs"
    fi
    ;;
  --sanitize)
    CXX=clang++ run_cpp build-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
      -DTETHER_SANITIZE=address,undefined
    ;;
  *)
    echo "usage: scripts/test.sh [--cpp|--sanitize]" >&2
    exit 2
    ;;
esac
