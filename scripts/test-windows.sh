#!/usr/bin/env bash
# The 32-bit Windows build: cross-compiles the engine stand-in (Vorlam.dll), the
# module (fx.dll), the host (fxplay.exe) and the two probes into build/win32,
# then checks the contract layouts at 32 bits, the DLLs' export and import
# tables, and that the programs print under Wine exactly what the native build
# prints. Usage: scripts/test-windows.sh [NATIVE_BUILD_DIR] (build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
native=$root/${1:-build/release}
win=$root/build/win32
bash scripts/install-deps.sh --windows

cross=i686-w64-mingw32
# The toolchain file alone turns off what needs the build machine's libraries
# (tests, benchmarks, the GL host).
cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DFX_WERROR=ON >/dev/null
cmake --build "$win" -j"$(nproc)"

passed=0
failed=0
check() {  # check NAME COMMAND...: runs the command, counts and reports
  local name=$1; shift
  if "$@"; then
    echo "PASS $name"; passed=$((passed + 1))
  else
    echo "FAIL $name"; failed=$((failed + 1))
  fi
}

# --- the contract at 32 bits: every module header compiles alone, so each
# static_assert on a record's size and offsets holds for 32-bit pointers.
contract_headers_compile() {
  local headers
  headers=$(shopt -s nullglob; printf '%s\n' {plugin,platform,effects,camera,scene,meshfile}/*.h)
  echo "  $(wc -l <<<"$headers") headers"
  xargs -P"$(nproc)" -I{} $cross-g++-win32 -std=c++20 -msse2 -mfpmath=sse \
    -Wall -Wextra -Wpedantic -Wshadow -Werror -fsyntax-only -I. -Iplugin -include {} -x c++ /dev/null \
    <<<"$headers"
}
check "every module header compiles at 32 bits (record sizes and offsets)" contract_headers_compile

# --- a host that includes <windows.h> first: the contract keeps its names
# (DrawText is a macro there) and the key constants are the system's codes; in
# both language versions a host may use.
windows_host_compiles() {
  local std
  for std in c++17 c++20; do
    $cross-g++-win32 -std=$std -msse2 -mfpmath=sse -Wall -Wextra -Wpedantic -Wshadow -Werror \
      -fsyntax-only -I. tests/win32/WindowsHeaders.cpp || return 1
  done
}
check "a host including <windows.h> first compiles against the contract headers (C++17 and C++20)" \
  windows_host_compiles

# --- export and import tables, read with objdump -p.
dump() { $cross-objdump -p "$1"; }
# Names in the export name table.
exported_names() { dump "$1" | awk '/^\[Ordinal\/Name Pointer\] Table/ {t = 1; next}
  t && /^\t\[/ {print $NF; next} t && /^$/ {t = 0}' | LC_ALL=C sort; }
# Entries of the export address table (named or not).
exported_count() { dump "$1" | awk '/Export Address Table -- Ordinal Base/ {t = 1; next}
  t && /^\t\[/ {n++} t && /^$/ {t = 0} END {print n + 0}'; }
# The DLLs a binary loads.
imported_dlls() { dump "$1" | awk '/^\tDLL Name: / {print $3}'; }
# "ORDINAL <none>" for imports by ordinal, "HINT NAME" for imports by name.
imports_from() { dump "$1" | awk -v dll="$2" '/^\tDLL Name: / {t = ($3 == dll); next}
  t && /^\t[0-9a-f]+\t/ {print $2, $3} t && /^$/ {t = 0}'; }

module_exports_exactly_entry_points() {
  local names; names=$(exported_names "$win/bin/fx.dll" | tr '\n' ' ')
  echo "  fx.dll exports: $names($(exported_count "$win/bin/fx.dll") in the address table)"
  [[ $names == "GetEffect GetNumberOfEffects " && $(exported_count "$win/bin/fx.dll") == 2 ]]
}
check "fx.dll exports exactly GetNumberOfEffects and GetEffect, undecorated" \
  module_exports_exactly_entry_points

# Windows' own DLLs and the engine; never a MinGW runtime DLL.
only_system_dlls() {
  local dll bad=0
  for dll in $(imported_dlls "$1"); do
    case ${dll,,} in
      kernel32.dll | user32.dll | msvcrt.dll | advapi32.dll | gdi32.dll | ntdll.dll | vorlam.dll) ;;
      *) echo "  $(basename "$1") needs $dll"; bad=1 ;;
    esac
  done
  return $bad
}
check "fx.dll needs only system DLLs and Vorlam.dll" only_system_dlls "$win/bin/fx.dll"
check "fxplay.exe needs only system DLLs and Vorlam.dll" only_system_dlls "$win/bin/fxplay.exe"

# The numbered engine operations are imported by ordinal; by name only the
# operator and the stand-in's own VorlamFileSize, which have no number.
readonly operator_name=_ZN2fxmlENS_6Point3ENS_6MatrixE
imports_engine_by_ordinal() {
  local binary=$1 required=$2 ordinal name bad=0 ordinals=""
  while read -r ordinal name; do
    if [[ $name == "<none>" ]]; then
      ordinals+=" $ordinal"
    elif [[ $name != "$operator_name" && $name != VorlamFileSize ]]; then
      echo "  $(basename "$binary") imports $name by name"; bad=1
    fi
  done < <(imports_from "$binary" Vorlam.dll)
  echo "  $(basename "$binary") imports from Vorlam.dll by ordinal:${ordinals:- none}"
  [[ $(tr ' ' '\n' <<<"$ordinals" | sort -n | xargs) == "$required" ]] || bad=1
  return $bad
}
check "fx.dll imports the nine numbered operations by ordinal (by name only the operator and VorlamFileSize)" \
  imports_engine_by_ordinal "$win/bin/fx.dll" "7 17 19 34 35 36 38 41 42"

engine_exports() {
  local names; names=$(exported_names "$win/bin/Vorlam.dll" | tr '\n' ' ')
  echo "  Vorlam.dll exports by name: $names($(exported_count "$win/bin/Vorlam.dll") in all)"
  [[ $names == "VorlamFileSize VorlamSetInputEnabled VorlamSetKeyState $operator_name " &&
     $(exported_count "$win/bin/Vorlam.dll") == 13 ]]
}
check "Vorlam.dll exports nine operations by ordinal alone and four by name" engine_exports

# --- under Wine, headless, in a private prefix; the output must be identical.
export WINEPREFIX=$root/build/wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  start=$(date +%s)
  timeout 300 wineboot --init >/dev/null 2>&1
  timeout 60 wineserver -w
  echo "  Wine prefix created in $(($(date +%s) - start)) s"
fi
out=$root/build/win32/compare
mkdir -p "$out"
# The module's noise is pinned below where a check wants it; no setting leaks
# in from the caller.
unset FX_NOISE_SEED
# same_output NAME DIR NATIVE_COMMAND... -- WINDOWS_COMMAND...: both run in DIR;
# the outputs go to build/win32/compare/NAME.native and NAME.windows.
same_output() {
  local name=$1 dir=$2; shift 2
  local native_command=()
  while [[ $1 != -- ]]; do native_command+=("$1"); shift; done
  shift
  (cd "$dir" && "${native_command[@]}") >"$out/$name.native" || { echo "  native run failed"; return 1; }
  (cd "$dir" && timeout 120 wine "$@") >"$out/$name.windows" || { echo "  Windows run failed"; return 1; }
  cmp "$out/$name.native" "$out/$name.windows"
}
check "fxplay.exe --list under Wine prints the native table" \
  same_output list "$out" "$native/bin/fxplay" --list -- "$win/bin/fxplay.exe" --list
check "the engine's results under Wine are bit for bit the native ones" \
  same_output engine "$root/tests/win32" "$native/bin/fx_engine_probe" EngineProbe.cpp -- \
  "$win/bin/fx_engine_probe.exe" EngineProbe.cpp
check "the module's camera path, spheres, progressive mesh and noise under Wine are bit for bit the native ones" \
  same_output module "$out" "$native/bin/fx_module_probe" -- "$win/bin/fx_module_probe.exe"
echo "  $(wc -l <"$out/module.native") module probe lines compared"

# FX_NOISE_SEED set before the program starts, as a user or a script does: the
# module reads it at each InitNoise (with the probe's calendar clock stopped at
# 0, anything that pins no seed gives the table of seed 0).
pinned_noise() {
  local seed
  for seed in 5 6 -5 0; do
    FX_NOISE_SEED=$seed same_output "seed$seed" "$out" "$native/bin/fx_module_probe" --pinned-noise -- \
      "$win/bin/fx_module_probe.exe" --pinned-noise || return 1
  done
  FX_NOISE_SEED=5 timeout 120 wine "$win/bin/fx_module_probe.exe" --pinned-noise >"$out/seed5-again.windows" &&
    cmp "$out/seed5.windows" "$out/seed5-again.windows" &&
    ! cmp -s "$out/seed5.windows" "$out/seed6.windows" &&
    cmp "$out/seed-5.windows" "$out/seed0.windows"
}
check "FX_NOISE_SEED under Wine: one seed one noise table (the native one), another seed another, junk the clock's" \
  pinned_noise

# The trace of a timeline with every effect: the same host calls, with the same
# arguments, in the same order. Its camera path comes from fxcam, the viewer's
# mesh file and textures are the repository's. Wine runs are bounded, so a
# stuck program fails its check instead of hanging the test command.
run=$out/every-effect
mkdir -p "$run/dat"
cp tests/win32/every-effect.toml "$run/"
cp dat/cara.imh dat/*.tga "$run/dat/"
"$native/bin/fxcam" make tools/fxcam/examples/orbit.toml "$run/orbit.cam" >/dev/null
check "fxplay.exe's trace of every effect under Wine is the native trace" \
  same_output trace "$run" "$native/bin/fxplay" --backend trace every-effect.toml -- \
  "$win/bin/fxplay.exe" --backend trace every-effect.toml
echo "  $(wc -l <"$out/trace.native") trace lines compared"
# fxplay.exe hands the timeline's noise start to fx.dll through the process
# environment: the same shake on every run whatever the caller's FX_NOISE_SEED
# (and the clock's second), another one for another start.
sed 's/^\[timeline\]$/[timeline]\nnoise = 2/' tests/win32/every-effect.toml >"$run/seed-2.toml"
seeded_shake() {
  FX_NOISE_SEED=7 same_output trace-seed-2 "$run" "$native/bin/fxplay" --backend trace seed-2.toml -- \
    "$win/bin/fxplay.exe" --backend trace seed-2.toml || return 1
  (cd "$run" && FX_NOISE_SEED=7 timeout 120 wine "$win/bin/fxplay.exe" --backend trace every-effect.toml) \
    >"$out/trace-again.windows" &&
    cmp "$out/trace.windows" "$out/trace-again.windows" &&
    ! cmp -s "$out/trace.windows" "$out/trace-seed-2.windows"
}
check "fx.dll under Wine shakes the camera alike for one timeline seed and otherwise for another" seeded_shake
timeout 60 wineserver -w || wineserver -k

echo "windows: $passed passed, $failed failed"
((failed == 0))
