#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
    build-essential cmake ninja-build pkg-config git python3
    clang clang-format libclang-rt-14-dev libfuzzer-14-dev
    nlohmann-json3-dev libbrotli-dev brotli libpng-dev
    libgtest-dev libgmock-dev libbenchmark-dev
)
# The machine may bring its own Node.js; Debian's serves where there is none.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
# Lists that each part of the project keeps for itself, one package a line.
for list in "$root"/ui/apt-packages.txt "$root"/scripts/linux/apt-packages.txt \
            "$root"/scripts/windows/apt-packages.txt; do
    if [ -f "$list" ]; then
        while read -r name; do
            [ -n "$name" ] && [ "${name#\#}" = "$name" ] && packages+=("$name")
        done < "$list"
    fi
done

missing=()
for name in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" || missing+=("$name")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -o DPkg::Lock::Timeout=600
    apt-get install -y -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}"
fi
