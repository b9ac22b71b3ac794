#!/usr/bin/env bash
# Builds Zentrivo and starts it on the current X display. On a machine without a display it
# starts a virtual one and shows the program working there (see scripts/linux/demo.py).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# Only what building and running needs: the tests' and the Windows build's tools come with the
# test command.
bash scripts/install-deps.sh build-and-run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTRIVO_TESTS=OFF \
    -DZENTRIVO_BENCHMARKS=OFF
cmake --build build --parallel "$(nproc)" --target zentrivo zentrivo-sim zentrivo-test-window
export WEBKIT_DISABLE_COMPOSITING_MODE=1
if [ -n "${DISPLAY:-}" ] && xset q >/dev/null 2>&1; then
    exec build/src/platform/linux/zentrivo
fi
echo "No X display here: starting a virtual one (Xvfb with a compositor and a session bus)."
export NO_AT_BRIDGE=1 GTK_A11Y=none
exec dbus-run-session -- python3 scripts/linux/demo.py build build/demo-screenshots
