#!/usr/bin/env bash
# Installs the Debian packages a purpose needs on a fresh Debian 12 machine, from the lists in
# scripts/packages/ (one package a line): build-and-run, tests, windows, packaging.
#   install-deps.sh                  every list: what the test command needs
#   install-deps.sh build-and-run    only what building and running the Linux program needs
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
lists_dir="$root/scripts/packages"

purposes=("$@")
if [ ${#purposes[@]} -eq 0 ]; then
    purposes=(build-and-run tests windows packaging)
fi

packages=()
for purpose in "${purposes[@]}"; do
    list="$lists_dir/$purpose.txt"
    if [ ! -f "$list" ]; then
        echo "install-deps.sh: no package list \"$purpose\" (scripts/packages/$purpose.txt)" >&2
        exit 2
    fi
    while read -r name; do
        [ -n "$name" ] && [ "${name#\#}" = "$name" ] && packages+=("$name")
    done <"$list"
done
# The page build needs Node.js and npm; the machine may bring its own, Debian's serves where
# there is none.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for name in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" || missing+=("$name")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -o DPkg::Lock::Timeout=600
    apt-get install -y -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}"
fi
