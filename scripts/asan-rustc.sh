#!/usr/bin/env bash
# Builds OUT, a rustc that runs under AddressSanitizer, so that a plug-in
# built with -fsanitize=address,undefined can be loaded and checked:
#   scripts/asan-rustc.sh build-asan/rustc-asan
#   RUSTC=$PWD/build-asan/rustc-asan CXX=clang++ \
#     CXXFLAGS='-fsanitize=address,undefined -fno-sanitize-recover=all' \
#     ASAN_OPTIONS=detect_leaks=0 cargo test --offline --workspace
# The shipped rustc links its own malloc, which cannot coexist with a
# preloaded ASan runtime, and ASan cannot be loaded by dlopen together with
# the plug-in. OUT is a small clang-built program, the ASan and UBSan
# runtimes linked in, whose main calls the compiler driver in the
# toolchain's shared library; everything then allocates through ASan.
# (Leak checking is off: the compiler leaks by design at exit.)
set -euo pipefail
out=${1:?usage: scripts/asan-rustc.sh OUT}

sysroot=$(rustc --print sysroot)
driver=$(ls "$sysroot"/lib/librustc_driver-*.so | head -n 1)
entry=$(nm -D --undefined-only "$sysroot/bin/rustc" | awk '/rustc_driver_impl4main$/ { print $2; exit }')
if [ -z "$entry" ] || [ ! -f "$driver" ]; then
  echo "error: cannot find the compiler driver's entry in $sysroot" >&2
  exit 1
fi

mkdir -p "$(dirname "$out")"
source=$(mktemp --suffix=.c)
trap 'rm -f "$source"' EXIT
# The driver's entry returns the compiler's exit code (a one-byte
# `ExitCode`, in the return register, as the shipped rustc reads it), which
# must become this program's status: a failed compile must not look like a
# success to cargo.
printf 'unsigned char %s(void);\nint main(void) { return %s(); }\n' "$entry" "$entry" >"$source"
clang++ -x c -fsanitize=address,undefined -o "$out" "$source" -x none "$driver" -Wl,-rpath,"$sysroot/lib"
