#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing: the native
# toolchains (GCC, and clang with its sanitizer runtimes) and, for the Windows DLLs, MinGW-w64 and
# Wine (32-bit Wine needs the i386 architecture).
set -eu
packages="cmake g++ clang libclang-rt-dev make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
python3 python3-pytest binutils googletest g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386
wine64 doxygen graphviz help2man libcli11-dev libedit-dev mypy python3-matplotlib python3-venv python3-setuptools python3-pip dpkg-dev fakeroot file"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages:$missing (run as root, or install them with apt-get)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
