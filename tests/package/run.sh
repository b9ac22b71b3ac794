#!/usr/bin/env bash
# The Debian package as a user receives it: packs the program of a Release build, checks the
# package with lintian, unpacks it into a scratch folder, checks what it holds, and runs the
# unpacked program under Xvfb. Usage: tests/package/run.sh [<release-build-dir>]
# (without a build folder, scripts/linux/package.sh builds build/linux-release itself).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root" || exit 1
failed=0
fail() {
    echo "FAIL $*"
    failed=$((failed + 1))
}

if [ $# -ge 1 ]; then
    build="$(cd "$1" && pwd)"
    deb="$(bash scripts/linux/package.sh --from "$build" | tail -n1)"
else
    build="$root/build/linux-release"
    deb="$(bash scripts/linux/package.sh | tail -n1)"
    cmake --build "$build" --target zentrivo-test-window >/dev/null
fi
if [ ! -f "$deb" ]; then
    echo "FAIL packing: no package was written"
    echo "0 passed, 1 failed"
    exit 1
fi
echo "--- $(basename "$deb") ($(du -k "$deb" | cut -f1) KB)"

# Errors fail; every other tag is shown, so that a new warning is seen in the log.
if ! lintian --fail-on error --display-info --tag-display-limit 0 "$deb"; then
    fail "lintian reports errors"
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
expected=(
    usr/bin/zentrivo
    usr/bin/zentrivo-activate
    usr/share/applications/app.zentrivo.desktop.desktop
    usr/share/doc/zentrivo/copyright
    usr/share/doc/zentrivo/changelog.gz
    usr/share/man/man1/zentrivo.1.gz
    usr/share/man/man1/zentrivo-activate.1.gz
    usr/share/gnome-shell/extensions/zentrivo@zentrivo.app/extension.js
    usr/share/gnome-shell/extensions/zentrivo@zentrivo.app/metadata.json
)
for size in 16 24 32 48 64 128 256 512; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/app.zentrivo.desktop.png")
done
for path in "${expected[@]}"; do
    [ -f "$scratch/$path" ] || fail "the package holds no /$path"
done
unexpected="$(cd "$scratch" && find . -type f | sed 's|^\./||' | sort |
    grep -vxF -f <(printf '%s\n' "${expected[@]}"))"
[ -z "$unexpected" ] || fail "the package holds files nobody asked for: $unexpected"
entry="$scratch/usr/share/applications/app.zentrivo.desktop.desktop"
desktop-file-validate "$entry" || fail "the menu entry is not a valid desktop entry"
grep -qx 'Exec=/usr/bin/zentrivo' "$entry" || fail "the menu entry does not start /usr/bin/zentrivo"
grep -qx 'Icon=app.zentrivo.desktop' "$entry" || fail "the menu entry names another icon"
grep -qx 'X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input' "$entry" ||
    fail "the menu entry does not ask KWin for its fake input, which moves the pointer on KDE"
# The GNOME Shell extension obeys only the program the package installs.
grep -q '"zentrivo-program": "/usr/bin/zentrivo"' \
    "$scratch/usr/share/gnome-shell/extensions/zentrivo@zentrivo.app/metadata.json" ||
    fail "the GNOME Shell extension does not name /usr/bin/zentrivo as the program it obeys"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libgtk-3-0 libwebkit2gtk-4.1-0 libayatana-appindicator3-1 libxtst6; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$(bash scripts/version.sh)" ] ||
    fail "the package's version is not VERSION's"
echo "package contents checked"

log="$(mktemp)"
(cd tests/e2e && NO_AT_BRIDGE=1 GTK_A11Y=none dbus-run-session -- \
    python3 "$root/tests/package/test_unpacked_program.py" "$build" "$scratch" >"$log" 2>&1)
grep -v -e '^dbus-daemon' -e 'SpiRegistry' "$log"
summary="$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n1)"
rm -f "$log"
if [ -z "$summary" ]; then
    fail "the unpacked program's tests ended without a summary"
    summary="0 passed, 0 failed"
fi
passed=$(echo "$summary" | cut -d' ' -f1)
failed=$((failed + $(echo "$summary" | cut -d' ' -f3)))
echo "$passed passed, $failed failed (package checks and the unpacked program)"
[ "$failed" -eq 0 ]
