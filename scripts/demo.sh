#!/bin/sh
# Builds the demo and the simulated board (preset demo: no tests, so only CMake, make, GCC and
# pkg-config are installed) and runs the axdemo console program on the simulated board in real
# time: the board is found, axis 1 moves, and you can type commands ("1TP", "2DH", ...); Z ends it.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh demo
cmake --preset demo >/dev/null
cmake --build --preset demo -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
TX390_BUS=sim TX390_SIM="${TX390_SIM:-mode=realtime}" exec out/demo/bin/axdemo
