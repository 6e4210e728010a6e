#!/usr/bin/env bash
# Builds the unit tests of the readers of server and store bytes with
# AddressSanitizer and UndefinedBehaviorSanitizer in a build directory of
# their own and runs them; any report fails the run.
#
#   scripts/sanitize.sh [ctest arguments...]
#
# The test folders covered are those of the readers and everything under
# them: kxlib cipher global data/fast protocol data net update, and the readers
# of server text in control/blogcommander (micro-blog replies),
# canvas/manager (indicator definitions and formulas) and ui/manager/quote
# (the history-to-real-time table). The others (the rest of control,
# platform, peers and the GUI folders) are left to the normal build: they read
# no server or store bytes of their own, and building them twice would cost CI
# the most time. KX_SANITIZE_FOLDERS=all covers every folder.
#
# Environment:
#   KX_SANITIZE_FOLDERS    test folders, blank-separated, or "all"
#   KX_SANITIZE_FUZZ       1: build with clang in the fuzz build directory,
#                          so that scripts/fuzz.sh reuses the instrumented
#                          libraries (what CI does); otherwise gcc
#   KX_SANITIZE_BUILD_DIR  build directory (default build-asan, or
#                          KX_FUZZ_BUILD_DIR / build-fuzz with KX_SANITIZE_FUZZ)
#   KX_JOBS                compile and test jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${KX_JOBS:-$(nproc)}
wanted=${KX_SANITIZE_FOLDERS:-kxlib cipher global data/fast protocol data net update control/blogcommander canvas/manager ui/manager/quote}

# The benchmarks only add build time here: the normal build builds them.
options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_BUILD_BENCH=OFF -DKX_BUILD_TESTS=ON)
if [ "${KX_SANITIZE_FUZZ:-0}" = 1 ]; then
    build_dir=${KX_SANITIZE_BUILD_DIR:-${KX_FUZZ_BUILD_DIR:-build-fuzz}}
    CC=${KX_FUZZ_CC:-clang} CXX=${KX_FUZZ_CXX:-clang++} cmake -S . -B "$build_dir" "${options[@]}" \
        -DKX_FUZZ=ON >/dev/null
else
    build_dir=${KX_SANITIZE_BUILD_DIR:-build-asan}
    cmake -S . -B "$build_dir" "${options[@]}" -DKX_SANITIZE=ON >/dev/null
fi

# The test folders as CMake added them (a nested folder such as data/fast can
# be a sibling of its parent there); a wanted folder may also be one nested
# inside them, such as canvas/manager.
mapfile -t folders < <(sed -n 's/^subdirs("\(.*\)")$/\1/p' "$build_dir/tests/CTestTestfile.cmake")
if [ "$wanted" != all ]; then
    read -r -a folders <<<"$wanted"
fi
covered=()
build_targets=()
for folder in "${folders[@]}"; do
    [ "$folder" = support ] && continue
    [ -f "$build_dir/tests/$folder/CTestTestfile.cmake" ] || continue
    covered+=("$folder")
    build_targets+=("tests/$folder/all")
done
echo "sanitize: test folders ${covered[*]}"
cmake --build "$build_dir" -j "$jobs" --target "${build_targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/scripts/lsan.supp}
for folder in "${covered[@]}"; do
    ctest --test-dir "$build_dir/tests/$folder" --output-on-failure -j "$jobs" --timeout 600 "$@"
done
