#!/usr/bin/env bash
# Installs the dependencies, builds the local quote server, the command-line
# check and kxterminal, starts kx-quote-server on 127.0.0.1 with the source
# tree's runtime and logs in to it once with kx-quote-check. Then it starts
# kxterminal on a data folder of its own in the build folder, with the
# settings of scripts/run-local-client.ini (no host but the loopback is
# asked), and keeps the server running until kxterminal ends. With --check-only it stops after the
# check and needs no display.
#
#   bash scripts/run-local.sh [--port N] [--seed N] [--clock stepped|wall] [--step-seconds N]
#                             [--accounts FILE] [--check-only]
#
# Each failure says what went wrong in one line starting with "run-local:":
# no display (exit 2, as for a wrong option), a port in use, a build tool
# missing, a build that fails, a server that does not start or does not
# listen, a check that fails, a file of the client's data folder that
# cannot be written (exit 1).
set -euo pipefail
cd "$(dirname "$0")/.."

port=9610
seed=7
clock=()
accounts=()
check_only=0
usage="usage: $0 [--port N] [--seed N] [--clock stepped|wall] [--step-seconds N] [--accounts FILE] [--check-only]"
fail() {
    echo "run-local: $1" >&2
    exit "${2:-1}"
}
while [ $# -gt 0 ]; do
    case "$1" in
        --port|--seed|--clock|--step-seconds|--accounts)
            if [ $# -lt 2 ]; then
                echo "$usage" >&2
                exit 2
            fi ;;
    esac
    case "$1" in
        --port) port="$2"; shift 2 ;;
        --seed) seed="$2"; shift 2 ;;
        --clock|--step-seconds) clock+=("$1" "$2"); shift 2 ;;
        --accounts) accounts=(--accounts "$(realpath "$2")"); shift 2 ;;
        --check-only) check_only=1; shift ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "$usage" >&2
    exit 2
fi

# Before anything is installed or built: what cannot work anyway.
if [ "$check_only" -eq 0 ] && [ -z "${DISPLAY:-}" ]; then
    fail "no display (DISPLAY is not set) for kxterminal; run the server's check alone with --check-only, or the client under a virtual display: xvfb-run -a bash scripts/run-local.sh" 2
fi
# Something answering on the port would be taken for the server.
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    fail "port $port on 127.0.0.1 is in use; stop what listens there or choose another with --port N"
fi

bash scripts/install-deps.sh

for tool in cmake ninja c++; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        fail "build tool $tool not found on PATH; install the build tools with: sudo bash scripts/install-deps.sh"
    fi
done

build_dir=${KX_BUILD_DIR:-build}
jobs=${KX_JOBS:-$(nproc)}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || fail "cmake could not configure $build_dir"
targets=(kx-quote-server kx-quote-check)
if [ "$check_only" -eq 0 ]; then
    targets+=(kxterminal kx_runtime)
fi
cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}" || fail "the build failed (see above)"

server="$build_dir/tests/peers/server/kx-quote-server"
check="$build_dir/tests/peers/server/kx-quote-check"

"$server" --port "$port" --seed "$seed" "${clock[@]}" "${accounts[@]}" runtime &
server_pid=$!
# The server stops on the signal; the script ends once it has.
stop_server() {
    kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    true
}
trap stop_server EXIT

# Wait until the server listens (or has died).
listening=0
for _ in $(seq 1 50); do
    if ! kill -0 "$server_pid" 2>/dev/null; then
        status=0
        wait "$server_pid" || status=$?
        fail "kx-quote-server did not start (exit code $status; see its lines above)"
    fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        listening=1
        break
    fi
    sleep 0.1
done
if [ "$listening" -eq 0 ]; then
    fail "kx-quote-server did not listen on 127.0.0.1:$port within 5 seconds"
fi

"$check" --port "$port" runtime || fail "kx-quote-check could not log in to kx-quote-server or read its values"

if [ "$check_only" -eq 1 ]; then
    exit 0
fi
# The client's own data folder. What the build ships (the definitions, the
# schemas with the drawn skin, the server list, every other file of its
# runtime tree) is brought up to the build's on each run, and a file an
# earlier run shipped that the build no longer has goes. What the client and
# the user made stays: users/ (accounts, their pages, sectors, indicator
# groups and settings, the quote store), log/, the picture lists the client
# writes at its start, and config/client.ini once the user has changed it
# (see update_client_settings).
data="$build_dir/kxterminal-data"
runtime="$build_dir/runtime"
record="$data/.run-local"

# A file there is written only when what it should hold differs, and whole:
# each goes first into a temporary beside it, and only once every one is
# written do they take the files' places. A folder that is current is not
# written at all, so the client also starts on a full or read-only disk; one
# whose files cannot be written stays as it was.
temporaries=()
made_dirs=()
discard() {
    local i
    for ((i = 0; i < ${#temporaries[@]}; i += 2)); do
        rm -f "${temporaries[i]}"
    done
    for ((i = ${#made_dirs[@]} - 1; i >= 0; i--)); do
        rmdir "${made_dirs[i]}" 2>/dev/null || true
    done
    temporaries=()
    made_dirs=()
}
trap 'discard; stop_server' EXIT
# Stops with what could not be done ($1) and the reason the tool gave at the
# end of its message ($2), once the temporaries are gone.
cannot() {
    local reason=${2##*$'\n'}
    reason=${reason##*: }
    discard
    fail "could not $1: ${reason:-no reason given}"
}
# Makes the folder $1 and those above it that are missing.
make_dir() {
    local dir=$1 missing=() out
    while [ ! -d "$dir" ]; do
        missing=("$dir" ${missing[@]+"${missing[@]}"})
        dir=$(dirname "$dir")
    done
    for dir in ${missing[@]+"${missing[@]}"}; do
        out=$(mkdir "$dir" 2>&1) || cannot "create $dir" "$out"
        made_dirs+=("$dir")
    done
}
# Readies the file $1 to hold what the command after $2 prints, when it does
# not already. The file keeps its mode; a new one takes that of the file $2
# (of 0666 when none is named), less the umask, as a copy would.
stage() {
    local file=$1 like=$2 tmp out mode
    shift 2
    if [ -f "$file" ] && cmp -s "$file" <("$@"); then
        return 0
    fi
    make_dir "$(dirname "$file")"
    tmp=$(mktemp "$(dirname "$file")/.$(basename "$file").XXXXXX" 2>&1) || cannot "write $file" "$tmp"
    temporaries+=("$tmp" "$file")
    out=$("$@" 2>&1 >"$tmp") || cannot "write $file" "$out"
    if [ -e "$file" ]; then
        out=$(chmod --reference="$file" "$tmp" 2>&1) || cannot "write $file" "$out"
    else
        mode=666
        if [ -n "$like" ]; then
            mode=$(stat -c %a "$like")
        fi
        out=$(chmod "$(printf '%o' $((0$mode & ~0$(umask))))" "$tmp" 2>&1) || cannot "write $file" "$out"
    fi
}
# Puts every readied file in its place.
commit() {
    local i out
    for ((i = 0; i < ${#temporaries[@]}; i += 2)); do
        out=$(mv -fT "${temporaries[i]}" "${temporaries[i + 1]}" 2>&1) ||
            cannot "write ${temporaries[i + 1]}" "$out"
    done
    temporaries=()
    made_dirs=()
}

# The list of what was shipped, in one collation whatever the locale of the
# run that wrote it.
shipped=$(cd "$runtime" && find . -type f ! -path ./config/client.ini | LC_ALL=C sort)
if [ -f "$record/shipped" ]; then
    while IFS= read -r gone; do
        case "$gone" in
            *..*) ;;
            ./*)
                if [ -f "$data/$gone" ]; then
                    out=$(rm -f "$data/$gone" 2>&1) || cannot "remove $data/${gone#./}" "$out"
                fi ;;
        esac
    done < <(LC_ALL=C comm -23 "$record/shipped" <(printf '%s\n' "$shipped"))
fi
while IFS= read -r -d '' file; do
    file=${file#./}
    if [ "$file" = config/servers.xml ]; then
        # With this run's port.
        stage "$data/$file" "$runtime/$file" \
            sed "s/port=\"[0-9]*\" checked=\"1\"/port=\"$port\" checked=\"1\"/" "$runtime/$file"
    else
        stage "$data/$file" "$runtime/$file" cat "$runtime/$file"
    fi
done < <(cd "$runtime" && find . -type f ! -path ./config/client.ini -print0)
stage "$record/shipped" "" printf '%s\n' "$shipped"

# config/client.ini: the build's settings followed by those of
# scripts/run-local-client.ini, which keep every request on the loopback.
# The record holds what the last run wanted there. The client never writes
# the file, so one that differs from the record was changed by hand (or by
# a run of this script before it kept a record): it is kept, with the
# loopback settings added once, and the script says so when what it wants
# there has changed since the last run.
settings="$data/config/client.ini"
wanted_settings() {
    cat "$runtime/config/client.ini" && printf '\n' && cat scripts/run-local-client.ini
}
with_loopback_settings() {
    cat "$settings" && printf '\n' && cat scripts/run-local-client.ini
}
kept_notice=
update_client_settings() {
    local written="$record/client.ini"
    if [ ! -f "$settings" ] || { [ -f "$written" ] && cmp -s "$settings" "$written"; }; then
        stage "$settings" "" wanted_settings
    elif ! cmp -s "$settings" <(wanted_settings); then
        if [ ! -f "$written" ] || ! cmp -s "$written" <(wanted_settings); then
            kept_notice="run-local: $settings differs from what this script wrote there and is kept as it is;"
            kept_notice+=" the build's settings are in $runtime/config/client.ini"
        fi
        if ! grep -q '^webHost=http://127\.0\.0\.1' "$settings"; then
            stage "$settings" "" with_loopback_settings
        fi
    fi
    stage "$written" "" wanted_settings
}
update_client_settings
commit
if [ -n "$kept_notice" ]; then
    echo "$kept_notice"
fi
echo "run-local: kx-quote-server serves 127.0.0.1:$port; starting kxterminal on $data"
"$build_dir/src/app/kxterminal" "$data"
