#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the host lists the
# effects of the built module.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)" --target fxplay fx
build/release/bin/fxplay --list
