#!/bin/sh
# Installs the Debian packages that are missing for one purpose:
#   install-deps.sh demo   what scripts/demo.sh needs: CMake, make, GCC and pkg-config.
#   install-deps.sh test   (the default) everything the build and the tests need: besides those,
#                          clang with its sanitizer runtimes, GoogleTest, Google Benchmark,
#                          pytest, the documentation and packaging tools, cpp-httplib and
#                          nlohmann-json for tx390 web and Chromium with its driver, Selenium and
#                          a font for its browser tests, cppTango with PyTango for tx390-tango
#                          and its tests, Taurus and Xvfb for its form's screenshot, valgrind for
#                          the API's cost, clang-format for the formatting check, and for the
#                          Windows DLLs MinGW-w64 and Wine (32-bit Wine needs the i386
#                          architecture).
set -eu
demo_packages="cmake g++ make pkg-config"
test_packages="$demo_packages clang libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev
python3 python3-pytest binutils googletest g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386
wine64 doxygen graphviz help2man libcli11-dev libtomlplusplus-dev libedit-dev mypy python3-matplotlib python3-venv
python3-setuptools python3-pip dpkg-dev fakeroot file valgrind
libcpp-httplib-dev nlohmann-json3-dev python3-selenium chromium chromium-driver fonts-dejavu-core
libtango-dev python3-tango python3-taurus xvfb clang-format"
case "${1:-test}" in
    demo) packages=$demo_packages ;;
    test) packages=$test_packages ;;
    *)
        echo "usage: $0 [demo|test]" >&2
        exit 2
        ;;
esac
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
case "$missing" in
    *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
esac
# tango-common asks for the Tango database's host; the tests need none, and a loopback one
# keeps /etc/tangorc from naming this machine's network address.
case "$missing" in
    *tango*) echo "tango-common tango-common/tango-host string 127.0.0.1:10000" | debconf-set-selections ;;
esac
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
