#!/usr/bin/env bash
# The main job: installs what is missing, builds, and renders the default demo
# headless to out/: every frame as PNG, out/demo.mp4 and the contact sheet
# out/sheet.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)" --target fxplay fx
rm -rf out/frames
mkdir -p out
build/release/bin/fxplay demo/demo.toml --frames out/frames --video out/demo.mp4 --sheet out/sheet.png
echo "wrote out/frames/ ($(ls out/frames | wc -l) PNG files), out/demo.mp4 and out/sheet.png"
