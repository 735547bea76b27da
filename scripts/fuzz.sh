#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each one for a
# bounded time on its starting corpus in tests/fuzz/corpus/NAME. New inputs go to a
# scratch folder, so the repository is not changed; a crash fails the run and
# leaves its input in build/fuzz/crashes/ to be kept in the corpus once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FX_FUZZ_SECONDS:-30}
bash scripts/install-deps.sh clang-14 libclang-rt-14-dev
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFX_FUZZ=ON -DFX_BUILD_TESTS=OFF -DFX_BUILD_TOOLS=OFF -DFX_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$(nproc)"
mkdir -p build/fuzz/crashes
shopt -s nullglob
for target in build/fuzz/bin/fuzz_*; do
  name=$(basename "$target")
  scratch=$(mktemp -d)
  echo "== fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/crashes/ "$scratch" "tests/fuzz/corpus/$name" 2>&1 | tail -n 12
  rm -rf "$scratch"
done
