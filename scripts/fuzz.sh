#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each one for a
# bounded time on its starting corpus in tests/fuzz/corpus/NAME, with the
# dictionary tests/fuzz/NAME.dict where there is one. A crash fails the run and
# leaves its input in build/fuzz/crashes/ to be kept in the corpus once fixed.
#
#   scripts/fuzz.sh                      every fuzzer for 30 s (FX_FUZZ_SECONDS), one
#                                        after the other; new inputs are thrown away
#   scripts/fuzz.sh --long SECONDS [NAME...]
#                                        the named fuzzers (default: all) side by side,
#                                        then the inputs that reach new code are merged
#                                        into tests/fuzz/corpus/NAME; logs in build/fuzz/logs
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FX_FUZZ_SECONDS:-30}
long=0
if [[ ${1:-} == --long ]]; then
  long=1
  seconds=${2:?usage: scripts/fuzz.sh --long SECONDS [NAME...]}
  shift 2
fi
bash scripts/install-deps.sh clang-14 libclang-rt-14-dev
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFX_FUZZ=ON -DFX_BUILD_TESTS=OFF -DFX_BUILD_TOOLS=ON -DFX_HOST_GL=OFF -DFX_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$(nproc)" --target fuzzers
mkdir -p build/fuzz/crashes build/fuzz/logs
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp

names=("$@")
if ((${#names[@]} == 0)); then
  shopt -s nullglob
  for target in build/fuzz/bin/fuzz_*; do names+=("$(basename "$target")"); done
fi

# fuzz NAME CORPUS_DIR...: one bounded run; paths are absolute (a fuzzer may
# change its working directory).
fuzz() {
  local name=$1; shift
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$root/build/fuzz/crashes/")
  [[ -f tests/fuzz/$name.dict ]] && options+=(-dict="$root/tests/fuzz/$name.dict")
  mkdir -p "tests/fuzz/corpus/$name"
  "$root/build/fuzz/bin/$name" "${options[@]}" "$@" "$root/tests/fuzz/corpus/$name"
}

if ((long == 0)); then
  for name in "${names[@]}"; do
    scratch=$(mktemp -d)
    echo "== fuzzing $name for ${seconds}s"
    fuzz "$name" "$scratch" 2>&1 | tail -n 12
    rm -rf "$scratch"
  done
  exit 0
fi

pids=()
for name in "${names[@]}"; do
  mkdir -p "build/fuzz/long/$name"
  echo "== fuzzing $name for ${seconds}s (log: build/fuzz/logs/$name.log)"
  fuzz "$name" "$root/build/fuzz/long/$name" >"build/fuzz/logs/$name.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  if ! wait "${pids[$i]}"; then
    echo "FAIL $name: see build/fuzz/logs/$name.log and build/fuzz/crashes/"
    status=1
  fi
  tail -n 12 "build/fuzz/logs/$name.log"
  # Only inputs that reach code the kept corpus does not (edges, not hit
  # counts) join it, so it stays small.
  mkdir -p "tests/fuzz/corpus/$name"
  "$root/build/fuzz/bin/$name" -merge=1 -use_counters=0 "$root/tests/fuzz/corpus/$name" \
    "$root/build/fuzz/long/$name" >"build/fuzz/logs/$name.merge.log" 2>&1
  echo "  tests/fuzz/corpus/$name: $(find "tests/fuzz/corpus/$name" -type f | wc -l) files"
done
exit $status
