#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build directory of their own and runs them; any report fails the run.
#
#   scripts/sanitize.sh [ctest arguments...]
#
# Every test folder is covered except those named in KX_SANITIZE_SKIP
# (default: the GUI folders ui canvas app update, which read no server or
# store bytes of their own and would cost the most build time; the normal
# build tests them). KX_SANITIZE_SKIP="" covers everything.
#
# Environment:
#   KX_SANITIZE_BUILD_DIR  build directory (default build-asan)
#   KX_SANITIZE_SKIP       test folders left out (see above)
#   KX_JOBS                compile and test jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${KX_SANITIZE_BUILD_DIR:-build-asan}
jobs=${KX_JOBS:-$(nproc)}
skip=" ${KX_SANITIZE_SKIP-ui canvas app update} support "

# The benchmarks only add build time here: the normal build builds them.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_SANITIZE=ON \
    -DKX_BUILD_BENCH=OFF >/dev/null

# The test folders as CMake added them (a nested folder such as data/fast can
# be a sibling of its parent there).
mapfile -t folders < <(sed -n 's/^subdirs("\(.*\)")$/\1/p' "$build_dir/tests/CTestTestfile.cmake")
covered=()
build_targets=()
for folder in "${folders[@]}"; do
    if [[ "$skip" == *" ${folder%%/*} "* ]]; then
        continue
    fi
    covered+=("$folder")
    build_targets+=("tests/$folder/all")
done
echo "sanitize: test folders ${covered[*]}"
cmake --build "$build_dir" -j "$jobs" --target "${build_targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
for folder in "${covered[@]}"; do
    ctest --test-dir "$build_dir/tests/$folder" --output-on-failure -j "$jobs" --timeout 600 "$@"
done
