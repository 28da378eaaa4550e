#!/bin/sh
# Builds the demo and the simulated board and runs the axdemo console program on the simulated board in real time:
# the board is found, axis 1 moves, and you can type commands ("1TP", "2DH", ...); Z ends it.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)" --target axdemo tx390sim >/dev/null
TX390_BUS=sim TX390_SIM="${TX390_SIM:-mode=realtime}" exec out/default/bin/axdemo
