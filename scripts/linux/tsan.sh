#!/usr/bin/env bash
# Builds the Linux platform tests with ThreadSanitizer and runs them on a virtual display, to find
# data races between the GTK main thread, the keyboard hook thread and the shortcut thread. Not
# part of the test command: it costs a build of its own. Reports go to stderr; the exit status is
# the tests' own, or 66 when a race was reported.
#   scripts/linux/tsan.sh [build folder]   (default: build-tsan)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dir="${1:-$root/build-tsan}"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZENTRIVO_SANITIZE_THREAD=ON -DZENTRIVO_BENCHMARKS=OFF
cmake --build "$dir" --parallel "$(nproc)" --target zentrivo_linux_platform_tests
# GLib and GTK synchronise through futexes and atomics that ThreadSanitizer does not see, and
# they are not built with it; the suppressions name those libraries only, never our code.
export TSAN_OPTIONS="suppressions=$root/tests/e2e/tsan-suppressions.txt exitcode=66 \
second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
exec "$root/tests/e2e/with-display.sh" "$dir/tests/linux/zentrivo_linux_platform_tests"
