/*
 * Converts parameter values between the text of a ParameterValue and the typed fields that
 * SetFromTable and GetFromTable reach through an effect's binding table. A float, whole-number or
 * bool read that fails to parse leaves the field as it was; writes replace the record's text.
 */
#include "ParameterTable.h"

#include <cstdio>

#include "Truncate.h"

namespace fx::parameter {

void Read(float& field, const ParameterValue& value) {
    float scanned;
    if (std::sscanf(value.text.c_str(), "%f", &scanned) == 1) field = scanned;
}

void Read(std::int32_t& field, const ParameterValue& value) {
    float scanned;
    if (std::sscanf(value.text.c_str(), "%f", &scanned) != 1) return;
    // A whole number is scanned as a float, so "7.9" sets 7.
    field = TruncateToInt(scanned);
}

void Read(bool& field, const ParameterValue& value) {
    if (value.text == "true") {
        field = true;
    } else if (value.text == "false") {
        field = false;
    } else {
        int scanned;
        // Any other number counts: "2" sets true, "0" false. Text that is not a number leaves the
        // field unchanged.
        if (std::sscanf(value.text.c_str(), "%d", &scanned) == 1) field = scanned != 0;
    }
}

void CopyText(TextField& field, const char* text) {
    std::size_t length = 0;
    while (length < field.size() - 1 && text[length] != '\0') ++length;
    std::memcpy(field.data(), text, length);
    field[length] = '\0';
}

void Read(TextField& field, const ParameterValue& value) { CopyText(field, value.text.c_str()); }

void Read(ObjectList& field, const ParameterValue& value) {
    field.push_back(static_cast<Effect*>(value.object));
}

namespace {
void WriteDouble(double number, ParameterValue& value) {
    // "%f" of the largest float needs 39 digits before the point.
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%f", number);
    // A negative snprintf result leaves the text empty instead of being used as a length.
    value.text.assign(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}
}  // namespace

void Write(float field, ParameterValue& value) { WriteDouble(field, value); }
// The int goes through double, which holds every int32 exactly, so 5 is written as "5.000000".
void Write(std::int32_t field, ParameterValue& value) { WriteDouble(field, value); }
void Write(bool field, ParameterValue& value) { value.text = field ? "true" : "false"; }
void Write(const TextField& field, ParameterValue& value) { value.text = field.data(); }

}  // namespace fx::parameter
