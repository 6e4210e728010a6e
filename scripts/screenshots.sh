#!/usr/bin/env bash
# Renders every window and pop-up into PNG files under Xvfb, so a person can
# look at them: each screenshot program of the build (see
# kx_add_screenshot_program) writes its pictures into
# <build>/screenshots/<program>/.
#
#   bash scripts/screenshots.sh [PROGRAM...]    (default: all of them)
#
# KX_SCREENSHOT_DIR names another folder for the pictures. A build
# instrumented with the sanitizers (scripts/test.sh with
# KX_TEST_INSTRUMENTED=1) runs its programs with the sanitizers' settings:
# a report fails the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/phases.sh
source scripts/lib/sanitizer-env.sh

build_dir=${KX_BUILD_DIR:-build}
jobs=${KX_JOBS:-$(nproc)}
if [ ! -f "$build_dir/build.ninja" ]; then
    bash scripts/install-deps.sh
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" -j "$jobs"
if grep -q '^KX_SANITIZE:STRING=ON$' "$build_dir/CMakeCache.txt" \
    || grep -q '^KX_FUZZ:BOOL=ON$' "$build_dir/CMakeCache.txt"; then
    kx_sanitizer_env
fi

phase_begin screenshots
list="$build_dir/screenshot-programs.txt"
# Absolute: a program may change its working folder (the client services do).
out=$(realpath -m "${KX_SCREENSHOT_DIR:-$build_dir/screenshots}")
mkdir -p "$out"

# One X server for all programs, on a display number nobody uses; a full HD
# screen, so that a window shot at 1920x1080 lies wholly on it.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

failed=0
while IFS='=' read -r name program; do
    [ -n "$name" ] || continue
    if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then
        continue
    fi
    mkdir -p "$out/$name"
    # A runtime folder of its own, as each test gets: the login guard of a
    # client the user runs meanwhile never meets the program's. A program
    # stuck on a modal box fails after the time-out instead of holding CI.
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    # No OpenGL, as in the tests under Xvfb (cmake/KxTargets.cmake).
    if DISPLAY=$display QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none TZ=Asia/Shanghai XDG_RUNTIME_DIR=$runtime \
        timeout "${KX_SCREENSHOT_TIMEOUT:-300}" "$program" "$out/$name"; then
        echo "screenshots: $name: $(find "$out/$name" -name '*.png' | wc -l) pictures in $out/$name"
    else
        echo "screenshots: $name failed (exit $?)" >&2
        failed=1
    fi
    rm -rf "$runtime"
done < "$list"
phase_end
exit $failed
