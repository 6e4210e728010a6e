#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour
# sanitizers) and runs each for a number of seconds on its corpus.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target, default 60; all targets unless some are named.
# Environment:
#   KX_FUZZ_BUILD_DIR  build directory (default build-fuzz)
#   KX_FUZZ_PARALLEL   targets run at once (default 4)
#   KX_JOBS            compile jobs (default: the number of cores)
#
# Each run reads the seeds in fuzz/corpus/<target>/ and keeps what it
# learns in <build>/work/corpus/<target>/. Findings (crashes, leaks,
# undefined behaviour, time-outs, memory blow-ups) are kept as files in
# <build>/work/findings/<target>/ and make the script fail; logs are in
# <build>/work/logs/. Reproduce one with: <build>/fuzz/<target> <file>
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib/phases.sh

seconds=${1:-60}
shift || true
build_dir=${KX_FUZZ_BUILD_DIR:-build-fuzz}
parallel=${KX_FUZZ_PARALLEL:-4}
jobs=${KX_JOBS:-$(nproc)}

# A build directory that scripts/sanitize.sh (KX_SANITIZE_FUZZ=1) or
# scripts/test.sh (KX_TEST_INSTRUMENTED=1) made keeps its tests and
# benchmarks; a new one gets neither.
options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_FUZZ=ON)
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    options+=(-DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF)
fi
CC=${KX_FUZZ_CC:-clang} CXX=${KX_FUZZ_CXX:-clang++} cmake -S . -B "$build_dir" "${options[@]}" >/dev/null
phase_begin "fuzz build"
cmake --build "$build_dir" -j "$jobs" --target kx_fuzzers
phase_end

if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets <"$build_dir/fuzz/targets.txt"
fi

work="$build_dir/work"
mkdir -p "$work/logs"

run_target() {
    local target=$1
    local corpus="$work/corpus/$target" findings="$work/findings/$target"
    rm -rf "$findings"
    mkdir -p "$corpus" "$findings" "fuzz/corpus/$target"
    # New inputs go to the first folder; the committed seeds are only read.
    "$build_dir/fuzz/$target" "$corpus" "fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" >"$work/logs/$target.log" 2>&1
}

echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $parallel at a time"
phase_begin fuzz
declare -A status=()
declare -A names=()
running=0
reap_one() {
    local pid rc=0
    wait -n -p pid || rc=$?
    status[${names[$pid]}]=$rc
    running=$((running - 1))
}
for target in "${targets[@]}"; do
    if [ "$running" -ge "$parallel" ]; then
        reap_one
    fi
    run_target "$target" &
    names[$!]=$target
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    reap_one
done

phase_end

failed=0
passed=0
printf '%-30s %10s %10s  %s\n' target "exec/s" runs result
for target in "${targets[@]}"; do
    log="$work/logs/$target.log"
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    found=$(find "$work/findings/$target" -type f | wc -l)
    if [ "${status[$target]}" -ne 0 ] || [ "$found" -ne 0 ]; then
        failed=$((failed + 1))
        result="FINDING (exit ${status[$target]}): see $log and $work/findings/$target/"
        grep -m1 -E 'ERROR:|runtime error:|Assertion' "$log" | sed 's/^/    /' >&2 || true
    else
        passed=$((passed + 1))
        result=ok
    fi
    printf '%-30s %10s %10s  %s\n' "$target" "${rate:-?}" "${runs:-?}" "$result"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
