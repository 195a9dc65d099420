#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_image with nanosvg and stb_image,
# SDL2_mixer with stb_vorbis, FreeType, SDL2_ttf, Box2D) with Emscripten, from Debian's source
# packages at the versions the desktop build uses, and copies the header-only libraries beside
# them. The result is cached in a folder named after the versions; a later run finds it and
# builds nothing. The last line printed is that folder.
#
#   tools/build-web-deps.sh [CACHE_ROOT]
#
# CACHE_ROOT defaults to $VELVETINA_WEB_DEPS_CACHE, else ~/.cache/velvetina-web-deps (XDG honoured).
# Source packages need a deb-src entry: `tools/install-deps.sh --web` adds one.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache_root=${1:-${VELVETINA_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velvetina-web-deps}}
jobs=${VELVETINA_WEB_DEPS_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

toolchain=$(dirname "$(readlink -f "$(command -v emcc)")")/cmake/Modules/Platform/Emscripten.cmake
[ -f "$toolchain" ] || toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
[ -f "$toolchain" ] || { echo "build-web-deps: Emscripten not found (tools/install-deps.sh --web)" >&2; exit 1; }

# Source package and the desktop package whose version it must match.
sources=(
    "libsdl2 libsdl2-dev"
    "libsdl2-image libsdl2-image-dev"
    "libsdl2-mixer libsdl2-mixer-dev"
    "freetype libfreetype-dev"
    "libsdl2-ttf libsdl2-ttf-dev"
    "box2d libbox2d-dev"
)

installed_version() {
    dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true
}

# The cache key: each source version, the compiler's version and this script's own text.
key_text=""
for entry in "${sources[@]}"; do
    read -r src dev <<<"$entry"
    key_text+="$src=$(installed_version "$dev");"
done
key_text+="emcc=$(emcc --version | sed -n 1p);"
key_text+="script=$(sha256sum "$0" | cut -c1-16)"
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix="$cache_root/$key"

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work="$cache_root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix"
echo "build-web-deps: building into $prefix" >&2

# Fetch and unpack every source package.
(
    cd "$work/src"
    for entry in "${sources[@]}"; do
        read -r src dev <<<"$entry"
        version=$(installed_version "$dev")
        package=$src${version:+=$version}
        if ! apt-get source --download-only -qq "$package" >&2; then
            echo "build-web-deps: cannot fetch the source of $package; add a deb-src entry with" \
                 "'tools/install-deps.sh --web'" >&2
            exit 1
        fi
    done
    for dsc in *.dsc; do
        dpkg-source --no-check -x "$dsc" >/dev/null
    done
)

source_dir() {
    # The unpacked folder of a source package, e.g. libsdl2-2.26.5+dfsg.
    local dir
    dir=$(find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" -print -quit)
    [ -n "$dir" ] || { echo "build-web-deps: no unpacked source for $1" >&2; exit 1; }
    echo "$dir"
}

build() {
    # build NAME SOURCE_DIR [CMAKE OPTIONS...]: configure, build and install one library.
    local name=$1 dir=$2
    shift 2
    echo "build-web-deps: $name" >&2
    cmake -S "$dir" -B "$work/build-$name" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF \
        "$@" >"$work/$name-configure.log" 2>&1 \
        || { tail -30 "$work/$name-configure.log" >&2; exit 1; }
    cmake --build "$work/build-$name" -j"$jobs" >"$work/$name-build.log" 2>&1 \
        || { tail -30 "$work/$name-build.log" >&2; exit 1; }
    cmake --install "$work/build-$name" >/dev/null
}

build sdl2 "$(source_dir libsdl2)" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF

build freetype "$(source_dir freetype)" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

build sdl2_image "$(source_dir libsdl2-image)" \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

build sdl2_mixer "$(source_dir libsdl2-mixer)" \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF

build sdl2_ttf "$(source_dir libsdl2-ttf)" \
    -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF

build box2d "$(source_dir box2d)" \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# Header-only libraries: the desktop's own headers, copied so the browser build never sees
# the host's include folder.
for dir in nlohmann spdlog fmt CLI; do
    [ -d "/usr/include/$dir" ] || { echo "build-web-deps: /usr/include/$dir missing (tools/install-deps.sh)" >&2; exit 1; }
    cp -r "/usr/include/$dir" "$prefix/include/"
done

printf '%s\n' "$key_text" >"$prefix/.versions"
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
