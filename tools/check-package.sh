#!/usr/bin/env bash
# Builds the Debian package from a configured build folder (default build/release), installs it
# with apt-get, plays "level0" by self-play with the installed game from another folder, starts
# it as its desktop entry does, removes it, and checks that the system is as it was and that the
# player keeps only their preferences and photos. Runs as root (CI does).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
app_id=com.velvetina.salon
fail() { echo "check-package: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root: it installs and removes the package"
dpkg-query -W -f='${Status}' velvetina 2>/dev/null | grep -q "install ok installed" &&
    fail "velvetina is already installed; remove it first"

work=$(mktemp -d)
rm -f "$build"/velvetina_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(realpath "$build"/velvetina_*.deb)
echo "check-package: built $deb"

installed=0
cleanup() {
    # A failed check does not leave the package installed.
    if [ "$installed" -eq 1 ]; then DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velvetina >/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
# Everything outside the player's home and the package manager's own records.
snapshot() {
    local places=()
    for place in /usr /etc /opt /var/games /var/lib; do [ -d "$place" ] && places+=("$place"); done
    { find "${places[@]}" -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/lib/systemd \) \
        -prune -o -print 2>/dev/null || true; } | sort
}
snapshot > "$work/before"

installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get could not install $deb"; }
dpkg-query -W -f='${Status}\n' velvetina | grep -q "install ok installed" || fail "apt-get did not install $deb"

desktop=/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null
[ -f "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable icon installed"
version=$(velvetina --version)
grep -q "<release version=\"${version#velvetina }\"" "/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the store data has no release for $version"

# The player: a fresh home, a folder of their own, no display.
home="$work/home"
mkdir -p "$home" "$work/elsewhere"
player() { (cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$home" SDL_AUDIODRIVER=dummy "$@"); }

exec_line=$(sed -n 's/^Exec=//p' "$desktop")
out=$(player $exec_line --headless --scene level0 --autoplay --seed 7 --log-level debug 2>&1) ||
    fail "the installed game failed: $out"
grep -q "^autoplay: level0 complete after" <<<"$out" || fail "the installed game did not finish level0: $out"
grep -q "assets in /usr/share/velvetina" <<<"$out" || fail "the installed game did not use its installed assets: $out"
echo "check-package: installed game played level0 from another folder"

# The entry's Exec line as a menu runs it: with no display the game plays its demo.
out=$(player $exec_line --seed 7 2>&1) || fail "the desktop entry's Exec line failed: $out"
grep -q "^autoplay: MainScene complete after" <<<"$out" || fail "the desktop entry's demo did not finish: $out"
echo "check-package: the desktop entry's Exec line started the game"

# `cmake --install` to a prefix of its own gives a game that finds its assets the same way.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
out=$(player "$work/prefix/bin/velvetina" --headless --scene level0 --autoplay --seed 7 --log-level debug 2>&1) ||
    fail "the game installed under $work/prefix failed: $out"
grep -q "assets in $work/prefix/share/velvetina" <<<"$out" || fail "the game under $work/prefix missed its assets: $out"
echo "check-package: cmake --install to another prefix plays too"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velvetina >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get could not remove velvetina"; }
installed=0
if dpkg-query -W -f='${Status}\n' velvetina 2>/dev/null | grep -qv "not-installed"; then
    fail "velvetina is still known to dpkg after removal: $(dpkg-query -W -f='${Status}' velvetina)"
fi
snapshot > "$work/after"
if ! diff "$work/before" "$work/after" > "$work/changes"; then
    cat "$work/changes" >&2
    fail "installing and removing the package changed the system"
fi

# The player keeps their preferences and photos, and nothing else was written for them but the
# cache of rasterised pictures.
left=$(cd "$home" && find . -type f | sort)
grep -q "^./.config/velvetina/prefs.json$" <<<"$left" || fail "no preferences kept: $left"
grep -q "^./Pictures/Velvetina/.*\.png$" <<<"$left" || fail "no photos kept: $left"
others=$(grep -v -e "^./.config/velvetina/prefs.json$" -e "^./Pictures/Velvetina/[^/]*\.png$" \
    -e "^./.cache/velvetina/pictures/[0-9a-f]*\.raster$" <<<"$left" || true)
[ -z "$others" ] || fail "the game left other files in the player's home: $others"
echo "check-package: removed cleanly; the player kept their preferences and photos"
