#!/usr/bin/env bash
# scripts/run-local.sh without a display: each way it cannot go on ends with
# one line on standard error and its exit code, before anything is installed
# or built where that is possible; --check-only still runs the server's check.
# With a display named (the client a stand-in): what the client's data folder
# holds after each run, the build's shipped files and the user's own, and
# what is left of it when it cannot be written.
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
    # A data folder left without write bits would keep its files.
    chmod -R u+w "$work"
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

# Runs the script, through the command in "through" when it is set; sets
# status, errors (standard error) and lines (its count).
through=()
run() {
    local out="$work/stderr"
    (cd "$work" && env "$@" ${through[@]+"${through[@]}"} bash "$script" ${args[@]+"${args[@]}"} \
        >"$work/stdout" 2>"$out")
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

# With a display: the client starts on its data folder, which a run before
# this script's present form left: what an earlier build shipped copied once,
# the loopback settings added to client.ini once, and then the user's own
# files and changes. Each run brings the shipped files up to the build's
# and keeps the user's; the settings that keep every request on the
# loopback stay in client.ini once however often it runs. The client here
# only keeps the settings it was started with.
stub_client() {
    mkdir -p "$1/src/app"
    cat >"$1/src/app/kxterminal" <<STUB
#!/bin/sh
cp "\$1/config/client.ini" "$work/client-settings"
STUB
    chmod +x "$1/src/app/kxterminal"
}
# The build's runtime tree: the source tree's and a drawn picture.
build_runtime() {
    cp -r "$source_dir/runtime" "$1/runtime"
    mkdir -p "$1/runtime/schemas/img"
    printf 'drawn' >"$1/runtime/schemas/img/drawn.png"
}
# Every file the build ships is in the data folder as the build has it, with
# its mode; the server list with this run's port, client.ini aside.
stale_shipped_files() {
    local build=$1 file
    (cd "$build/runtime" && find . -type f ! -path ./config/client.ini) |
        while IFS= read -r file; do
            [ "$(stat -c %a "$build/runtime/$file")" = "$(stat -c %a "$build/kxterminal-data/$file")" ] ||
                echo "$file"
            [ "$file" = ./config/servers.xml ] && continue
            cmp -s "$build/runtime/$file" "$build/kxterminal-data/$file" || echo "$file"
        done
    sed "s/port=\"[0-9]*\" checked=\"1\"/port=\"$port\" checked=\"1\"/" "$build/runtime/config/servers.xml" |
        cmp -s - "$build/kxterminal-data/config/servers.xml" || echo "./config/servers.xml"
}
stub_client "$real"
build_runtime "$real"
data="$real/kxterminal-data"
cp -r "$real/runtime" "$data"
printf '<?xml version="1.0" encoding="utf-8"?>\n<indexs><!-- an earlier build --></indexs>\n' \
    >"$data/conf/index_desc_qt.xml"
printf '<?xml version="1.0" encoding="utf-8"?>\n<DataDef><!-- an earlier build --></DataDef>\n' \
    >"$data/config/DataDef.xml"
{ printf '\n'; cat "$source_dir/scripts/run-local-client.ini"; } >>"$data/config/client.ini"
# The user's: a setting changed by hand in client.ini, a sector of their own
# and a changed setting in their pages' file, the quote store, the login list.
sed -i 's|^allowedOrigins=$|allowedOrigins=https://quotes.example.org|' "$data/config/client.ini"
mkdir -p "$data/users/trader"
cat >"$data/users/trader/index_user.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<root>
 <page belongto="4095" stock=",">
  <mapvalue>
   <stock txt="-11000,SZ,399001,0"/>
   <B00011 txt="M00001%我的%2%%SH%600000%SZ%000002"/>
   <open txt="1"/>
  </mapvalue>
 </page>
</root>
XML
printf 'the quote store' >"$data/users/trader/data.dat"
printf '<users/>\n' >"$data/users/login_user.xml"
cp -r "$data/users" "$work/users-before"
for round in 1 2; do
    port=$(free_port)
    args=(--port "$port")
    rm -f "$work/client-settings"
    run DISPLAY=:kx-test PATH="$stubs:$PATH" KX_BUILD_DIR="$real"
    check "client run $round: success" '[ "$status" -eq 0 ]'
    check "client run $round: started on its data folder" '[ -s "$work/client-settings" ]'
    check "client run $round: the definitions are the build's" \
        'cmp -s "$real/runtime/conf/index_desc_qt.xml" "$data/conf/index_desc_qt.xml" &&
         cmp -s "$real/runtime/config/DataDef.xml" "$data/config/DataDef.xml"'
    check "client run $round: every other shipped file is the build's" '[ -z "$(stale_shipped_files "$real")" ]'
    check "client run $round: the user's sector, settings, store and login list kept" \
        'diff -r "$work/users-before" "$data/users" >/dev/null'
    check "client run $round: the setting changed by hand kept" \
        'grep -qx "allowedOrigins=https://quotes.example.org" "$work/client-settings"'
    # Said once: the build's settings have not changed since.
    if [ "$round" -eq 1 ]; then
        check "client run 1: says client.ini is kept" 'grep -q "client.ini .*is kept" "$work/stdout"'
    else
        check "client run 2: nothing said about client.ini" '! grep -q "client.ini" "$work/stdout"'
    fi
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

# A data folder this script made, whose client.ini nobody changed, after a
# pull that changed the build's settings and definitions and dropped a
# picture: the settings follow the build's (the loopback ones still once),
# the dropped picture goes, a file of the user's beside the pictures stays.
# A server that only listens stands in: the folder is what is looked at. The
# build folder is named as the script's default is, relative to the source
# tree.
pulled=$(fake_build pulled)
cat >"$pulled/tests/peers/server/kx-quote-server" <<'STUB'
#!/usr/bin/env python3
import signal, socket, sys, time
# Stops on the signal as the real server does.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[sys.argv.index("--port") + 1])))
s.listen(8)
time.sleep(120)
STUB
printf '#!/bin/sh\nexit 0\n' >"$pulled/tests/peers/server/kx-quote-check"
chmod +x "$pulled/tests/peers/server/"*
stub_client "$pulled"
build_runtime "$pulled"
for round in 1 2; do
    if [ "$round" -eq 2 ]; then
        printf '\n[quote]\n; a later build'"'"'s setting\nlaterSetting=1\n' >>"$pulled/runtime/config/client.ini"
        printf '<indexs><!-- a later build --></indexs>\n' >"$pulled/runtime/conf/index_desc_qt.xml"
        rm "$pulled/runtime/schemas/img/drawn.png"
        printf 'mine' >"$pulled/kxterminal-data/schemas/img/mine.png"
    fi
    port=$(free_port)
    args=(--port "$port")
    run DISPLAY=:kx-test PATH="$stubs:$PATH" KX_BUILD_DIR="$(realpath --relative-to="$source_dir" "$pulled")"
    check "pulled run $round: success" '[ "$status" -eq 0 ]'
    check "pulled run $round: client.ini is the build's with the loopback settings once" \
        '{ cat "$pulled/runtime/config/client.ini"; printf "\n"; cat "$source_dir/scripts/run-local-client.ini"; } |
         cmp -s - "$pulled/kxterminal-data/config/client.ini"'
    check "pulled run $round: every shipped file is the build's" '[ -z "$(stale_shipped_files "$pulled")" ]'
    check "pulled run $round: nothing said about client.ini" '! grep -q "client.ini" "$work/stdout"'
    if [ "$status" -ne 0 ]; then
        echo "$errors" >&2
    fi
done
check "pulled: the picture the build dropped is gone" '[ ! -e "$pulled/kxterminal-data/schemas/img/drawn.png" ]'
check "pulled: the user's picture is kept" '[ -f "$pulled/kxterminal-data/schemas/img/mine.png" ]'

# A data folder that cannot be written: a run whose folder is current writes
# nothing and starts the client; one that must change a file says so in one
# line and leaves every file as it was. The folder's files and folders lose
# their write bits; root, for whom the bits do not bind, runs the script
# without the capabilities that pass over them.
data="$pulled/kxterminal-data"
before="$work/data-before"
cp -a "$data" "$before"
chmod -R a-w "$data"
if [ "$(id -u)" -eq 0 ]; then
    through=(setpriv --bounding-set -dac_override,-dac_read_search --inh-caps -dac_override,-dac_read_search)
fi
# Whether the script run so cannot write there (exit 7), rather than setpriv
# failing or the bits not binding.
env ${through[@]+"${through[@]}"} sh -c 'touch "$1/probe" 2>/dev/null && exit 1; exit 7' - "$data"
if [ $? -ne 7 ]; then
    rm -f "$data/probe"
    echo "skipped: a data folder that cannot be written (none can be made here)"
else
    # The port of the run before: nothing to change.
    rm -f "$work/client-settings"
    run DISPLAY=:kx-test PATH="$stubs:$PATH" KX_BUILD_DIR="$pulled"
    check "read-only, current: success" '[ "$status" -eq 0 ]'
    check "read-only, current: the client started" '[ -s "$work/client-settings" ]'
    check "read-only, current: every file as it was" 'diff -r "$before" "$data" >/dev/null'
    if [ "$status" -ne 0 ]; then
        echo "$errors" >&2
    fi
    # What must change: the server list for another port, a file the build
    # no longer ships.
    for change in "new port" "dropped file"; do
        if [ "$change" = "new port" ]; then
            args=(--port "$(free_port)")
            said="run-local: could not write $data/config/servers.xml: "
        else
            args=(--port "$port")
            mv "$pulled/runtime/conf/ie_bk_white.html" "$work/dropped"
            said="run-local: could not remove $data/conf/ie_bk_white.html: "
        fi
        rm -f "$work/client-settings"
        run DISPLAY=:kx-test PATH="$stubs:$PATH" KX_BUILD_DIR="$pulled"
        check "read-only, $change: exit 1" '[ "$status" -eq 1 ]'
        check "read-only, $change: one line naming the file and why" \
            '[ "$lines" -eq 1 ] && [[ "$errors" == "$said"?* ]]'
        check "read-only, $change: the client not started" '[ ! -e "$work/client-settings" ]'
        check "read-only, $change: every file as it was" 'diff -r "$before" "$data" >/dev/null'
        if [ "$status" -ne 1 ]; then
            echo "$errors" >&2
        fi
    done
    mv "$work/dropped" "$pulled/runtime/conf/ie_bk_white.html"
fi
through=()
chmod -R u+w "$data"

# A write that fails part way, as on a full disk: the build's definitions
# grow past the size a file may have here. The data folder's copy stays
# whole and no temporary is left; the signal that would end the writer is
# ignored, so the write itself fails.
for i in $(seq 1 2000); do
    printf '<!-- a later build: line %s -->\n' "$i"
done >>"$pulled/runtime/conf/index_desc_qt.xml"
through=(bash -c 'trap "" XFSZ; ulimit -f 48; exec "$@"' -)
rm -f "$work/client-settings"
run DISPLAY=:kx-test PATH="$stubs:$PATH" KX_BUILD_DIR="$pulled"
check "write fails: exit 1" '[ "$status" -eq 1 ]'
check "write fails: one line" '[ "$lines" -eq 1 ]'
check "write fails: names the definitions and why" \
    '[[ "$errors" == "run-local: could not write $data/conf/index_desc_qt.xml: "?* ]]'
check "write fails: the client not started" '[ ! -e "$work/client-settings" ]'
check "write fails: every file as it was, no temporary left" 'diff -r "$before" "$data" >/dev/null'
through=()

# Once it can write again, the folder follows the build.
port=$(free_port)
args=(--port "$port")
run DISPLAY=:kx-test PATH="$stubs:$PATH" KX_BUILD_DIR="$pulled"
check "writable again: success" '[ "$status" -eq 0 ]'
check "writable again: every shipped file is the build's" '[ -z "$(stale_shipped_files "$pulled")" ]'
if [ "$status" -ne 0 ]; then
    echo "$errors" >&2
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "run-local.sh: no display, port in use, missing tool, server ends, server deaf, check only, client settings, data folder, data folder not writable: all as expected"
