#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan in build-fuzz and runs each for about
# 30 seconds from its seed corpus. Exits non-zero when a target crashes or fails to build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
build="$root/build-fuzz"
seconds="${ZENTRIVO_FUZZ_SECONDS:-30}"
targets=(config_reader command_dispatch)

extra=()
[ -n "${ZENTRIVO_UI_DIST:-}" ] && extra+=("-DZENTRIVO_UI_DIST=$ZENTRIVO_UI_DIST")
[ -n "${ZENTRIVO_APP_RESOURCES:-}" ] && extra+=("-DZENTRIVO_APP_RESOURCES=$ZENTRIVO_APP_RESOURCES")

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZENTRIVO_FUZZ=ON -DZENTRIVO_SANITIZE=ON -DZENTRIVO_LINUX_DESKTOP=OFF \
    -DZENTRIVO_BENCHMARKS=OFF -DZENTRIVO_BUILD_UI=OFF "${extra[@]}"
cmake --build "$build" --parallel "$(nproc)" \
    --target "${targets[@]/#/zentrivo_fuzz_}"

status=0
for target in "${targets[@]}"; do
    echo "--- fuzzing $target for $seconds s"
    # New inputs go to a scratch folder so that the committed seeds stay small and reviewed.
    work="$build/fuzz-corpus/$target"
    artifacts="$build/fuzz-artifacts/$target/"
    mkdir -p "$work" "$artifacts"
    if ! "$build/tests/fuzz/zentrivo_fuzz_$target" -max_total_time="$seconds" \
        -artifact_prefix="$artifacts" -print_final_stats=1 \
        "$work" "$root/tests/fuzz/corpus/$target"; then
        echo "--- $target FAILED; the crashing input is in $artifacts"
        status=1
    fi
done
exit $status
