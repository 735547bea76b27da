#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; quiet and quick
# when everything is already there. Runs as root (CI and the dev machines).
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libtomlplusplus-dev nlohmann-json3-dev libtinyobjloader-dev
  libmeshoptimizer-dev
  # fxplay: headless OpenGL (EGL surfaceless, llvmpipe), font, image files, video
  libegl-dev libgl-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri
  libfreetype-dev fonts-dejavu-core libstb-dev ffmpeg
)
# Extra packages can be asked for by the caller (e.g. the mingw cross build).
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
