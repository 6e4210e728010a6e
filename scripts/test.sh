#!/usr/bin/env bash
# Installs the dependencies, configures, builds and runs every test.
#
# KX_TEST_INSTRUMENTED=1 (what CI does) builds everything once with clang,
# instrumented with AddressSanitizer and UndefinedBehaviorSanitizer and
# ready for the fuzz targets, the sources of src/ in batches, in build-fuzz/,
# and runs the tests there: any report fails its test. scripts/screenshots.sh
# and scripts/fuzz.sh then use the same build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/phases.sh
source scripts/lib/sanitizer-env.sh

phase_begin install
bash scripts/install-deps.sh
phase_end

jobs=${KX_JOBS:-$(nproc)}
phase_begin configure
if [ "${KX_TEST_INSTRUMENTED:-0}" = 1 ]; then
    build_dir=${KX_BUILD_DIR:-build-fuzz}
    CC=${KX_FUZZ_CC:-clang} CXX=${KX_FUZZ_CXX:-clang++} \
        cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_FUZZ=ON \
            -DKX_UNITY_BUILD=ON
    kx_sanitizer_env
    timeout=600
else
    build_dir=${KX_BUILD_DIR:-build}
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    timeout=300
fi
phase_end
phase_begin build
cmake --build "$build_dir" -j "$jobs"
phase_end
phase_begin tests
cd "$build_dir"
ctest --output-on-failure -j "$jobs" --timeout "$timeout"
phase_end
