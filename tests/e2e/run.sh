#!/usr/bin/env bash
# End-to-end tests of the real Linux program: every test file runs in its own session bus (and
# every test on its own fresh Xvfb). Usage: tests/e2e/run.sh <build-dir>
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: run.sh <build-dir>}" && pwd)"
program="$build/src/platform/linux/zentrivo"
if [ ! -x "$program" ]; then
    echo "no $program: the program is built once the application shell is in the tree"
    echo "0 passed, 1 failed"
    exit 1
fi
passed=0
failed=0
for file in "$here"/test_*.py; do
    echo "--- $(basename "$file")"
    # Into a file, not a pipe: a helper that the session bus started may outlive the test.
    log="$(mktemp)"
    (cd "$here" && NO_AT_BRIDGE=1 GTK_A11Y=none dbus-run-session -- python3 "$file" "$build" \
        >"$log" 2>&1)
    output="$(grep -v -e '^dbus-daemon' -e 'SpiRegistry' "$log")"
    rm -f "$log"
    echo "$output" | grep -v -E '^[0-9]+ passed, [0-9]+ failed$'
    summary="$(echo "$output" | grep -E '^[0-9]+ passed, [0-9]+ failed$' | tail -n1)"
    if [ -z "$summary" ]; then
        echo "FAIL $(basename "$file"): ended without a summary"
        failed=$((failed + 1))
        continue
    fi
    passed=$((passed + $(echo "$summary" | cut -d' ' -f1)))
    failed=$((failed + $(echo "$summary" | cut -d' ' -f3)))
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
