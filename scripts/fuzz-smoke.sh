#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/*.cpp) with clang under
# AddressSanitizer and UBSan, seeds each from the .rs inputs under tests/data,
# and runs each for a bounded time. Fails on any crash, sanitizer report,
# property violation, timeout (an input slower than FUZZ_TIMEOUT seconds) or
# memory blow-up (over FUZZ_RSS_MB).
#   scripts/fuzz-smoke.sh               every target, FUZZ_SECONDS (60) each
#   scripts/fuzz-smoke.sh expand_fuzz   one target
# FUZZ_PARALLEL targets run at once (2). Crashing inputs are left in
# build-fuzz/artifacts; the grown corpora stay in build-fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
timeout=${FUZZ_TIMEOUT:-2}
rss_mb=${FUZZ_RSS_MB:-2048}
parallel=${FUZZ_PARALLEL:-2}
max_len=${FUZZ_MAX_LEN:-16384}
dir=build-fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTETHER_FUZZ=ON -DTETHER_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

# The abi target reads its first byte as a mode: an even byte means Rust text.
seed() {
  local target=$1 corpus=$dir/corpus/$1
  mkdir -p "$corpus"
  for file in tests/data/*/*.rs tests/data/*/*/*.rs; do
    [ -f "$file" ] || continue
    local name
    name=seed-$(echo "${file#tests/data/}" | tr / _)
    if [ "$target" = abi_fuzz ]; then
      { printf '0'; cat "$file"; } >"$corpus/$name"
    else
      cp "$file" "$corpus/$name"
    fi
  done
}

run() {
  local target=$1 log=$dir/logs/$1.log
  mkdir -p "$dir/artifacts" "$dir/logs"
  seed "$target"
  if "$dir/$target" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss_mb" -max_len="$max_len" \
    -dict=tests/fuzz/rust.dict -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target-" \
    "$dir/corpus/$target" >"$log" 2>&1; then
    echo "$target: ok, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') executions"
  else
    echo "$target: FAILED (log $log)"
    grep -E -A25 'ERROR|property violated|Test unit written' "$log" | head -60
    return 1
  fi
}

status=0
pids=()
names=()
for target in "${targets[@]}"; do
  run "$target" &
  pids+=($!)
  names+=("$target")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
if [ $status -eq 0 ]; then
  echo "fuzz: ${#targets[@]} passed, 0 failed"
else
  echo "fuzz smoke: failures above"
fi
exit $status
