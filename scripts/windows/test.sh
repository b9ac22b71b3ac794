#!/usr/bin/env bash
# Cross-builds the Windows program and its tests with mingw-w64 and runs the tests under Wine.
# Prints ctest's summary and exits with its status.
#
#   ZENTRIVO_WINDOWS_SOURCE   CMake source folder; default: the repository root when it wires in
#                             the Windows layer, else cmake/windows-standalone
#   ZENTRIVO_WINDOWS_BUILD    build folder; default build/windows
#   ZENTRIVO_EMBED_TOOL       host-built tool that embeds resources, handed to CMake when set
#   ZENTRIVO_WINDOWS_CMAKE_ARGS  further CMake arguments
set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${ZENTRIVO_WINDOWS_BUILD:-$repo_root/build/windows}"
toolchain="$repo_root/cmake/toolchains/mingw-w64-x86_64.cmake"

if [[ -n "${ZENTRIVO_WINDOWS_SOURCE:-}" ]]; then
    source_dir="$ZENTRIVO_WINDOWS_SOURCE"
elif [[ -f "$repo_root/CMakeLists.txt" ]] && grep -q 'tests/windows' "$repo_root/CMakeLists.txt"; then
    source_dir="$repo_root"
else
    source_dir="$repo_root/cmake/windows-standalone"
fi

"$repo_root/scripts/windows/build-deps.sh"

cmake_args=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Debug)
if [[ -n "${ZENTRIVO_EMBED_TOOL:-}" ]]; then
    cmake_args+=(-DZENTRIVO_EMBED_TOOL="$ZENTRIVO_EMBED_TOOL")
fi
# shellcheck disable=SC2206 # the extra arguments are split on purpose
cmake_args+=(${ZENTRIVO_WINDOWS_CMAKE_ARGS:-})
cmake -S "$source_dir" -B "$build" -G Ninja "${cmake_args[@]}"
cmake --build "$build"

# A fresh Wine prefix per run, so no registry value or file of an earlier run can make a test pass.
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
rm -rf "$WINEPREFIX"

# Everything that talks to Wine runs inside one X server: the persistent wineserver (so each test
# does not pay Wine's start-up) is booted once, ctest runs, and the server is stopped and waited
# for before the X server goes away.
run_under_wine() {
    set +e
    wineserver -p
    # Wine's own services (services.exe, explorer.exe, ...) start here with their output sent to
    # /dev/null and stay up with the persistent server. Started later by a test instead, they would
    # inherit ctest's output pipe and keep it open, and ctest would wait for them forever.
    wine wineboot -i >/dev/null 2>&1 </dev/null
    # There is no window manager in the X server. Wine then waits two seconds for one on every
    # window it hides or destroys; windows Wine manages itself skip that wait.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null ||
        echo "warning: Wine's X11 driver setting failed; window tests will be slow" >&2
    ctest --test-dir "$build" --output-on-failure --timeout 600
    local status=$?
    # Each ctest test is one test program; its GoogleTest totals say how many cases ran.
    grep -hE '^\[  (PASSED|FAILED)  \] [0-9]+ tests?' "$build/Testing/Temporary/LastTest.log" || true
    wineserver -k
    wineserver -w
    exit $status
}
# xvfb-run starts its command through /bin/sh, which drops exported bash functions: hand the
# function over as text.
export build
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    bash -c "$(declare -f run_under_wine); run_under_wine"
