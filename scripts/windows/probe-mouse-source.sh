#!/usr/bin/env bash
# Builds bench/windows/mouse_source_probe.cpp with the cross compiler and runs it under Wine in a
# private X server and Wine prefix: the measurement that chose the Windows hook's mouse source.
#
#   probe-mouse-source.sh [BUILD_DIR]    default: build/windows-probe
set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-$repo_root/build/windows-probe}"
mkdir -p "$out"
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror -static \
    "$repo_root/bench/windows/mouse_source_probe.cpp" -o "$out/mouse_source_probe.exe" -lwinmm

export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="$out/wineprefix"
export out
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
    mkdir -p "$WINEPREFIX"
    wineserver -p
    wine wineboot -i >/dev/null 2>&1 </dev/null
    wine "$out/mouse_source_probe.exe" </dev/null
    status=$?
    wineserver -k
    wineserver -w
    exit $status'
