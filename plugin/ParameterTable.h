// The parameter protocol, written once: every effect declares a table that
// binds its keys to its fields, in its key order, and SetParameter /
// GetParameter walk that table. The kind of a key follows from its field's type:
//   float          "%f" in, "%f" out
//   std::int32_t   whole number: "%f" in, truncated toward zero; "%f" out
//   bool           "true" / "false", else "%d" (non-zero is true); "true"/"false" out
//   TextField      copied in, cut to 199 characters; the text out
//   T*             object: `object` in; `object` out only where the binding says so
//   ObjectList     object: every setting appends `object`
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <variant>
#include <vector>

#include "Effect.h"

namespace fx {

// A fixed text field: at most 199 characters and the terminator.
using TextField = std::array<char, 200>;

// The effects of a "Client" list, in order of addition; null entries are kept.
using ObjectList = std::vector<Effect*>;

// Whether GetParameter answers a key. Object keys are write-only unless the
// effect answers them ("Camera"); CamReader's "Camera" is answered but not set.
enum class Access : std::uint8_t { ReadWrite, WriteOnly, ReadOnly };

template <class E>
struct ParameterBinding {
    using Field = std::variant<float E::*, std::int32_t E::*, bool E::*, TextField E::*,
                               SystemHandler* E::*, Effect* E::*, CameraRecord* E::*,
                               ObjectList E::*>;
    const char* key;
    Field field;
    Access access = Access::ReadWrite;
};

// Conversions shared by every table (ParameterTable.cpp).
namespace parameter {
void Read(float& field, const ParameterValue& value);
void Read(std::int32_t& field, const ParameterValue& value);
void Read(bool& field, const ParameterValue& value);
void Read(TextField& field, const ParameterValue& value);
void Read(ObjectList& field, const ParameterValue& value);
template <class T>
void Read(T*& field, const ParameterValue& value) {
    field = static_cast<T*>(value.object);
}

void Write(float field, ParameterValue& value);
void Write(std::int32_t field, ParameterValue& value);
void Write(bool field, ParameterValue& value);
void Write(const TextField& field, ParameterValue& value);
template <class T>
void Write(T* field, ParameterValue& value) {
    value.object = field;
}
inline void Write(const ObjectList&, ParameterValue&) {}

// Copies `text` into `field`, cut to 199 characters and always terminated.
void CopyText(TextField& field, const char* text);
}  // namespace parameter

template <class E>
const ParameterBinding<E>* FindBinding(std::span<const ParameterBinding<E>> table,
                                       const char* name) {
    if (name == nullptr) return nullptr;
    for (const auto& binding : table)
        if (std::strcmp(binding.key, name) == 0) return &binding;
    return nullptr;
}

template <class E>
void SetFromTable(E& effect, std::span<const ParameterBinding<E>> table, const char* name,
                  const ParameterValue& value) {
    const auto* binding = FindBinding(table, name);
    if (binding == nullptr || binding->access == Access::ReadOnly) return;
    std::visit([&](auto member) { parameter::Read(effect.*member, value); }, binding->field);
}

template <class E>
void GetFromTable(E& effect, std::span<const ParameterBinding<E>> table, const char* name,
                  ParameterValue* value) {
    const auto* binding = FindBinding(table, name);
    if (binding == nullptr || value == nullptr || binding->access == Access::WriteOnly) return;
    std::visit([&](auto member) { parameter::Write(effect.*member, *value); }, binding->field);
}

}  // namespace fx
