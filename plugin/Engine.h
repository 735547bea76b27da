// The engine library contract: value types shared with the engine and the
// operations the module imports from it. On Windows the numbered operations are
// imported by ordinal (the number beside each, see platform/Vorlam.def);
// elsewhere they are plain C names.
//
// Reference for host authors: docs/hosting.md.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ContractVersion.h"

#if defined(_WIN32)
#  if defined(VORLAM_BUILDING)
// Vorlam.dll exports through platform/Vorlam.def alone: the numbered
// operations by ordinal with no name, which a dllexport would add.
#    define VORLAM_API
#  else
#    define VORLAM_API __declspec(dllimport)
#  endif
#else
#  define VORLAM_API __attribute__((visibility("default")))
#endif

namespace fx {

// A point or direction: three 32-bit floats.
struct Point3 {
    float x, y, z;
};

// An affine transform in the row-vector convention: m[0..2] are the rows of the
// linear part R, m[3] the translation t; a point p maps to p·R + t.
struct Matrix {
    float m[4][3];
};

static_assert(sizeof(Point3) == 12);
static_assert(sizeof(Matrix) == 48 && offsetof(Matrix, m) == 0);

inline constexpr Matrix kIdentityMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};

// Returns p·R + t for the matrix m (exported by name, not by ordinal).
VORLAM_API Point3 operator*(Point3 p, Matrix m);

}  // namespace fx

extern "C" {

// Ordinal 7. Reads the whole file into a block the engine owns. `flags` is 0.
// Returns null when the file cannot be read. Release with VorlamFreeFile.
VORLAM_API void* VorlamReadFile(const char* fileName, int flags);

// Size in bytes of a block returned by VorlamReadFile (0 for null). Loaders use
// it to refuse files shorter than their records claim.
VORLAM_API std::uint32_t VorlamFileSize(const void* data);

// Ordinal 42. Releases a block returned by VorlamReadFile; null is ignored.
VORLAM_API void VorlamFreeFile(void* data);

// Ordinal 17. Prepares an engine table of `size` entries; the module ignores
// the result and relies on no effect of it.
VORLAM_API int VorlamInitTables(int size);

// Ordinal 19. Non-zero while keyboard input may act; debug keys are ignored
// while it answers 0. Answers 1 until VorlamSetInputEnabled says otherwise.
VORLAM_API int VorlamInputEnabled(void);

// Ordinal 34. Adds (x, y, z) to the translation row.
VORLAM_API void VorlamMatrixTranslate(fx::Matrix* matrix, float x, float y, float z);

// Ordinals 35 and 36. Turn the matrix about the x or y axis by `radians`,
// composed on the right: M becomes M·Rx (or M·Ry), so the translation row turns
// too. For a view matrix that is a turn about the camera's own axis.
VORLAM_API void VorlamMatrixRotateX(fx::Matrix* matrix, float radians);
VORLAM_API void VorlamMatrixRotateY(fx::Matrix* matrix, float radians);

// Ordinal 38. Replaces the affine matrix by its inverse (a singular linear part
// leaves the matrix unchanged).
VORLAM_API void VorlamMatrixInvert(fx::Matrix* matrix);

// Ordinal 41. Returns p·R: p turned by the linear part, translation not added.
VORLAM_API fx::Point3 VorlamMatrixRotatePoint(const fx::Matrix* matrix, fx::Point3 p);

// Input control for hosts and tests (not part of the Windows engine). What the
// key query answers for `virtualKey`: down while `down` is non-zero.
VORLAM_API void VorlamSetKeyState(int virtualKey, int down);
// What ordinal 19 answers from now on.
VORLAM_API void VorlamSetInputEnabled(int enabled);
// Host hook (not exported by Vorlam.dll): `observer`, when not null, is called
// on the calling thread with the name of every file VorlamReadFile is asked
// for, whether it can be read or not, and `context`. Live hosts use it to watch
// the files a run reads.
VORLAM_API void VorlamSetReadObserver(void (*observer)(const char* fileName, void* context), void* context);

}  // extern "C"
