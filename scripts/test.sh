#!/usr/bin/env bash
# Builds everything and runs every test, from a fresh Debian 12 machine. What CI runs.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
failed=()
passed=()

stage() {
    local name="$1"
    shift
    echo
    echo "=== $name"
    local start=$SECONDS
    if "$@"; then
        passed+=("$name")
        echo "=== $name: passed ($((SECONDS - start)) s)"
    else
        failed+=("$name")
        echo "=== $name: FAILED ($((SECONDS - start)) s)"
    fi
}

build_and_test() {
    local dir="$1"
    shift
    cmake -S . -B "$dir" -G Ninja "$@" &&
        cmake --build "$dir" --parallel "$jobs" &&
        ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 300
}

bash scripts/install-deps.sh || { echo "installing dependencies failed"; exit 1; }

stage "format" bash scripts/check-format.sh
# The main build is the Release build that the Debian package ships: what is tested is what
# users get, and the package stage below packs it instead of compiling everything once more.
stage "build and tests" build_and_test build -DCMAKE_BUILD_TYPE=Release -DZENTRIVO_TESTS=ON \
    -DZENTRIVO_BENCHMARKS=ON
stage "sanitizers (ASan+UBSan)" build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug \
    -DZENTRIVO_SANITIZE=ON -DZENTRIVO_BENCHMARKS=OFF -DZENTRIVO_LINUX_DESKTOP=OFF \
    -DZENTRIVO_BUILD_UI=OFF
if [ -f tests/fuzz/run.sh ]; then
    stage "fuzzers" bash tests/fuzz/run.sh
fi
if [ -f tests/pages/run.sh ]; then
    stage "pages in Chromium" bash tests/pages/run.sh build/screenshots
fi
if [ -f tests/e2e/run.sh ]; then
    stage "Linux program end to end" bash tests/e2e/run.sh build
    stage "Linux program soak (2 minutes)" python3 bench/linux/soak.py build --minutes 2
fi
if [ -f tests/wayland/run.sh ]; then
    stage "Linux program under Wayland (headless sway)" bash tests/wayland/run.sh build
fi
if [ -f tests/gnome/run.sh ]; then
    stage "Linux program under GNOME on Wayland (headless gnome-shell)" bash tests/gnome/run.sh build
fi
if [ -f tests/package/run.sh ]; then
    stage "Debian package" bash tests/package/run.sh build
fi
if [ -f scripts/windows/test.sh ]; then
    stage "Windows build under Wine" bash scripts/windows/test.sh
fi

echo
echo "Stages passed: ${passed[*]:-none}"
echo "Stages failed: ${failed[*]:-none}"
echo "${#passed[@]} passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
