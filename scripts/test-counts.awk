# awk -f test-counts.awk <ctest --output-junit file>
# Prints "<tests> <passed> <failed> <skipped>" of one ctest run, counted as ctest itself counts:
# a test skipped by its SKIP_RETURN_CODE or SKIP_REGULAR_EXPRESSION, and a disabled one, is
# skipped; one that could not run (a missing program, a failed fixture) is failed, although the
# JUnit file calls it "notrun" too and ctest's own skipped attribute counts it there.
function attribute(line, name) {
    if (!match(line, name "=\"[^\"]*\"")) return ""
    return substr(line, RSTART + length(name) + 2, RLENGTH - length(name) - 3)
}
# A "notrun" test is told by the message of its <skipped> element, which follows it.
function settle_not_run() {
    if (not_run) failed++
    not_run = 0
}
/<testcase / {
    settle_not_run()
    tests++
    status = attribute($0, "status")
    if (status == "run") passed++
    else if (status == "disabled") skipped++
    else if (status == "notrun") not_run = 1
    else failed++
    next
}
not_run && /<skipped / {
    if (attribute($0, "message") ~ /^SKIP_/) skipped++
    else failed++
    not_run = 0
}
END {
    settle_not_run()
    printf "%d %d %d %d\n", tests, passed, failed, skipped
}
