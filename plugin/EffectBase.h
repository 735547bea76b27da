// Common base of the module's effects: the three fields every effect carries
// and the table-driven SetParameter / GetParameter.
#pragma once

#include <span>

#include "Effect.h"
#include "ParameterTable.h"

namespace fx {

class EffectBase : public Effect {
public:
    // The host supplies all three before Init; they start at 0 so an instance
    // never reads an indeterminate value.
    float TStart = 0;
    float TEnd = 0;
    float Priority = 0;
};

// E provides `static std::span<const ParameterBinding<E>> Parameters()`, whose
// table begins with the common keys (see CommonParameters).
template <class E>
class TableEffect : public EffectBase {
public:
    void SetParameter(const char* name, ParameterValue value) override {
        SetFromTable(static_cast<E&>(*this), E::Parameters(), name, value);
    }
    void GetParameter(const char* name, ParameterValue* value) override {
        GetFromTable(static_cast<E&>(*this), E::Parameters(), name, value);
    }
};

// The bindings of TStart, TEnd and Priority, for the head of every table.
template <class E>
constexpr ParameterBinding<E> kTStart{"TStart", static_cast<float E::*>(&EffectBase::TStart)};
template <class E>
constexpr ParameterBinding<E> kTEnd{"TEnd", static_cast<float E::*>(&EffectBase::TEnd)};
template <class E>
constexpr ParameterBinding<E> kPriority{"Priority", static_cast<float E::*>(&EffectBase::Priority)};

}  // namespace fx
