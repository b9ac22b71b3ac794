#!/usr/bin/env bash
# Builds the Release program and packs it as a Debian package:
#   build/linux-release/zentrivo_<version>_<arch>.deb
# with the program in /usr/bin, its menu entry and icons, the copyright file and a changelog;
# the dependencies come from the binary (dpkg-shlibdeps).
#
# Usage: package.sh [--from BUILD-DIR]
#   --from  pack the program of a Release tree that is already built (the test command's main
#           build) instead of configuring and building build/linux-release.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
here="$root/scripts/linux/package"
version="$(bash scripts/version.sh)"
out="$root/build/linux-release"
build="$out"

case "${1:-}" in
--from)
    build="$(cd "${2:?usage: package.sh [--from BUILD-DIR]}" && pwd)"
    ;;
"") ;;
*)
    echo "usage: package.sh [--from BUILD-DIR]" >&2
    exit 2
    ;;
esac

cache_value() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}

if [ "$build" = "$out" ]; then
    cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTRIVO_TESTS=OFF \
        -DZENTRIVO_BENCHMARKS=OFF
    cmake --build "$out" --target zentrivo zentrivo-activate --parallel "$(nproc)"
fi
if [ "$(cache_value CMAKE_BUILD_TYPE)" != "Release" ]; then
    echo "$build is a '$(cache_value CMAKE_BUILD_TYPE)' build; the package ships a Release build" >&2
    exit 1
fi
if [ "$(cache_value CMAKE_PROJECT_VERSION)" != "$version" ]; then
    echo "$build was configured for version $(cache_value CMAKE_PROJECT_VERSION), VERSION says" \
        "$version: configure it again" >&2
    exit 1
fi
for built in zentrivo zentrivo-activate; do
    if [ ! -x "$build/src/platform/linux/$built" ]; then
        echo "$build holds no built program (src/platform/linux/$built)" >&2
        exit 1
    fi
done

arch="$(dpkg --print-architecture)"
deb="$out/zentrivo_${version}_${arch}.deb"
stage="$out/package-root"
work="$out/package-work"
rm -rf "$stage" "$work"
mkdir -p "$stage/DEBIAN" "$work/debian"
umask 022

# The files, as the build's install rules lay them out under /usr.
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
program="$stage/usr/bin/zentrivo"
# The hand-over alone, which a compositor's binding starts on each tap where it can do no more.
helper="$stage/usr/bin/zentrivo-activate"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$program" "$helper"
gzip -9n "$stage/usr/share/man/man1/zentrivo.1" "$stage/usr/share/man/man1/zentrivo-activate.1"

# The package's date is the last commit's, so that the same tree packs the same bytes.
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}"
export SOURCE_DATE_EPOCH="$epoch"
maintainer="The Zentrivo developers <packages@zentrivo.app>"

docs="$stage/usr/share/doc/zentrivo"
mkdir -p "$docs"
cp "$here/copyright" "$docs/copyright"
{
    echo "zentrivo ($version) unstable; urgency=medium"
    echo
    sed "s/@VERSION@/$version/g" "$here/changelog-entry"
    echo
    echo " -- $maintainer  $(LC_ALL=C date -u -R -d "@$epoch")"
} | gzip -9n >"$docs/changelog.gz"

# dpkg-shlibdeps reads the source package's control file from ./debian.
printf 'Source: zentrivo\n\nPackage: zentrivo\nArchitecture: any\n' >"$work/debian/control"
depends="$(cd "$work" && dpkg-shlibdeps -O -e"$program" -e"$helper" 2>"$work/shlibdeps.log" |
    sed -n 's/^shlibs:Depends=//p')"
if [ -z "$depends" ]; then
    cat "$work/shlibdeps.log" >&2
    echo "dpkg-shlibdeps found no dependencies" >&2
    exit 1
fi

find "$stage" -type d -exec chmod 0755 {} +
find "$stage/usr" -type f -exec chmod 0644 {} +
chmod 0755 "$program" "$helper"
installed_size="$(du -s -k --apparent-size "$stage/usr" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@MAINTAINER@/$maintainer/" \
    -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@DEPENDS@/$depends/" \
    "$here/control" >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) \
    >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -exec touch -h -d "@$epoch" {} +

dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
