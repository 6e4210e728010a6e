#!/usr/bin/env bash
# scripts/run-local.sh without a display: each way it cannot go on ends with
# one line on standard error and its exit code, before anything is installed
# or built where that is possible; --check-only still runs the server's check.
#
#   run-local-test.sh SOURCE_DIR KX_QUOTE_SERVER KX_QUOTE_CHECK
set -uo pipefail
source_dir=$1
real_server=$2
real_check=$3
script="$source_dir/scripts/run-local.sh"

work=$(mktemp -d)
listener_pid=
cleanup() {
    if [ -n "$listener_pid" ]; then
        kill "$listener_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {
    if ! eval "$2"; then
        echo "FAILED: $1: $2" >&2
        failures=$((failures + 1))
    fi
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Stand-ins that record being called: the package query (every package
# present) and the build tools (nothing to do).
stubs="$work/stubs"
mkdir -p "$stubs"
calls="$work/calls"
: >"$calls"
cat >"$stubs/dpkg-query" <<STUB
#!/bin/sh
echo "dpkg-query" >>"$calls"
printf 'install ok installed'
STUB
for tool in cmake ninja c++; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$calls" >"$stubs/$tool"
done
chmod +x "$stubs"/*

# A build folder whose server and check are given per case.
fake_build() {
    local dir="$work/build-$1"
    mkdir -p "$dir/tests/peers/server"
    echo "$dir"
}

# Runs the script; sets status, errors (standard error) and lines (its count).
run() {
    local out="$work/stderr"
    (cd "$work" && env "$@" bash "$script" ${args[@]+"${args[@]}"} >"$work/stdout" 2>"$out")
    status=$?
    errors=$(cat "$out")
    lines=$(grep -c '' "$out")
}

port=$(free_port)

# No display: says so and how to go on, exit 2, nothing installed or built.
args=(--port "$port")
run -u DISPLAY PATH="$stubs:$PATH"
check "no display: exit 2" '[ "$status" -eq 2 ]'
check "no display: one line" '[ "$lines" -eq 1 ]'
check "no display: names the way on" '[[ "$errors" == *"no display"*"--check-only"*"xvfb-run"* ]]'
check "no display: nothing run" '[ ! -s "$calls" ]'

# A port in use: refused before anything is installed or built.
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
print(s.getsockname()[1], flush=True)
time.sleep(120)
' >"$work/busy" &
listener_pid=$!
for _ in $(seq 1 50); do
    [ -s "$work/busy" ] && break
    sleep 0.1
done
busy=$(cat "$work/busy")
args=(--check-only --port "$busy")
run -u DISPLAY PATH="$stubs:$PATH"
check "port in use: failure" '[ "$status" -ne 0 ]'
check "port in use: one line" '[ "$lines" -eq 1 ]'
check "port in use: says which" '[[ "$errors" == *"port $busy"*"in use"* ]]'
check "port in use: nothing run" '[ ! -s "$calls" ]'
kill "$listener_pid" 2>/dev/null
listener_pid=

# A build tool missing: only the commands the script needs before the check
# are on the path, cmake is not.
bare="$work/bare"
mkdir -p "$bare"
for tool in bash dirname grep; do
    ln -s "$(command -v "$tool")" "$bare/$tool"
done
ln -s "$stubs/dpkg-query" "$bare/dpkg-query"
ln -s "$stubs/ninja" "$bare/ninja"
ln -s "$stubs/c++" "$bare/c++"
args=(--check-only --port "$port")
run -u DISPLAY PATH="$bare"
check "missing tool: failure" '[ "$status" -ne 0 ]'
check "missing tool: one line" '[ "$lines" -eq 1 ]'
check "missing tool: names it" '[[ "$errors" == *"cmake not found"* ]]'

# A server that ends at once, and one that never listens.
dead=$(fake_build dead)
printf '#!/bin/sh\necho "cannot open the market" >&2\nexit 3\n' >"$dead/tests/peers/server/kx-quote-server"
chmod +x "$dead/tests/peers/server/kx-quote-server"
run -u DISPLAY PATH="$stubs:$PATH" KX_BUILD_DIR="$dead"
check "server ends: failure" '[ "$status" -ne 0 ]'
check "server ends: its line and ours" '[ "$lines" -eq 2 ]'
check "server ends: says so" '[[ "$errors" == *"run-local: kx-quote-server did not start (exit code 3"* ]]'

deaf=$(fake_build deaf)
printf '#!/bin/sh\nexec sleep 60\n' >"$deaf/tests/peers/server/kx-quote-server"
chmod +x "$deaf/tests/peers/server/kx-quote-server"
run -u DISPLAY PATH="$stubs:$PATH" KX_BUILD_DIR="$deaf"
check "server deaf: failure" '[ "$status" -ne 0 ]'
check "server deaf: one line" '[ "$lines" -eq 1 ]'
check "server deaf: says so" '[[ "$errors" == *"did not listen on 127.0.0.1:$port"* ]]'

# --check-only: the real server and check, no display needed.
real=$(fake_build real)
ln -s "$real_server" "$real/tests/peers/server/kx-quote-server"
ln -s "$real_check" "$real/tests/peers/server/kx-quote-check"
port=$(free_port)
args=(--check-only --port "$port")
run -u DISPLAY PATH="$stubs:$PATH" KX_BUILD_DIR="$real"
check "check only: success" '[ "$status" -eq 0 ]'
check "check only: builds the server and the check alone" 'grep -q "^cmake --build .* --target kx-quote-server kx-quote-check$" "$calls"'
check "check only: the check read the market" 'grep -q "previous close" "$work/stdout"'
check "check only: the server is stopped" '! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null'
if [ "$status" -ne 0 ]; then
    cat "$work/stdout" >&2
    echo "$errors" >&2
fi

# With a display: the client starts on its data folder with the settings
# that keep every request on the loopback, added once however often it runs.
# The client here only keeps the settings it was started with.
mkdir -p "$real/src/app" "$real/runtime/config"
cp "$source_dir/runtime/config/client.ini" "$source_dir/runtime/config/servers.xml" "$real/runtime/config/"
cat >"$real/src/app/kxterminal" <<STUB
#!/bin/sh
cp "\$1/config/client.ini" "$work/client-settings"
STUB
chmod +x "$real/src/app/kxterminal"
for round in 1 2; do
    port=$(free_port)
    args=(--port "$port")
    rm -f "$work/client-settings"
    run DISPLAY=:kx-test PATH="$stubs:$PATH" KX_BUILD_DIR="$real"
    check "client run $round: success" '[ "$status" -eq 0 ]'
    check "client run $round: started on its data folder" '[ -s "$work/client-settings" ]'
    check "client run $round: the service host on the loopback, once" \
        '[ "$(grep -c "^webHost=http://127\.0\.0\.1:1$" "$work/client-settings")" -eq 1 ]'
    check "client run $round: the micro-blog host on the loopback, once" \
        '[ "$(grep -c "^blogWebHost=http://127\.0\.0\.1:1$" "$work/client-settings")" -eq 1 ]'
    check "client run $round: no other host named" \
        '! grep -E "^(webHost|blogWebHost)=" "$work/client-settings" | grep -v "127\.0\.0\.1"'
    if [ "$status" -ne 0 ]; then
        echo "$errors" >&2
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "run-local.sh: no display, port in use, missing tool, server ends, server deaf, check only, client settings: all as expected"
