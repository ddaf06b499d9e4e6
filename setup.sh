#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need. Idempotent and quick when all is
# present; runs apt-get update only when something is missing. Nothing is fetched from anywhere else.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang clang-format curl
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  libglm-dev nlohmann-json3-dev libplist-dev libfmt-dev libicu-dev
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri libgbm1
  libfreetype-dev fonts-dejavu-core libpng-dev libjpeg-dev libarchive-dev libbullet-dev libimgui-dev librsvg2-dev
  libcli11-dev clang-16 libclang-rt-16-dev
  libavformat-dev libavcodec-dev libswscale-dev
  xvfb xauth xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
