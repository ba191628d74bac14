#!/usr/bin/env bash
# What building the plug-in costs a user, next to a reference for scale.
# Clean `cargo build` in a fresh target directory of this plug-in and of
# bench/reference (a zero-dependency plain-Rust derive that parses its input
# and writes an impl), debug and release, with 2 and with 4 jobs, each
# pinned by taskset to as many cores. Runs are interleaved (every
# configuration once per round) so that the machine's noise hits all alike;
# medians of REPEAT (3) rounds, in seconds.
# Breakdown from `cargo build --timings`: compiling build.rs, running it (the
# C++ step), the crate; with CXX set, each unit's compile is timed by a
# compiler wrapper (without it, build.rs picks its default compiler).
#   bench/build-time.sh               CPUS: the cores to pin to (default: the
#                                     first four this shell may use)
#   PROFILES="debug release"          the profiles to build (default: both)
#   SCCACHE=1                         every build with RUSTC_WRAPPER=sccache and
#                                     a warm cache: each timed build follows an
#                                     untimed one that fills a cache of its own
# Work tree: build-bench/build-time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build-bench/build-time
repeat=${REPEAT:-3}
cxx=${CXX:-}
profiles=${PROFILES:-debug release}
sccache=${SCCACHE:-}
# A server of its own, apart from any other sccache user on the machine.
export SCCACHE_SERVER_PORT=${SCCACHE_SERVER_PORT:-4317}
mkdir -p "$work"

# shellcheck source=bench/cores.sh
. bench/cores.sh
[ ${#cpus[@]} -ge 4 ] || { echo "need four cores in CPUS (have: ${cpus[*]})" >&2; exit 2; }
pinned() { local jobs=$1; shift; taskset -c "$(first_cpus "$jobs")" "$@"; }

# A compiler wrapper that logs how long each unit took.
wrapper=$work/timed-cxx
cat >"$wrapper" <<'EOF'
#!/bin/sh
start=$(date +%s.%N)
"$@"
status=$?
for arg; do case $arg in *.cpp) unit=$(basename "$arg" .cpp) ;; esac; done
[ -n "${unit:-}" ] && echo "$unit $(echo "$(date +%s.%N) - $start" | bc)" >>"$TIMED_CXX_LOG"
exit $status
EOF
chmod +x "$wrapper"

# A clean build of a crate, pinned, in $target.
cargo_build() {
  local crate=$1 jobs=$2 flag=$3
  rm -rf "$target"
  (
    cd "$crate"
    [ -n "$cxx" ] && export CXX="$wrapper $cxx"
    [ -n "$sccache" ] && export RUSTC_WRAPPER=sccache SCCACHE_DIR=$work/sccache
    CARGO_TARGET_DIR=$target pinned "$jobs" cargo build --offline -q --lib -j "$jobs" $flag --timings 2>/dev/null
  )
}

# One clean build; appends "name value" lines to the run's record.
build_once() {
  local crate=$1 profile=$2 jobs=$3 record=$4 target=$work/target start flag=""
  [ "$profile" = release ] && flag=--release
  export TIMED_CXX_LOG=$work/units.log
  if [ -n "$sccache" ]; then
    sccache --stop-server >/dev/null 2>&1 || true
    rm -rf "$work/sccache"
    cargo_build "$crate" "$jobs" "$flag"
  fi
  : >"$TIMED_CXX_LOG"
  start=$(date +%s.%N)
  cargo_build "$crate" "$jobs" "$flag"
  echo "total $(echo "$(date +%s.%N) - $start" | bc)" >>"$record"
  sed -n '/const UNIT_DATA/,/^];/p' "$target"/cargo-timings/cargo-timing.html | sed '1s/.*=//; $s/;$//' |
    jq -r '.[] | "\(if .target == " build-script" then "build.rs-compile"
                   elif .target == " build-script (run)" then "build.rs-run"
                   else "crate" end) \(.duration)"' >>"$record"
  sed 's/^/C++-/' "$TIMED_CXX_LOG" >>"$record"
}

crates=("$root:tether-derive" "$root/bench/reference:reference")
configs=()
for profile in $profiles; do
  for jobs in 2 4; do
    for crate in "${crates[@]}"; do configs+=("$crate:$profile:$jobs"); done
  done
done

rm -f "$work"/record.*
for ((r = 0; r < repeat; r++)); do
  for config in "${configs[@]}"; do
    IFS=: read -r dir name profile jobs <<<"$config"
    build_once "$dir" "$profile" "$jobs" "$work/record.$name.$profile.$jobs"
  done
done

# The median of each measured step.
medians() {
  awk '{ v[$1] = v[$1] " " $2 } END { for (k in v) print k, v[k] }' "$1" | sort |
    while read -r key values; do
      printf '%s=%s ' "$key" "$(tr ' ' '\n' <<<"$values" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')"
    done
}

echo "cores: ${cpus[*]:0:4}; $(rustc --version); CXX=${cxx:-(build.rs default)}${sccache:+; warm sccache}; median of $repeat"
printf '%-14s %-8s %-4s %s\n' crate profile jobs "seconds: total, then steps"
for config in "${configs[@]}"; do
  IFS=: read -r dir name profile jobs <<<"$config"
  line=$(medians "$work/record.$name.$profile.$jobs")
  total=$(sed 's/.*total=\([^ ]*\).*/\1/' <<<"$line")
  printf '%-14s %-8s -j%-2s %6.2f  %s\n' "$name" "$profile" "$jobs" "$total" "$(sed 's/total=[^ ]* //' <<<"$line")"
done
