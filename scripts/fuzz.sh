#!/usr/bin/env bash
# Builds the fuzz harnesses with clang and libFuzzer (ASan+UBSan) in build-fuzz/ and runs
# each for SECONDS (default 60), starting from its seed corpus and saved inputs. Prints each
# harness's executions and coverage, and any crash with the file that reproduces it.
#   scripts/fuzz.sh [SECONDS] [HARNESS[=SECONDS]...]
# A harness given as name=SECONDS runs that long instead, so slow and fast ones can share a budget.
# FUZZ_PARALLEL=N runs N harnesses at a time (default 1), one core each; FUZZ_MAX_LEN caps the
# input size (default 65536), which keeps the fast line readers fast.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true

# The normal packages, then the fuzzing compiler, which the test build does not need.
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/install-deps.sh" "$top/fuzz/deps.txt"

build="$top/build-fuzz"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-19 -DTARVOLEN_FUZZ=ON -DTARVOLEN_TESTS=OFF \
  ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
harnesses=("$@")
if [[ ${#harnesses[@]} -eq 0 ]]; then
  mapfile -t harnesses < <(sed -n '/^set(fuzz_harnesses/,/)/p' "$top/fuzz/CMakeLists.txt" \
    | tr ' ()' '\n\n\n' | grep -v -e '^set$' -e '^fuzz_harnesses$' -e '^$')
fi
declare -A limit
names=()
for h in "${harnesses[@]}"; do
  name=${h%%=*}
  limit[$name]=$seconds
  [[ "$h" == *=* ]] && limit[$name]=${h#*=}
  names+=("$name")
done
harnesses=("${names[@]}")
targets=(make_seeds)
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
cmake --build "$build" --parallel "${FUZZ_JOBS:-4}" --target "${targets[@]}"

# Fresh seeds from the program's own writers, beside the committed ones.
rm -rf "$build/seeds"
"$build/bin/make_seeds" "$build/seeds"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
parallel=${FUZZ_PARALLEL:-1}
results="$build/results"
rm -rf "$results"
mkdir -p "$results"

# One harness; its table row and the failure lines go to $results/<harness>.
run_one() {
  local h=$1
  local work="$build/corpus/$h"
  local crashes="$build/crashes/$h"
  mkdir -p "$work" "$crashes" "$top/fuzz/regressions/$h"
  local log="$build/$h.log"
  local dict=()
  [[ -f "$top/fuzz/dict/$h.dict" ]] && dict=(-dict="$top/fuzz/dict/$h.dict")
  local rc=0
  (cd "$crashes" && "$build/bin/fuzz_$h" "$work" "$top/fuzz/corpus/$h" "$build/seeds/$h" \
    "$top/fuzz/regressions/$h" "${dict[@]}" -max_total_time="${limit[$h]}" -max_len="${FUZZ_MAX_LEN:-65536}" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/") \
    >"$log" 2>&1 || rc=$?
  local execs cov ft result
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  if [[ $rc -eq 0 ]]; then result=clean; else result="FAILED (log: $log)"; fi
  {
    printf '%-14s %8s %12s %8s %8s %s\n' "$h" "${limit[$h]}" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result"
    if [[ $rc -ne 0 ]]; then
      grep -m1 -E 'ERROR|runtime error|deadly signal|timeout' "$log" || true
      for f in "$crashes"/crash-* "$crashes"/leak-* "$crashes"/timeout-* "$crashes"/oom-*; do
        [[ -e "$f" ]] && echo "  reproducer: $f  (replay: $build/bin/fuzz_$h $f)"
      done
    fi
  } >"$results/$h"
  return $rc
}

status=0
running=0
for h in "${harnesses[@]}"; do
  run_one "$h" &
  running=$((running + 1))
  if [[ $running -ge $parallel ]]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [[ $running -gt 0 ]]; do
  wait -n || status=1
  running=$((running - 1))
done
printf '%-14s %8s %12s %8s %8s %s\n' harness seconds executions cov ft result
for h in "${harnesses[@]}"; do cat "$results/$h"; done
exit $status
