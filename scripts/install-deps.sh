#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; quiet and quick
# when everything is already there. Runs as root (CI and the dev machines).
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libtomlplusplus-dev nlohmann-json3-dev libtinyobjloader-dev
  libmeshoptimizer-dev
  # a sync editor's track files (XML)
  libtinyxml2-dev
  # fxplay: headless OpenGL (EGL surfaceless, llvmpipe), font, image files, video
  libegl-dev libgl-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri
  libfreetype-dev fonts-dejavu-core libstb-dev libdeflate-dev ffmpeg
  # fxstudio: window and panel, music (decoding, sound); its tests run it on a
  # private X server
  libglfw3-dev libimgui-dev libsndfile1-dev libsdl2-dev xvfb xauth xdotool python3
)
# --windows: the 32-bit Windows cross compiler and Wine to run what it builds
# (scripts/test-windows.sh); Wine's 32-bit runtime needs the i386 architecture.
if [[ ${1:-} == --windows ]]; then
  shift
  packages+=(g++-mingw-w64-i686 wine wine32:i386)
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
fi
# Extra packages can be asked for by the caller.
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
