# Cross build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686):
#   cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
# The win32 threads variant: the module starts no threads, and this variant
# needs no winpthread DLL beside the binaries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(FX_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${FX_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${FX_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${FX_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Floats in SSE registers at their own precision, as on x86-64, so both builds
# round every float operation alike (x87 would keep 80-bit intermediates).
# The C99 printf / scanf of MinGW rather than the system C runtime's, so "%f"
# and "%zu" read and write text as the other build does.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -D__USE_MINGW_ANSI_STDIO=1")

# The GCC and C++ runtimes linked in, so a binary needs only system DLLs (and
# the module Vorlam.dll).
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
