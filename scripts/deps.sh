#!/usr/bin/env bash
# Installs the Debian 12 packages Tug builds and tests with, when any are missing.
# As root it runs apt-get itself, otherwise through sudo; without either it prints the line to run.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
    libbox2d-dev libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev fonts-dejavu-core
    nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libspdlog-dev libpng-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
    xvfb xauth imagemagick xdotool
)

missing=()
for pkg in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "tug: installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    SUDO=()
elif command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
else
    echo "tug: please run as root: apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
