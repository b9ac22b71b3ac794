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

# The cross build cannot run the embedder it would build, and takes the page bundle as built: both
# come from the host. A fresh clone has neither, so they are built here, the embedder in the host
# build folder that scripts/test.sh uses (configured the same way, so that its later build reuses
# it) and the bundle by the page build.
host_build="$repo_root/build"
embed_tool="${ZENTRIVO_EMBED_TOOL:-$host_build/tools/zentrivo-embed}"
if [[ ! -x "$embed_tool" ]]; then
    if [[ -n "${ZENTRIVO_EMBED_TOOL:-}" ]]; then
        echo "ZENTRIVO_EMBED_TOOL names no program: $embed_tool" >&2
        exit 1
    fi
    echo "Building the host's resource embedder in $host_build"
    cmake -S "$repo_root" -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build "$host_build" --target zentrivo-embed
fi
if [[ ! -f "$repo_root/ui/dist/index.html" ]]; then
    echo "Building the page bundle (ui/dist)"
    "$repo_root/scripts/build-ui.sh"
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
