#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build directory of their own and runs them; any report fails the run.
#
#   scripts/sanitize.sh [ctest arguments...]
#
# Environment:
#   KX_SANITIZE_BUILD_DIR  build directory (default build-asan)
#   KX_JOBS                compile and test jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${KX_SANITIZE_BUILD_DIR:-build-asan}
jobs=${KX_JOBS:-$(nproc)}

# The benchmarks only add build time here: they are built by the normal build.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_SANITIZE=ON \
    -DKX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
cd "$build_dir"
ctest --output-on-failure -j "$jobs" --timeout 600 "$@"
