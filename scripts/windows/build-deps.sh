#!/usr/bin/env bash
# Builds the third-party libraries the Windows cross build needs into build/windows-deps:
#   header-only/nlohmann  symlink to the host's header-only nlohmann/json
#   include/brotli, lib/libbrotlidec.a, lib/libbrotlicommon.a   Brotli's decoder, built from
#                         Debian's brotli source package (Debian ships no mingw build of it)
#   GoogleTest            built from /usr/src/googletest with the cross toolchain
# Nothing third-party is committed: sources are fetched by apt into build/ and built there.
# A finished prefix is reused; delete build/windows-deps to rebuild it.
set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
prefix="${ZENTRIVO_WINDOWS_DEPS:-$repo_root/build/windows-deps}"
work="$repo_root/build/windows-deps-src"
toolchain="$repo_root/cmake/toolchains/mingw-w64-x86_64.cmake"
stamp="$prefix/.complete"
cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-gcc-ar-posix

if [[ -f "$stamp" ]]; then
    echo "windows deps: using $prefix"
    exit 0
fi

rm -rf "$prefix" "$work"
mkdir -p "$prefix/header-only" "$prefix/include" "$prefix/lib" "$work"

ln -s /usr/include/nlohmann "$prefix/header-only/nlohmann"

# apt only hands out source packages from deb-src lines. A private configuration (own sources
# list, own lists and cache folders) keeps the machine's apt setup untouched; the Release files
# are still checked against Debian's keyring, and the source files against the signed index.
fetch_brotli_source() {
    local apt_dir="$work/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
    local suite
    suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    cat >"$apt_dir/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite-updates main
SOURCES
    local apt_options=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "Debug::NoLocking=1"
        -o "APT::Sandbox::User=root"
    )
    apt-get "${apt_options[@]}" update -qq
    (cd "$work" && apt-get "${apt_options[@]}" source -qq brotli)
}

build_brotli_decoder() {
    local source
    source="$(find "$work" -maxdepth 1 -type d -name 'brotli-*' | head -n 1)"
    [[ -n "$source" ]] || { echo "brotli source not found in $work" >&2; exit 1; }
    local objects="$work/brotli-objects"
    mkdir -p "$objects/common" "$objects/dec"
    local part file
    for part in common dec; do
        for file in "$source"/c/$part/*.c; do
            "$cc" -O2 -I"$source/c/include" -c "$file" -o "$objects/$part/$(basename "${file%.c}").o"
        done
    done
    "$ar" rcs "$prefix/lib/libbrotlicommon.a" "$objects"/common/*.o
    "$ar" rcs "$prefix/lib/libbrotlidec.a" "$objects"/dec/*.o
    mkdir -p "$prefix/include/brotli"
    cp "$source"/c/include/brotli/{decode.h,port.h,types.h,shared_dictionary.h} "$prefix/include/brotli/" 2>/dev/null ||
        cp "$source"/c/include/brotli/{decode.h,port.h,types.h} "$prefix/include/brotli/"
}

build_googletest() {
    cmake -S /usr/src/googletest -B "$work/googletest" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF >/dev/null
    cmake --build "$work/googletest" >/dev/null
    cmake --install "$work/googletest" >/dev/null
}

fetch_brotli_source
build_brotli_decoder
build_googletest
touch "$stamp"
echo "windows deps: built into $prefix"
