#!/usr/bin/env bash
# Builds everything and runs every test: the C++ suites (ctest) and the
# end-to-end Rust tests through rustc (cargo test).
# Run as root on Debian, it first installs the packages it needs
# (scripts/install-deps.sh); a suite that cannot be built is an error.
#   scripts/test.sh              C++ tests, the corpus round trip and Rust tests
#                                (with the documentation's examples)
#   scripts/test.sh --cpp        C++ tests only
#   scripts/test.sh --sanitize   C++ tests under AddressSanitizer and UBSan (clang)
#   scripts/test.sh --sanitize-rust  Rust tests with the plug-in's core built that way,
#                                loaded by a rustc that runs under ASan (scripts/asan-rustc.sh);
#                                doctests are left out, rustdoc cannot load that plug-in
#   scripts/test.sh --runtime-sanitize  the runtime's tests, with all its features, under
#                                AddressSanitizer (nightly rustc), under valgrind, and built
#                                with optimisations
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
mode=${1:-all}

run_cpp() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DTETHER_WERROR=ON -DTETHER_REQUIRE_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error
}

case "$mode" in
  all|--cpp) scripts/install-deps.sh test ;;
  --sanitize|--sanitize-rust|--runtime-sanitize) scripts/install-deps.sh ci ;;
esac

case "$mode" in
  all|--cpp)
    run_cpp build
    if [ "$mode" = all ]; then
      tests/corpus/run.sh build
      cargo test --offline --workspace -j "$jobs"
      # The runtime with its default features, as the workspace builds it;
      # with all of them (Debian's crates for the optional dependencies);
      # and without std, as a no_std user builds it.
      cargo test --offline -p tether -j "$jobs"
      scripts/runtime-cargo.sh test --all-features -j "$jobs"
      scripts/runtime-cargo.sh build --no-default-features -j "$jobs"
    fi
    ;;
  --sanitize)
    CXX=clang++ run_cpp build-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
      -DTETHER_SANITIZE=address,undefined
    ;;
  --sanitize-rust)
    # The derive crate's own test harness holds no test, and the sanitized
    # objects that build.rs hands its link whole would need the sanitizer's
    # runtime there; the plug-in itself is loaded by the sanitized rustc.
    scripts/asan-rustc.sh build-asan/rustc-asan
    RUSTC="$PWD/build-asan/rustc-asan" CXX=clang++ \
      CXXFLAGS='-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all' \
      ASAN_OPTIONS=detect_leaks=0 CARGO_TARGET_DIR=build-asan/cargo \
      cargo test --offline --workspace --exclude tether-derive --tests -j "$jobs"
    ;;
  --runtime-sanitize)
    # std comes precompiled, without the sanitizer's checks, so the tests
    # read the borrowed bytes in their own code; valgrind sees std's reads too.
    if ! cargo +nightly -V >/dev/null 2>&1; then
      echo "test.sh: --runtime-sanitize needs a nightly toolchain (rustup toolchain install nightly)" >&2
      exit 1
    fi
    # All features: the owners of the optional dependencies are checked too.
    host=$(rustc -vV | sed -n 's/^host: //p')
    RUSTFLAGS=-Zsanitizer=address CARGO_TARGET_DIR=$PWD/build-asan/runtime \
      scripts/runtime-cargo.sh +nightly test --all-features --tests --target "$host" -j "$jobs"
    scripts/runtime-cargo.sh test --all-features --tests --release -j "$jobs"
    scripts/runtime-cargo.sh test --all-features --tests --no-run --message-format=json -j "$jobs" |
      sed -n 's/.*"executable":"\([^"]*\)".*/\1/p' |
      while read -r tests; do
        valgrind -q --error-exitcode=1 --leak-check=no "$tests" --test-threads=1
      done
    ;;
  *)
    echo "usage: scripts/test.sh [--cpp|--sanitize|--sanitize-rust|--runtime-sanitize]" >&2
    exit 2
    ;;
esac
