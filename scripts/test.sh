#!/bin/sh
# The test command: installs what a fresh Debian machine lacks, builds every deliverable and runs
# every test: the Linux build, the same under AddressSanitizer + UndefinedBehaviorSanitizer and
# with clang, the libraries and their integration tests under ThreadSanitizer, a few seconds of
# each fuzz harness, and the 32-bit and 64-bit Windows DLLs with their tests under Wine (those
# compare with the Linux build, so it comes first).
set -eu
cd "$(dirname "$0")/.."

"$(dirname "$0")/install-deps.sh"

jobs=$(nproc 2>/dev/null || echo 2)
for preset in default sanitize clang tsan fuzz win32 win64; do
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    status=0
    ctest --preset "$preset" -j "$jobs" || status=$?
    case "$preset" in
        # Wine's server outlives the last program by a minute; end it now.
        win*) WINEPREFIX="$PWD/out/$preset/wineprefix" wineserver -k 2>/dev/null || true ;;
    esac
    [ "$status" -eq 0 ] || exit "$status"
    if [ "$preset" = default ]; then
        cmake --build --preset default --target docs
    fi
done
