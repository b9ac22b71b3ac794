#!/usr/bin/env bash
# Builds Zentrivo and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
appdata="${ZENTRIVO_SIM_APPDATA:-$root/build/sim-appdata}"
mkdir -p "$appdata"
echo "Starting zentrivo-sim; type JSON lines (see docs/SIM.md), e.g. {\"start\": {}}"
exec build/src/platform/sim/zentrivo-sim --appdata "$appdata"
