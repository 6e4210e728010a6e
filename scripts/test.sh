#!/usr/bin/env bash
# Installs the dependencies, configures, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/phases.sh

phase_begin install
bash scripts/install-deps.sh
phase_end

build_dir=${KX_BUILD_DIR:-build}
jobs=${KX_JOBS:-$(nproc)}
phase_begin configure
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
phase_end
phase_begin build
cmake --build "$build_dir" -j "$jobs"
phase_end
phase_begin tests
cd "$build_dir"
ctest --output-on-failure -j "$jobs" --timeout 300
phase_end
