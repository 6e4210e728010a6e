#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent and non-interactive; run as root (or through sudo).
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache mold pkg-config git python3
    clang libclang-rt-14-dev
    qtbase5-dev qtbase5-dev-tools libqt5svg5-dev libqt5webkit5-dev
    libboost-all-dev
    liblog4cxx-dev
    libtinyxml-dev
    libssl-dev openssl
    zlib1g-dev
    libsqlite3-dev sqlite3
    libgtest-dev libgmock-dev googletest
    libbenchmark-dev libqcustomplot-dev
    libxcb1-dev libxcb-xtest0-dev libfontconfig-dev
    xvfb xauth x11-utils x11-xserver-utils openbox trayer libfaketime
    fonts-wqy-microhei
    unicode-data bzip2
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
