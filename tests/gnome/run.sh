#!/usr/bin/env bash
# End-to-end tests under GNOME on Wayland: every test file starts its own headless gnome-shell 43
# sessions (tests/gnome/headless_gnome.py) with Zentrivo's Shell extension from the build, as the
# unprivileged test user when run as root. The witness comes from the Wayland tests.
# Usage: tests/gnome/run.sh <build-dir> [test file...]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: run.sh <build-dir> [test file...]}" && pwd)"
shift
for needed in tests/wayland/zentrivo-wl-witness src/platform/linux/gnome/extension/shell43; do
    if [ ! -e "$build/$needed" ]; then
        echo "no $build/$needed: build the tests (-DZENTRIVO_TESTS=ON) first"
        echo "0 passed, 1 failed"
        exit 1
    fi
done
for tool in gnome-shell gdbus dbus-daemon dbus-run-session setpriv; do
    if ! command -v "$tool" >/dev/null; then
        echo "no $tool: install scripts/packages/tests.txt (scripts/install-deps.sh tests)"
        echo "0 passed, 1 failed"
        exit 1
    fi
done
files=("$@")
[ ${#files[@]} -eq 0 ] && files=("$here"/test_*.py)
passed=0
failed=0
for file in "${files[@]}"; do
    echo "--- $(basename "$file")"
    # Into a file, not a pipe: a process a test started may outlive it and hold a pipe open.
    log="$(mktemp)"
    (cd "$here" && PYTHONPATH="$here/../wayland" timeout --kill-after=10 300 \
        python3 "$(realpath "$file")" "$build" </dev/null >"$log" 2>&1)
    status=$?
    grep -v -E '^[0-9]+ passed, [0-9]+ failed$' "$log"
    summary="$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n1)"
    rm -f "$log"
    if [ -z "$summary" ]; then
        echo "FAIL $(basename "$file"): ended without a summary (status $status)"
        failed=$((failed + 1))
        continue
    fi
    passed=$((passed + $(echo "$summary" | cut -d' ' -f1)))
    failed=$((failed + $(echo "$summary" | cut -d' ' -f3)))
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
