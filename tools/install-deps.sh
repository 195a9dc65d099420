#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Velvetina.
# Runs apt-get as root, otherwise through sudo.
#   tools/install-deps.sh --web   also what the browser build and its tests need: Emscripten,
#                                 Chromium, its driver, Node.js and a deb-src entry for the sources.
set -euo pipefail

web=false
[ "${1:-}" = "--web" ] && web=true

packages=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
    libbox2d-dev nlohmann-json3-dev libspdlog-dev libcli11-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core time xdg-utils
    desktop-file-utils appstream dpkg-dev
    libegl1 libgl1-mesa-dri
    clang libclang-rt-14-dev
)
if $web; then
    packages+=(emscripten chromium chromium-driver nodejs dpkg-dev)
    # Node.js from elsewhere brings its own npm; Debian's comes apart.
    command -v npm >/dev/null || packages+=(npm)
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo_cmd=()
else
    sudo_cmd=(sudo)
fi

# The browser build compiles the libraries from Debian's source packages: a deb-src entry for
# every suite the deb entries name.
deb_src_list=/etc/apt/sources.list.d/velvetina-deb-src.sources
need_update=false
if $web && [ ! -f "$deb_src_list" ] && ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    stanzas=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
        /(^|\n)Types:([^\n]* )?deb( |\n|$)/ && !/(^|\n)Enabled: *no/ {
            sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
        /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    legacy=$(grep -hE '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' || true)
    if [ -n "$stanzas" ]; then
        printf '%s\n' "$stanzas" | "${sudo_cmd[@]}" tee "$deb_src_list" >/dev/null
    elif [ -n "$legacy" ]; then
        printf '%s\n' "$legacy" | "${sudo_cmd[@]}" tee "${deb_src_list%.sources}.list" >/dev/null
    fi
    need_update=true
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    $need_update && "${sudo_cmd[@]}" apt-get update -qq
    exit 0
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
