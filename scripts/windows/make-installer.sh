#!/usr/bin/env bash
# Compiles the per-user installer with NSIS (makensis, Debian package nsis).
#
#   make-installer.sh PROGRAM VERSION OUTFILE
#
# PROGRAM is the built zentrivo.exe, VERSION the version the installer records (package.sh gives
# the repository's; the installer tests build an older one to upgrade from).
set -euo pipefail

if [[ $# -ne 3 ]]; then
    echo "usage: $0 PROGRAM VERSION OUTFILE" >&2
    exit 2
fi
program="$1"
version="$2"
outfile="$3"
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

if [[ ! "$version" =~ ^[0-9]+(\.[0-9]+){0,3}([-+][0-9A-Za-z.-]+)?$ ]]; then
    echo "\"$version\" is not a version of the form 1.2.3 (optionally with a -suffix)" >&2
    exit 1
fi
if [[ ! -f "$program" ]]; then
    echo "No program to package at $program" >&2
    exit 1
fi
# The file's version resource takes four numbers: the leading ones, padded with zeros.
numbers="${version%%[-+]*}"
IFS=. read -r -a parts <<<"$numbers"
while [[ ${#parts[@]} -lt 4 ]]; do
    parts+=(0)
done
numeric_version="$(IFS=.; echo "${parts[*]}")"

mkdir -p "$(dirname "$outfile")"
makensis -V2 -WX -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DNUMERIC_VERSION="$numeric_version" \
    -DPROGRAM="$(realpath "$program")" -DICON="$repo_root/icons/icon.ico" \
    -DOUTFILE="$(realpath -m "$outfile")" \
    "$repo_root/scripts/windows/installer/zentrivo.nsi"
