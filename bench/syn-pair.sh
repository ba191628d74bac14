#!/usr/bin/env bash
# The plug-in's clean build against the syn-based derive of bench/syn-derive,
# paired and interleaved: every round builds each configuration once, in a
# fresh target directory, the order rotated every round; pinned by taskset
# to the first N cores of CPUS. Prints each one's median and its median
# paired ratio: ours over it.
#   ours          `cargo build --lib` of this tree
#   base          the same of the tree at BASE (a commit), when BASE is set
#   syn-marginal  the syn-based derive where syn, quote and proc-macro2 are
#                 already built (a copy of a target directory holding them)
#   syn-scratch   the syn-based derive and its dependencies from scratch
#   bench/syn-pair.sh [-j N] [-r ROUNDS]        (2 jobs, 7 rounds)
#   BASE=8d0a287 bench/syn-pair.sh -r 9
#   SCCACHE=1 bench/syn-pair.sh     every build with RUSTC_WRAPPER=sccache and a
#                                   warm cache: each timed build follows an
#                                   untimed one that fills a cache of its own
# The syn-based derive builds offline from Debian's packaged crates
# (librust-syn-dev, librust-quote-dev, librust-proc-macro2-dev).
# Work tree: build-bench/syn-pair.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=2 rounds=7
while getopts j:r: opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) exit 2 ;;
  esac
done
work=$root/build-bench/syn-pair
rm -rf "$work"
mkdir -p "$work/.cargo"
cp bench/syn-derive/cargo-config.toml "$work/.cargo/config.toml"
cp -r bench/syn-derive "$work/syn-derive"

# shellcheck source=bench/cores.sh
. bench/cores.sh
pin=$(first_cpus "$jobs")

# syn, quote and proc-macro2 built once, the derive's own artefacts removed.
(cd "$work/syn-derive" && CARGO_TARGET_DIR=$work/prebuilt cargo build -q -j "$jobs" &&
  CARGO_TARGET_DIR=$work/prebuilt cargo clean -q -p syn-tether-derive)

configs=(ours syn-marginal syn-scratch)
if [ -n "${BASE:-}" ]; then
  mkdir -p "$work/base"
  git archive "$BASE" | tar -x -C "$work/base"
  configs+=(base)
fi

# A server of its own, apart from any other sccache user on the machine.
export SCCACHE_SERVER_PORT=${SCCACHE_SERVER_PORT:-4318}

# A clean build of a configuration in $target.
clean_build() {
  local dir
  rm -rf "$target"
  case $1 in
    ours) dir=$root ;;
    base) dir=$work/base ;;
    syn-marginal) dir=$work/syn-derive && cp -a "$work/prebuilt" "$target" ;;
    syn-scratch) dir=$work/syn-derive ;;
  esac
  (
    cd "$dir"
    [ -n "${SCCACHE:-}" ] && export RUSTC_WRAPPER=sccache SCCACHE_DIR=$work/sccache
    CARGO_TARGET_DIR=$target taskset -c "$pin" cargo build --offline -q --lib -j "$jobs" 2>/dev/null
  )
}

# One timed clean build, its seconds appended to times.NAME.
build() {
  local target=$work/target start
  if [ -n "${SCCACHE:-}" ]; then
    sccache --stop-server >/dev/null 2>&1 || true
    rm -rf "$work/sccache"
    clean_build "$1"
  fi
  start=$(date +%s.%N)
  clean_build "$1"
  echo "$(date +%s.%N) - $start" | bc >>"$work/times.$1"
}

count=${#configs[@]}
for ((r = 0; r < rounds; r++)); do
  for ((k = 0; k < count; k++)); do build "${configs[(k + r) % count]}"; done
done

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
echo "cores $pin, -j$jobs, $rounds rounds; $(rustc --version): median seconds, median paired ratio ours / it"
for name in "${configs[@]}"; do
  ratio=$(paste "$work/times.$name" "$work/times.ours" | awk '{ print $2 / $1 }' | median)
  printf '%-14s %6.2f  %5.2f\n' "$name" "$(median <"$work/times.$name")" "$ratio"
done
