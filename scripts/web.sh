#!/usr/bin/env bash
# Builds Tug for the browser (WebAssembly) and serves it on http://127.0.0.1:8080.
#   bash scripts/web.sh               install what is missing, build, serve
#   bash scripts/web.sh --build-only  install what is missing, build (CI)
# The wasm builds of the libraries come from Debian's source packages and are cached in
# ~/.cache/tug/web-deps/<versions> (TUG_WEB_CACHE overrides), so a second build takes seconds.
# TUG_WEB_BUILD sets the game's build folder (default build-web).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
serve=1
for arg in "$@"; do
    case $arg in
        --build-only) serve=0 ;;
        *) echo "web.sh: unknown option '$arg' (known: --build-only)" >&2; exit 2 ;;
    esac
done
build=${TUG_WEB_BUILD:-build-web}
jobs=$(nproc 2>/dev/null || echo 2)
export NODE_PATH=/usr/share/nodejs   # Debian's emscripten needs its JavaScript modules from here

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"
    elif command -v sudo >/dev/null 2>&1; then sudo "$@"
    else echo "web.sh: please run as root: $*" >&2; exit 1
    fi
}

# --- 1. Debian packages: the compiler, the browser the tests drive, the native build tools.
PACKAGES=(emscripten chromium cmake ninja-build make gcc python3 python3-websocket dpkg-dev
          xz-utils tcl fonts-dejavu-core librsvg2-bin)
missing=()
for pkg in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
updated=0
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "web.sh: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -qq
    updated=1
    as_root apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- 2. Sources of the libraries, from Debian's own source packages.
SOURCES=(box2d libsdl2 freetype libsdl2-ttf libsdl2-image libsdl2-mixer fmtlib spdlog nlohmann-json3
         sqlite3)
src_list=/etc/apt/sources.list.d/tug-deb-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    mirror=$(grep -h '^URIs:' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1 | awk '{print $2}')
    mirror=${mirror:-http://deb.debian.org/debian}
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$mirror" | as_root tee "$src_list" >/dev/null
    updated=0
fi
declare -A version
for pkg in "${SOURCES[@]}"; do
    v=$(apt-cache showsrc "$pkg" 2>/dev/null | awk '/^Version:/{print $2; exit}')
    if [[ -z "$v" && $updated -eq 0 ]]; then as_root apt-get update -qq; updated=1
        v=$(apt-cache showsrc "$pkg" 2>/dev/null | awk '/^Version:/{print $2; exit}'); fi
    [[ -n "$v" ]] || { echo "web.sh: no source package '$pkg' (is a deb-src entry set up?)" >&2; exit 1; }
    version[$pkg]=$v
done
# One cache per compiler version; in it, each library is rebuilt when its source version or its
# recipe here changes (the stamp holds both).
recipe=4
cache=${TUG_WEB_CACHE:-$HOME/.cache/tug/web-deps}/emscripten-$(dpkg-query -W -f='${Version}' emscripten | tr '~+:' '---')
prefix=$cache/prefix
mkdir -p "$cache/src" "$cache/build" "$prefix"
echo "web.sh: libraries in $cache"

# Unpacks the upstream tarball of Debian source package $1 and prints the folder it made.
unpack() {
    local pkg=$1 tarball top
    tarball=$(ls "$cache/src/${pkg}_"*.orig.tar.* 2>/dev/null | grep -v -- '-[a-z0-9]*\.tar\.' | grep -v '\.asc$' | head -1 || true)
    if [[ -z "$tarball" ]]; then
        (cd "$cache/src" && apt-get source --download-only -qq "$pkg" >/dev/null 2>&1) ||
            { echo "web.sh: cannot download the source package $pkg" >&2; exit 1; }
        tarball=$(ls "$cache/src/${pkg}_"*.orig.tar.* | grep -v -- '-[a-z0-9]*\.tar\.' | grep -v '\.asc$' | head -1)
    fi
    top=$(tar tf "$tarball" | head -1 | cut -d/ -f1)
    [[ -d "$cache/src/$top" ]] || tar xf "$tarball" -C "$cache/src"
    echo "$cache/src/$top"
}

# Builds and installs one CMake library into the prefix, once: dep NAME SOURCE-PACKAGE OPTIONS...
dep() {
    local name=$1 pkg=$2; shift 2
    local stamp="${version[$pkg]} recipe $recipe $*"
    [[ "$(cat "$cache/build/$name.done" 2>/dev/null)" == "$stamp" ]] && return 0
    local src; src=$(unpack "$pkg")
    echo "web.sh: building $name for wasm (once)"
    rm -rf "$cache/build/$name"
    emcmake cmake -S "$src" -B "$cache/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" \
        >"$cache/build/$name.log" 2>&1 &&
        cmake --build "$cache/build/$name" -j "$jobs" >>"$cache/build/$name.log" 2>&1 &&
        cmake --install "$cache/build/$name" >>"$cache/build/$name.log" 2>&1 ||
        { echo "web.sh: building $name failed; see $cache/build/$name.log" >&2; tail -20 "$cache/build/$name.log" >&2; exit 1; }
    echo "$stamp" >"$cache/build/$name.done"
}

# SQLite's sources make their single-file form with native tools (and tclsh); that file is then
# compiled to wasm like any other.
sqlite() {
    local stamp="${version[sqlite3]} recipe $recipe"
    [[ "$(cat "$cache/build/sqlite.done" 2>/dev/null)" == "$stamp" ]] && return 0
    local src; src=$(unpack sqlite3)
    echo "web.sh: building sqlite for wasm (once)"
    local b=$cache/build/sqlite
    rm -rf "$b" && mkdir -p "$b"
    (cd "$b" && "$src/configure" --disable-tcl >"$b.log" 2>&1 && make -j "$jobs" sqlite3.c >>"$b.log" 2>&1 &&
        emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
            -DSQLITE_DEFAULT_FOREIGN_KEYS=0 >>"$b.log" 2>&1 &&
        emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o && mkdir -p "$prefix/include" &&
        cp sqlite3.h "$prefix/include/") ||
        { echo "web.sh: building sqlite failed; see $b.log" >&2; tail -20 "$b.log" >&2; exit 1; }
    echo "$stamp" >"$b.done"
}

mkdir -p "$prefix/lib"
dep box2d box2d -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_DOCS=OFF
dep sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
dep freetype freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
dep sdl2_ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# SDL_image only for the SVG drawings (its own nanosvg); the game decodes its PNGs itself.
dep sdl2_image libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_SVG=ON \
    -DSDL2IMAGE_PNG=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_BACKEND_STB=OFF
dep sdl2_mixer libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF
# The game catches exceptions from these two, so they are built with exceptions on, as it is.
dep fmt fmtlib -DFMT_DOC=OFF -DFMT_TEST=OFF -DCMAKE_CXX_FLAGS=-fexceptions
dep spdlog spdlog -DCMAKE_CXX_FLAGS=-fexceptions -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF
dep json nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON
sqlite

# --- 3. The game, linked against those libraries.
echo "web.sh: building the game in $build"
mkdir -p "$build"
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUG_BUILD_TESTS=OFF \
    -DTUG_BUILD_BENCH=OFF -DTUG_WERROR="${TUG_WEB_WERROR:-OFF}" -DCMAKE_CXX_FLAGS=-fexceptions \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >"$build/configure.log" 2>&1 ||
    { tail -30 "$build/configure.log" >&2; echo "web.sh: configuring the game failed" >&2; exit 1; }
cmake --build "$build" -j "$jobs" --target tug

# --- 4. The site: our page, the game's three files, icons drawn from web/icons/icon.svg, and
# the service worker, whose cache carries the fingerprint of everything else.
site=$build/site
rm -rf "$site" && mkdir -p "$site/icons"
cp web/index.html web/app.js web/manifest.webmanifest "$site/"
cp "$build/apps/tug/tug.js" "$build/apps/tug/tug.wasm" "$build/apps/tug/tug.data" "$site/"
for size in 192 512; do
    rsvg-convert -w "$size" -h "$size" web/icons/icon.svg -o "$site/icons/icon-$size.png"
done
fingerprint=$(cat "$site"/*.* "$site"/icons/* | md5sum | cut -c1-16)
sed "s/@BUILD@/$fingerprint/" web/sw.js >"$site/sw.js"
printf 'web.sh: built %s (tug.wasm %s KiB, tug.data %s KiB)\n' "$site" \
    $(( $(stat -c %s "$site/tug.wasm") / 1024 )) $(( $(stat -c %s "$site/tug.data") / 1024 ))

[[ $serve -eq 1 ]] || exit 0
exec python3 web/serve.py "$site" "${TUG_WEB_PORT:-8080}"
