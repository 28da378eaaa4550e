#!/bin/sh
# The test command: installs what a fresh Debian machine lacks, builds every deliverable and runs
# every test: the Linux build, the same under AddressSanitizer + UndefinedBehaviorSanitizer and
# with clang, the libraries and their integration tests under ThreadSanitizer, a few seconds of
# each fuzz harness, and the 32-bit and 64-bit Windows DLLs with their tests under Wine (those
# compare with the Linux build, so it comes first).
#
# It stops at the first preset whose build or tests fail, and ends with one line per preset run
# (its tests, passed, failed, skipped, seconds) and the total line "N passed, N failed".
#   TX390_TEST_PRESETS  the presets to run, in order (default: all of them, as above)
#   TX390_TEST_JOBS     parallel build and test jobs (default: the number of processors)
#   TX390_TEST_TIDY     1: remove a preset's build tree once its tests have passed, but the
#                       default's, which the Windows presets compare with (for a machine that is
#                       thrown away after, whose disk may be small: all the trees and the Wine
#                       prefix together take about 4 GB)
set -eu
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

presets=${TX390_TEST_PRESETS:-default sanitize clang tsan fuzz win32 win64}
jobs=${TX390_TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}
summary=""
total_passed=0
total_failed=0

# Appends one line to the summary.
note() {
    summary="$summary$1
"
}

finish() {
    echo
    echo "Summary:"
    printf '%s' "$summary"
    # A full disk fails builds and Wine in ways that do not say so.
    df -Pk out 2>/dev/null | awk 'NR == 2 { printf "disk: %d MB free where out/ is\n", $4 / 1024 }'
    echo "$total_passed passed, $total_failed failed"
    exit "$1"
}

# Runs the preset's tests and notes their counts; fails when ctest does.
run_tests() {
    preset=$1
    results="$PWD/out/$preset/test-results.xml"
    rm -f "$results"
    start=$(date +%s)
    status=0
    ctest --preset "$preset" -j "$jobs" --output-junit "$results" || status=$?
    seconds=$(($(date +%s) - start))
    case "$preset" in
        # Wine's server outlives the last program by a minute; end it now.
        win*) WINEPREFIX="$PWD/out/wineprefix" wineserver -k 2>/dev/null || true ;;
    esac
    if [ ! -s "$results" ]; then
        note "$preset: ctest failed with status $status and wrote no results, $seconds s"
        return 1
    fi
    # shellcheck disable=SC2046  # four numbers
    set -- $(awk -f scripts/test-counts.awk "$results")
    note "$preset: $1 tests, $2 passed, $3 failed, $4 skipped, $seconds s"
    total_passed=$((total_passed + $2))
    total_failed=$((total_failed + $3))
    if [ "$status" -ne 0 ] && [ "$3" -eq 0 ]; then
        note "$preset: ctest failed with status $status"
    fi
    return "$status"
}

for preset in $presets; do
    if ! cmake --preset "$preset"; then
        note "$preset: the configure step failed"
        finish 1
    fi
    if ! cmake --build --preset "$preset" -j "$jobs"; then
        note "$preset: the build failed"
        finish 1
    fi
    status=0
    run_tests "$preset" || status=$?
    [ "$status" -eq 0 ] || finish "$status"
    if [ "${TX390_TEST_TIDY:-0}" = 1 ] && [ "$preset" != default ]; then
        rm -rf "out/$preset"
    fi
    if [ "$preset" = default ] && ! cmake --build --preset default --target docs; then
        note "default: the documentation build failed"
        finish 1
    fi
done
finish 0
