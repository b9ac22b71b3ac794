#!/usr/bin/env bash
# Cross-builds the Windows program (and its tests) in the Release configuration, the one that
# ships: test.sh tests what package.sh packages.
#
#   build.sh [TARGET...]    default: every target
#
#   ZENTRIVO_WINDOWS_SOURCE   CMake source folder; default: the repository root
#   ZENTRIVO_WINDOWS_BUILD    build folder; default build/windows
#   ZENTRIVO_EMBED_TOOL       host-built embedder; default build/tools/zentrivo-embed
#   ZENTRIVO_WINDOWS_CMAKE_ARGS  further CMake arguments
set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${ZENTRIVO_WINDOWS_BUILD:-$repo_root/build/windows}"
toolchain="$repo_root/cmake/toolchains/mingw-w64-x86_64.cmake"
source_dir="${ZENTRIVO_WINDOWS_SOURCE:-$repo_root}"

"$repo_root/scripts/windows/build-deps.sh"

# The page bundle and the embedder come from the host build (scripts/test.sh builds it first).
embed_tool="${ZENTRIVO_EMBED_TOOL:-$repo_root/build/tools/zentrivo-embed}"
if [[ ! -x "$embed_tool" || ! -f "$repo_root/ui/dist/index.html" ]]; then
    echo "The Windows build needs the host build first (build/tools/zentrivo-embed and ui/dist)." >&2
    exit 1
fi
cmake_args=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
            -DZENTRIVO_BUILD_UI=OFF -DZENTRIVO_BENCHMARKS=OFF -DZENTRIVO_LINUX_DESKTOP=OFF)
cmake_args+=(-DZENTRIVO_EMBED_TOOL="$embed_tool")
# shellcheck disable=SC2206 # the extra arguments are split on purpose
cmake_args+=(${ZENTRIVO_WINDOWS_CMAKE_ARGS:-})
cmake -S "$source_dir" -B "$build" -G Ninja "${cmake_args[@]}"
target_args=()
for target in "$@"; do
    target_args+=(--target "$target")
done
cmake --build "$build" "${target_args[@]}"
