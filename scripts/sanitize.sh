#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build directory of their own and runs them; any report fails the run.
#
#   scripts/sanitize.sh [ctest arguments...]
#
# Every test folder is covered unless KX_SANITIZE_FOLDERS names some (CI
# leaves out two whose faults are not mended yet; see .ci/run). The
# instrumented build compiles only what the covered folders' tests need, at
# -O1.
#
# KX_SANITIZE=thread builds with ThreadSanitizer instead, in a build
# directory of its own (build-tsan), and runs the tests of the folders whose
# objects work across threads: net, data and control (the commanders with
# it); a report fails its test. CI does not run it: it is there to look for
# races again after a change to the threads. Qt is not instrumented: every
# test loads the library of tests/support/TsanQtSync.cpp, which tells the
# sanitizer how Qt's mutexes, events and signals order our threads, and
# scripts/tsan.supp ignores what the code of Qt and of the system libraries
# does itself, never a frame of the project. A test run by hand needs
# LD_PRELOAD=build-tsan/tests/support/libkxtsanqt.so and
# TSAN_OPTIONS=suppressions=scripts/tsan.supp.
#
# Environment:
#   KX_SANITIZE            thread: ThreadSanitizer; otherwise AddressSanitizer
#                          and UndefinedBehaviorSanitizer
#   KX_SANITIZE_FOLDERS    test folders, blank-separated, or "all" (default)
#   KX_SANITIZE_FUZZ       1: build with clang in the fuzz build directory,
#                          so that scripts/fuzz.sh reuses the instrumented
#                          libraries (what CI does); otherwise gcc
#   KX_SANITIZE_BUILD_DIR  build directory (default build-asan, build-tsan
#                          with KX_SANITIZE=thread, or KX_FUZZ_BUILD_DIR /
#                          build-fuzz with KX_SANITIZE_FUZZ)
#   KX_JOBS                compile and test jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/phases.sh
source scripts/lib/sanitizer-env.sh

jobs=${KX_JOBS:-$(nproc)}
threads=0
if [ "${KX_SANITIZE:-}" = thread ]; then
    threads=1
    if [ "${KX_SANITIZE_FUZZ:-0}" = 1 ]; then
        echo "sanitize: KX_SANITIZE_FUZZ builds with AddressSanitizer, not with KX_SANITIZE=thread" >&2
        exit 2
    fi
    wanted=${KX_SANITIZE_FOLDERS:-net data control}
else
    wanted=${KX_SANITIZE_FOLDERS:-all}
fi

# The benchmarks only add build time here: the normal build builds them.
options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_BUILD_BENCH=OFF -DKX_BUILD_TESTS=ON)
phase_begin "sanitizer configure"
if [ "$threads" = 1 ]; then
    build_dir=${KX_SANITIZE_BUILD_DIR:-build-tsan}
    cmake -S . -B "$build_dir" "${options[@]}" -DKX_SANITIZE=thread >/dev/null
elif [ "${KX_SANITIZE_FUZZ:-0}" = 1 ]; then
    build_dir=${KX_SANITIZE_BUILD_DIR:-${KX_FUZZ_BUILD_DIR:-build-fuzz}}
    CC=${KX_FUZZ_CC:-clang} CXX=${KX_FUZZ_CXX:-clang++} cmake -S . -B "$build_dir" "${options[@]}" \
        -DKX_FUZZ=ON >/dev/null
else
    build_dir=${KX_SANITIZE_BUILD_DIR:-build-asan}
    cmake -S . -B "$build_dir" "${options[@]}" -DKX_SANITIZE=ON >/dev/null
fi
phase_end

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
phase_begin "sanitizer build"
cmake --build "$build_dir" -j "$jobs" --target "${build_targets[@]}"
phase_end

if [ "$threads" = 1 ]; then
    # A report does not stop the test; it ends with the sanitizer's exit
    # code, so ctest counts it as failed. The second stack of a lock-order
    # report, and a longer history, make reports readable.
    export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$(pwd)/scripts/tsan.supp:second_deadlock_stack=1:history_size=4}
else
    kx_sanitizer_env
fi
phase_begin "sanitizer tests"
for folder in "${covered[@]}"; do
    ctest --test-dir "$build_dir/tests/$folder" --output-on-failure -j "$jobs" --timeout 600 "$@"
done
phase_end
