#!/usr/bin/env bash
# Installs the dependencies, builds the local quote server, the command-line
# check and kxterminal, starts kx-quote-server on 127.0.0.1 with the source
# tree's runtime and logs in to it once with kx-quote-check. Then, when a
# display is available, it starts kxterminal on a data folder of its own in
# the build folder and keeps the server running until kxterminal ends;
# without a display (or with --check-only) it keeps the server running until
# Ctrl-C (--check-only: it stops after the check).
#
#   bash scripts/run-local.sh [--port N] [--seed N] [--clock stepped|wall] [--step-seconds N]
#                             [--accounts FILE] [--check-only]
set -euo pipefail
cd "$(dirname "$0")/.."

port=9610
seed=7
clock=()
accounts=()
check_only=0
usage="usage: $0 [--port N] [--seed N] [--clock stepped|wall] [--step-seconds N] [--accounts FILE] [--check-only]"
while [ $# -gt 0 ]; do
    case "$1" in
        --port) port="$2"; shift 2 ;;
        --seed) seed="$2"; shift 2 ;;
        --clock|--step-seconds) clock+=("$1" "$2"); shift 2 ;;
        --accounts) accounts=(--accounts "$(realpath "$2")"); shift 2 ;;
        --check-only) check_only=1; shift ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done

bash scripts/install-deps.sh

build_dir=${KX_BUILD_DIR:-build}
jobs=${KX_JOBS:-$(nproc)}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
targets=(kx-quote-server kx-quote-check)
if [ "$check_only" -eq 0 ] && [ -n "${DISPLAY:-}" ]; then
    targets+=(kxterminal kx_runtime)
fi
cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"

server="$build_dir/tests/peers/server/kx-quote-server"
check="$build_dir/tests/peers/server/kx-quote-check"

"$server" --port "$port" --seed "$seed" "${clock[@]}" "${accounts[@]}" runtime &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT

# Wait until the server listens (or has died).
for _ in $(seq 1 50); do
    if ! kill -0 "$server_pid" 2>/dev/null; then
        echo "run-local: kx-quote-server did not start" >&2
        exit 1
    fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        break
    fi
    sleep 0.1
done

"$check" --port "$port" runtime

if [ "$check_only" -eq 1 ]; then
    exit 0
fi
if [ -n "${DISPLAY:-}" ]; then
    # The client's own data folder: the built runtime (with the drawn skin)
    # copied once, the server list pointing at this server; the user's files
    # stay there between runs.
    data="$build_dir/kxterminal-data"
    mkdir -p "$data"
    cp -rn "$build_dir/runtime/." "$data/"
    sed -i "s/port=\"[0-9]*\" checked=\"1\"/port=\"$port\" checked=\"1\"/" "$data/config/servers.xml"
    echo "run-local: kx-quote-server serves 127.0.0.1:$port; starting kxterminal on $data"
    "$build_dir/src/app/kxterminal" "$data"
    exit 0
fi
echo "run-local: kx-quote-server serves 127.0.0.1:$port (no display for kxterminal); Ctrl-C stops it"
wait "$server_pid"
