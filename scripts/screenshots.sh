#!/usr/bin/env bash
# Renders every window and pop-up into PNG files under Xvfb, so a person can
# look at them: each screenshot program of the build (see
# kx_add_screenshot_program) writes its pictures into
# <build>/screenshots/<program>/.
#
#   bash scripts/screenshots.sh [PROGRAM...]    (default: all of them)
#
# The main pages (kxterminal-pages) are rendered again on a screen scaled 2x,
# into <build>/screenshots/kxterminal-pages-at-2x/, as a 4K desktop shows
# them.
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

# An X server on a display number nobody uses, of the size given (its
# display in $display, its process in $xvfb).
start_x() {
    display=:$((90 + RANDOM % 100))
    while [ -e "/tmp/.X11-unix/X${display#:}" ]; do
        display=:$((90 + RANDOM % 100))
    done
    Xvfb "$display" -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do
        DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
}

failed=0
# shoot NAME PROGRAM FOLDER [SCALE]: the program's pictures into the folder,
# at Qt's scale factor SCALE when given.
shoot() {
    local name=$1 program=$2 folder=$3 scale=${4:-}
    mkdir -p "$folder"
    # A runtime folder of its own, as each test gets: the login guard of a
    # client the user runs meanwhile never meets the program's. A program
    # stuck on a modal box fails after the time-out instead of holding CI.
    local runtime
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    # No OpenGL, as in the tests under Xvfb (cmake/KxTargets.cmake).
    if env ${scale:+QT_SCALE_FACTOR=$scale} DISPLAY=$display QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none \
        TZ=Asia/Shanghai XDG_RUNTIME_DIR=$runtime \
        timeout "${KX_SCREENSHOT_TIMEOUT:-300}" "$program" "$folder"; then
        echo "screenshots: $name: $(find "$folder" -name '*.png' | wc -l) pictures in $folder"
    else
        echo "screenshots: $name failed (exit $?)" >&2
        failed=1
    fi
    rm -rf "$runtime"
}

wanted() {
    [ $# -eq 1 ] || printf '%s\n' "${@:2}" | grep -qx "$1"
}

# One X server for all programs; a full HD screen, so that a window shot at
# 1920x1080 lies wholly on it.
start_x 1920x1080x24
trap 'kill $xvfb 2>/dev/null || true' EXIT
scaled=()
while IFS='=' read -r name program; do
    [ -n "$name" ] || continue
    wanted "$name" "$@" || continue
    shoot "$name" "$program" "$out/$name"
    [ "$name" = kxterminal-pages ] && scaled+=("$program")
done < "$list"
kill $xvfb 2>/dev/null || true

# The main pages again on a 4K screen scaled 2x: the same full HD desktop in
# logical pixels.
for program in "${scaled[@]}"; do
    start_x 3840x2160x24
    shoot kxterminal-pages-at-2x "$program" "$out/kxterminal-pages-at-2x" 2
    kill $xvfb 2>/dev/null || true
done
phase_end
exit $failed
