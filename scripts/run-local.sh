#!/usr/bin/env bash
# Installs the dependencies, builds the local quote server and the command-line
# check, starts kx-quote-server on 127.0.0.1 with the source tree's runtime,
# logs in to it once with kx-quote-check and then keeps the server running
# until Ctrl-C.
#
#   bash scripts/run-local.sh [--port N] [--seed N] [--clock stepped|wall] [--step-seconds N] [--check-only]
set -euo pipefail
cd "$(dirname "$0")/.."

port=9610
seed=7
clock=()
check_only=0
usage="usage: $0 [--port N] [--seed N] [--clock stepped|wall] [--step-seconds N] [--check-only]"
while [ $# -gt 0 ]; do
    case "$1" in
        --port) port="$2"; shift 2 ;;
        --seed) seed="$2"; shift 2 ;;
        --clock|--step-seconds) clock+=("$1" "$2"); shift 2 ;;
        --check-only) check_only=1; shift ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done

bash scripts/install-deps.sh

build_dir=${KX_BUILD_DIR:-build}
jobs=${KX_JOBS:-$(nproc)}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j "$jobs" --target kx-quote-server kx-quote-check

server="$build_dir/tests/peers/server/kx-quote-server"
check="$build_dir/tests/peers/server/kx-quote-check"

"$server" --port "$port" --seed "$seed" "${clock[@]}" runtime &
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
echo "run-local: kx-quote-server serves 127.0.0.1:$port; Ctrl-C stops it"
wait "$server_pid"
