#!/usr/bin/env bash
# Runs one command against a fresh virtual X server (1920x1080, kept alive between clients) and
# a private session bus, and ends both afterwards. Usage: with-display.sh COMMAND [ARGS...]
set -euo pipefail
width="${ZENTRIVO_TEST_SCREEN:-1920x1080}"
display_file="$(mktemp)"
Xvfb -displayfd 5 -screen 0 "${width}x24" -noreset -nolisten tcp 5>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    sleep 0.05
done
if [ ! -s "$display_file" ]; then
    echo "Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$display_file")"
export NO_AT_BRIDGE=1 GTK_A11Y=none
export GDK_BACKEND=x11
dbus-run-session -- "$@"
