#!/usr/bin/env bash
# Cross-builds the Windows program and its tests in the Release configuration that ships, packages
# it (package.sh), runs the tests under Wine and then the installer's own tests in a fresh Wine
# prefix. Prints ctest's summary and exits non-zero when any test failed.
#
# Environment: as build.sh (ZENTRIVO_WINDOWS_SOURCE, ZENTRIVO_WINDOWS_BUILD, ZENTRIVO_EMBED_TOOL,
# ZENTRIVO_WINDOWS_CMAKE_ARGS).
set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${ZENTRIVO_WINDOWS_BUILD:-$repo_root/build/windows}"

"$repo_root/scripts/windows/build.sh"
"$repo_root/scripts/windows/package.sh"

# The installer tests upgrade from an older installer of the same program.
version="$(bash "$repo_root/scripts/version.sh")"
installer="$repo_root/build/windows-release/Zentrivo-Setup-$version.exe"
older_version="0.0.1"
older_installer="$build/installer-tests/Zentrivo-Setup-$older_version.exe"
"$repo_root/scripts/windows/make-installer.sh" "$build/src/platform/windows/zentrivo.exe" \
    "$older_version" "$older_installer"

export WINEDEBUG=-all
export WINEARCH=win64
# The installers' Start menu shortcuts must not turn into menu entries of the Linux desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# A fresh Wine prefix: the persistent wineserver (so each test does not pay Wine's start-up) is
# booted once, and stopped and waited for before the X server goes away. No registry value or
# file of an earlier run can make a test pass.
boot_prefix() {
    rm -rf "$WINEPREFIX"
    # The server keeps to the prefix's folder, so the folder must exist before it starts.
    mkdir -p "$WINEPREFIX"
    wineserver -p
    # Wine's own services (services.exe, explorer.exe, ...) start here with their output sent to
    # /dev/null and stay up with the persistent server. Started later by a test instead, they would
    # inherit ctest's output pipe and keep it open, and ctest would wait for them forever.
    wine wineboot -i >/dev/null 2>&1 </dev/null
    # There is no window manager in the X server. Wine then waits two seconds for one on every
    # window it hides or destroys; windows Wine manages itself skip that wait.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null ||
        echo "warning: Wine's X11 driver setting failed; window tests will be slow" >&2
}

stop_prefix() {
    wineserver -k
    wineserver -w
}

run_under_wine() {
    set +e
    export WINEPREFIX="$build/wineprefix"
    boot_prefix
    ctest --test-dir "$build" --output-on-failure --timeout 600
    local status=$?
    # Each ctest test is one test program; its GoogleTest totals say how many cases ran.
    grep -hE '^\[  (PASSED|FAILED)  \] [0-9]+ tests?' "$build/Testing/Temporary/LastTest.log" || true
    stop_prefix

    # An installer changes the user's registry and folders: its tests get a prefix of their own.
    echo "Installer tests: $(basename "$installer") and an older $older_version to upgrade from"
    export WINEPREFIX="$build/installer-wineprefix"
    boot_prefix
    ZENTRIVO_INSTALLER="$(winepath -w "$installer")" ZENTRIVO_VERSION="$version" \
        ZENTRIVO_OLDER_INSTALLER="$(winepath -w "$older_installer")" \
        ZENTRIVO_OLDER_VERSION="$older_version" \
        timeout 900 wine "$build/tests/windows/zentrivo_windows_installer_tests.exe" </dev/null
    local installer_status=$?
    stop_prefix
    [[ $status -eq 0 && $installer_status -eq 0 ]]
    exit $?
}
# xvfb-run starts its command through /bin/sh, which drops exported bash functions: hand the
# functions over as text.
export build installer older_installer version older_version
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    bash -c "$(declare -f boot_prefix stop_prefix run_under_wine); run_under_wine"
