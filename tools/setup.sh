#!/usr/bin/env bash
# Installs every Debian 12 package the project needs. Safe to run again; works as root or through sudo.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config git clang-format clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libpugixml-dev libssl-dev libcurl4-openssl-dev libcpp-httplib-dev
  libsqlite3-dev sqlite3 libpq-dev postgresql haproxy libcli11-dev zlib1g-dev libbrotli-dev
  libboost1.81-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libx11-dev
  espeak-ng sox xvfb xauth jq
  fonts-dejavu-core fonts-comfortaa fonts-materialdesignicons-webfont
  emscripten nodejs chromium chromium-driver
)

if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
