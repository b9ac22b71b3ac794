#!/usr/bin/env bash
# Builds Zentrivo and starts it: for now the headless zentrivo-sim, driven by JSON lines on
# standard input (docs/SIM.md), with a fresh application-data folder of its own.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
sim=build/src/platform/sim/zentrivo-sim
if [ ! -x "$sim" ]; then
    echo "zentrivo-sim was not built (see the cmake output above for what the core still lacks)" >&2
    exit 1
fi
appdata="${ZENTRIVO_SIM_APPDATA:-$(mktemp -d -t zentrivo-appdata.XXXXXX)}"
mkdir -p "$appdata"
echo "Starting zentrivo-sim with the application-data folder $appdata" >&2
echo "Type one JSON object per line (docs/SIM.md), e.g. {\"start\": {}} then {\"state\": {}}" >&2
exec "$sim" --appdata "$appdata"
