#!/usr/bin/env bash
# Installs every Debian package the project needs (only what is missing),
# then configures and builds into build/. Safe to run again and again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-svg-dev libgl-dev
  libcurl4-openssl-dev libgumbo-dev libcpp-httplib-dev libicu-dev
  libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth fonts-wine fonts-dejavu-core imagemagick
  dpkg-dev file help2man desktop-file-utils appstream
  python3-lxml time
  ccache libsqlite3-dev zlib1g-dev qt6-charts-dev lintian xdotool
  libboost-math-dev libeigen3-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

build_dir=${PLACEWISE_BUILD_DIR:-build}
# A compiler cache makes rebuilds of unchanged sources (a second build tree,
# a fresh clone) cheap; it is used when installed.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
cmake --build "$build_dir" -j "$(nproc)"
