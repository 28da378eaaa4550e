"""Every label a GoogleTest program is registered with reaches each of its cases: the presets
select tests by label (clang: unit, sim-fast, api; tsan: sim-fast), and a case that lost one
would silently not run there.

    labels_check.py CTEST BUILD_DIR
"""

import json
import subprocess
import sys

# A registered program's case names begin so, and each case carries these labels.
EXPECTED = {
    "c.Protocol.": {"unit", "c"},
    "a.Protocol.": {"unit", "a"},
    "api.Generations/": {"api", "sim-fast"},
}


def labels_of(test):
    for prop in test.get("properties", []):
        if prop["name"] == "LABELS":
            return set(prop["value"])
    return set()


def main(ctest, build):
    listing = json.loads(subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                                        check=True, capture_output=True, text=True).stdout)
    failures = []
    for prefix, labels in EXPECTED.items():
        cases = [t for t in listing["tests"] if t["name"].startswith(prefix)]
        if not cases:
            failures.append(f"no test is named {prefix}...")
        for case in cases:
            missing = labels - labels_of(case)
            if missing:
                failures.append(f"{case['name']} lacks {sorted(missing)}")
    for failure in failures[:20]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
