#!/usr/bin/env bash
# Float results must not depend on the compiler's target flags: builds the two
# probes with fused multiply-adds available (-mfma) into build/fma and checks
# that they print, bit for bit, what the normal build's probes print.
# Usage: scripts/test-fma.sh [NATIVE_BUILD_DIR] (build/release, probes built).
set -euo pipefail
cd "$(dirname "$0")/.."
native=$PWD/${1:-build/release}
fma=$PWD/build/fma
if ! grep -qw fma /proc/cpuinfo; then
  echo "fma: skipped, this processor has no fused multiply-add"
  exit 0
fi
cmake -S . -B "$fma" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-mfma -DFX_WERROR=ON \
  -DFX_BUILD_BENCH=OFF -DFX_HOST_GL=OFF >/dev/null
cmake --build "$fma" -j"$(nproc)" --target fx_module_probe fx_engine_probe
status=0
for probe in fx_module_probe fx_engine_probe; do
  (cd tests/win32 && "$native/bin/$probe" EngineProbe.cpp) >"$fma/$probe.native"
  (cd tests/win32 && "$fma/bin/$probe" EngineProbe.cpp) >"$fma/$probe.fma"
  if cmp -s "$fma/$probe.native" "$fma/$probe.fma"; then
    echo "PASS $probe with -mfma prints the normal build's $(wc -l <"$fma/$probe.native") lines"
  else
    echo "FAIL $probe with -mfma differs from the normal build:"
    diff "$fma/$probe.native" "$fma/$probe.fma" | head -n 10
    status=1
  fi
done
exit $status
