// The module's two exported entry points and the records they fill.
//
// Reference for host authors: docs/hosting.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Effect.h"
#include "Export.h"

namespace fx {

// A new instance of one effect, owned by the caller and ended only through its
// virtual destructor; null when memory for it cannot be obtained.
using EffectFactory = Effect* (*)();

// One parameter of an effect: its key for SetParameter / GetParameter and a
// one-line description for the host's user, both NUL-terminated.
struct ParameterDescriptor {
    char name[255];
    char description[255];
};
static_assert(sizeof(ParameterDescriptor) == 510);
static_assert(offsetof(ParameterDescriptor, description) == 255);

// Filled by GetEffect in memory the host owns. On a 32-bit target the record is
// 268 bytes: name at 0, parameterCount at 256, parameters at 260, factory at 264.
struct EffectDescriptor {
    char name[256];
    std::uint32_t parameterCount;
    ParameterDescriptor* parameters;  // parameterCount records back to back
    EffectFactory factory;
};
static_assert(offsetof(EffectDescriptor, parameterCount) == 256);
static_assert(offsetof(EffectDescriptor, parameters) == (sizeof(void*) == 4 ? 260 : 264));
static_assert(sizeof(void*) != 4 || sizeof(EffectDescriptor) == 268);
static_assert(sizeof(void*) != 4 || offsetof(EffectDescriptor, factory) == 264);

}  // namespace fx

extern "C" {

// The number of effects the module offers: 7.
FX_EXPORT std::int32_t GetNumberOfEffects();

// Fills `descriptor` for an index from 0 to GetNumberOfEffects() - 1; any other
// index leaves it untouched. Every call allocates a fresh parameter table that
// stays valid while the module is loaded; the module never frees it and the
// host may leak it (the module's allocator is private to the module).
FX_EXPORT void GetEffect(std::int32_t index, fx::EffectDescriptor* descriptor);

}  // extern "C"

namespace fx {

// The entry points as a host finds them at run time (dlsym, GetProcAddress):
// plain C functions, cdecl on 32-bit Windows, under exactly these names.
using GetNumberOfEffectsFunction = std::int32_t (*)();
using GetEffectFunction = void (*)(std::int32_t index, EffectDescriptor* descriptor);
inline constexpr char kGetNumberOfEffectsName[] = "GetNumberOfEffects";
inline constexpr char kGetEffectName[] = "GetEffect";

static_assert(std::is_same_v<decltype(&::GetNumberOfEffects), GetNumberOfEffectsFunction>);
static_assert(std::is_same_v<decltype(&::GetEffect), GetEffectFunction>);

}  // namespace fx
