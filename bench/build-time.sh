#!/usr/bin/env bash
# What building the plug-in costs a user.
#   1. Clean `cargo build -p tether-derive` in a fresh target directory:
#      -j2 and -j$(nproc), debug and release (REPEAT runs each, median).
#   2. Each C++ translation unit of the core: preprocessed lines and the
#      time to compile it alone with the flags build.rs uses (-O2).
# Work tree: build-bench/build-time.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$PWD/build-bench/build-time
repeat=${REPEAT:-3}
cxx=${CXX:-c++}
mkdir -p "$work"

now() { date +%s.%N; }

median() { sort -n | sed -n "$(((repeat + 1) / 2))p"; }

clean_build() {
  local jobs=$1 profile=$2 times=() start
  for ((r = 0; r < repeat; r++)); do
    rm -rf "$work/target"
    start=$(now)
    CARGO_TARGET_DIR=$work/target cargo build --offline -q -p tether-derive -j "$jobs" $profile
    times+=("$(echo "$(now) - $start" | bc)")
  done
  printf '%s\n' "${times[@]}" | median
}

echo "cores: $(nproc); $(rustc --version); $($cxx --version | head -n 1)"
echo
echo "clean cargo build -p tether-derive (median of $repeat, seconds)"
printf '%-8s %8s %8s\n' profile -j2 "-j$(nproc)"
for profile in debug release; do
  flag=""
  [ "$profile" = release ] && flag=--release
  printf '%-8s %8.2f %8.2f\n' "$profile" "$(clean_build 2 "$flag")" "$(clean_build "$(nproc)" "$flag")"
done

echo
echo "translation units: preprocessed lines, compile seconds ($cxx -O2)"
flags=(-std=c++20 -O2 -fPIC -fexceptions -Icore)
total=0
rows=()
for src in core/*/*.cpp; do
  lines=$($cxx "${flags[@]}" -E "$src" | wc -l)
  start=$(now)
  $cxx "${flags[@]}" -c "$src" -o "$work/tu.o"
  seconds=$(echo "$(now) - $start" | bc)
  total=$(echo "$total + $seconds" | bc)
  rows+=("$(printf '%6.2f %8d  %s' "$seconds" "$lines" "$src")")
done
printf '%s\n' "${rows[@]}" | sort -rn
printf '%6.2f %8s  %s\n' "$total" "" "all, one after another"
rm -f "$work/tu.o"
