#!/usr/bin/env bash
# Builds the Release program and writes what users download to build/windows-release/:
#   Zentrivo-Setup-<version>.exe       the per-user installer (scripts/windows/installer)
#   Zentrivo-<version>-portable.zip    the program alone, to run from any folder
# The version is the repository's (scripts/version.sh). The build folder is build.sh's.
set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${ZENTRIVO_WINDOWS_BUILD:-$repo_root/build/windows}"
out="$repo_root/build/windows-release"
version="$(bash "$repo_root/scripts/version.sh")"

"$repo_root/scripts/windows/build.sh" zentrivo

rm -rf "$out"
mkdir -p "$out/portable"
# The symbol table is of no use to users and doubles the download.
x86_64-w64-mingw32-strip -o "$out/portable/zentrivo.exe" "$build/src/platform/windows/zentrivo.exe"

"$repo_root/scripts/windows/make-installer.sh" "$out/portable/zentrivo.exe" "$version" \
    "$out/Zentrivo-Setup-$version.exe"
(cd "$out/portable" && zip -q -X "../Zentrivo-$version-portable.zip" zentrivo.exe)
rm -rf "$out/portable"
ls -l "$out"
