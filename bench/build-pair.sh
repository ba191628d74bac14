#!/usr/bin/env bash
# Paired comparison of clean builds of the plug-in: each configuration is
# built once per round in a fresh target directory, the order rotated every
# round, so that the machine's noise hits all alike. Prints each one's median
# and its median paired ratio against the first.
#   bench/build-pair.sh [-j N] [-r ROUNDS] CONFIG...
# CONFIG is `label:DIR:VAR=VALUE,...`: the plug-in's tree in DIR (empty: this
# one) built with those variables (none: the defaults). Pinned to the first N
# (2) cores of CPUS (default: the cores this shell may use).
#   bench/build-pair.sh 'g++ -Og::CXX=g++,CXXFLAGS=-Og' 'clang++ -O0::CXX=clang++'
#   bench/build-pair.sh 'before:/tmp/old-tree:' 'after::'
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=2 rounds=5
while getopts j:r: opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || { echo "usage: bench/build-pair.sh [-j N] [-r ROUNDS] label:DIR:VARS..." >&2; exit 2; }
work=$root/build-bench/build-pair
mkdir -p "$work"
rm -f "$work"/times.*

# shellcheck source=bench/cores.sh
. bench/cores.sh
pin=$(first_cpus "$jobs")

build() {
  local label dir vars
  IFS=: read -r label dir vars <<<"$1"
  dir=${dir:-$root}
  rm -rf "$work/target"
  local start end
  start=$(date +%s.%N)
  (
    cd "$dir"
    IFS=, read -ra assignments <<<"$vars"
    for a in "${assignments[@]}"; do export "${a?}"; done
    CARGO_TARGET_DIR=$work/target taskset -c "$pin" cargo build --offline -q --lib -j "$jobs" 2>/dev/null
  )
  end=$(date +%s.%N)
  echo "$end - $start" | bc >>"$work/times.$2"
}

count=$#
for ((r = 0; r < rounds; r++)); do
  for ((k = 0; k < count; k++)); do
    i=$(((k + r) % count))
    build "${@:i+1:1}" "$i"
  done
done

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
echo "cores $pin, -j$jobs, $rounds rounds: median seconds, median paired ratio to the first"
for ((i = 0; i < count; i++)); do
  IFS=: read -r label _ <<<"${@:i+1:1}"
  ratio=$(paste "$work/times.0" "$work/times.$i" | awk '{ print $2 / $1 }' | median)
  printf '%-28s %6.2f  %5.2f\n' "$label" "$(median <"$work/times.$i")" "$ratio"
done
