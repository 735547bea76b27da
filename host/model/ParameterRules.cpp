/*
 * Tells the host how to treat a key of an effect. The role comes from the key name alone. For
 * plain values, the kind is inferred from what a new instance reads back, and small name tables
 * then mark whole numbers, keys read only at Init, and meaningful ranges. The checks built on that
 * (whether a text fits a kind, whether a track may drive a key, what a link may name) go through
 * RuleOf or RoleOfKey. TomlValue writes a text into a timeline file and picks a bare TOML value
 * only when the TOML library parses it back to the same text.
 */
#include "ParameterRules.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>
#include <string_view>

#include "Text.h"
#include "TomlValues.h"

namespace fxhost {
namespace {

// Effect and key as plain ASCII, so one entry matches both the catalog's Windows-1252 effect names
// and the UTF-8 keys callers pass.
struct NamedKey {
    std::string_view effect;
    std::string_view key;
};

// Keys the module's effects read only at Init: changing them later has no
// effect until another Init.
constexpr NamedKey kReadAtInit[] = {
    {"Blur", "XRes"},           {"Blur", "YRes"},      // the texture's size
    {"CamReader", "File"},      {"CamReader", "Fov"},  // the path and the record
    {"CamReader", "NearPlane"}, {"CamReader", "FarPlane"},
};

// Keys the module truncates to whole numbers; they read back as "%f".
constexpr NamedKey kWholeNumbers[] = {{"Blur", "XRes"}, {"Blur", "YRes"}};

// An infinite high bound marks an open-ended range, which Phrase detects to write "above 0"
// instead of a pair.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr ExpectedRange kUnit{0, 1, true, true, "a colour intensity"};
constexpr ExpectedRange kOpacity{0, 1, true, true, "an opacity"};
constexpr ExpectedRange kFraction{0, 1, true, true, "a fraction of the instance's interval"};
// Both ends excluded: Contains(0) is false and Contains(1e9) is true; Phrase gives "above 0".
constexpr ExpectedRange kRate{0, kInfinity, false, false, "camera samples a second"};
// Both ends excluded, so 0 and 180 themselves fall outside; Phrase gives "between 0 and 180".
constexpr ExpectedRange kAngle{0, 180, false, false, "an angle of view in degrees"};

struct RangedKey {
    std::string_view effect;
    std::string_view key;
    const ExpectedRange* range;
};

// Numbers the module takes whatever they are, but that mean something only
// within a range.
constexpr RangedKey kRanges[] = {
    {"Clear", "Red", &kUnit},          {"Clear", "Green", &kUnit},        {"Clear", "Blue", &kUnit},
    {"Blur", "Alpha", &kOpacity},      {"CamNoise", "TIn", &kFraction},   {"CamNoise", "TOut", &kFraction},
    {"CamReader", "Hz", &kRate},       {"CamReader", "Fov", &kAngle},
};

bool Listed(std::span<const NamedKey> list, const std::string& effect, const std::string& key) {
    for (const NamedKey& entry : list)
        if (entry.effect == effect && entry.key == key) return true;
    return false;
}

// After the number: nothing but blanks.
bool OnlyBlanksFrom(const char* end) {
    while (*end == ' ' || *end == '\t') ++end;
    // Only space and tab count as blanks, so "1.5\n" is refused.
    return *end == '\0';
}

}  // namespace

// Decided by key name only: "Camera" is host-owned on every effect that lists it.
ParameterRole RoleOfKey(const std::string& key) {
    if (key == "TStart" || key == "TEnd" || key == "Priority") return ParameterRole::Placement;
    if (key == "Client" || key == "CamReader") return ParameterRole::Link;
    if (key == "SystemHandler" || key == "Camera") return ParameterRole::HostOwned;
    return ParameterRole::Value;
}

ParameterRule RuleOf(const EffectInfo& effect, const std::string& key) {
    ParameterRule rule;
    rule.role = RoleOfKey(key);
    rule.list = key == "Client";
    // Placement keys are numbers whatever the effect lists, and they skip the read-back lookup and
    // the tables.
    if (rule.role == ParameterRole::Placement) {
        rule.kind = ValueKind::Number;
        return rule;
    }
    // Link and HostOwned rules keep the default Text kind; only role and list matter for them.
    if (rule.role != ParameterRole::Value) return rule;
    rule.readAtInit = Listed(kReadAtInit, effect.name, key);
    const std::string name = Utf8ToCp1252(key);
    // The first parameter of that name decides the kind, and a key the effect does not list stays
    // Text. For example, a read-back of "0.5" gives Number and "true" gives Truth.
    for (const ParameterInfo& parameter : effect.parameters)
        if (parameter.name == name) {
            rule.kind = KindOfReadBack(parameter.readBack);
            break;
        }
    // Whole numbers are known only by name, and only when the read-back already parsed as a
    // number. Blur's XRes reading back "256.000000" becomes WholeNumber.
    if (rule.kind == ValueKind::Number && Listed(kWholeNumbers, effect.name, key)) rule.kind = ValueKind::WholeNumber;
    // The range is attached whatever the kind, and the loop runs over the whole table without
    // stopping at a match.
    for (const RangedKey& ranged : kRanges)
        if (ranged.effect == effect.name && ranged.key == key) rule.expected = ranged.range;
    return rule;
}

std::string ExpectedRange::Phrase() const {
    // Only an infinite high bound counts as open-ended: with lowIncluded it reads "at least 0",
    // else "above 0".
    if (high == kInfinity) return Printf("%s %g", lowIncluded ? "at least" : "above", low);
    // Any range with an excluded end falls through to "between", which does not say which end is
    // open.
    if (lowIncluded && highIncluded) return Printf("from %g to %g", low, high);
    return Printf("between %g and %g", low, high);
}

bool LinkMayName(const std::string& key, const EffectInfo& target) {
    if (key == "CamReader") return target.name == "CamReader";
    // A Client target is recognised by listing a Camera parameter; any key other than the two
    // links allows every target.
    if (key == "Client") return target.HasParameter("Camera");
    return true;
}

std::string LinkTargetPhrase(const std::string& key) {
    return key == "CamReader" ? "a CamReader" : key == "Client" ? "an effect that takes a Camera" : "an instance";
}

// Placement, Link and HostOwned keys are refused by role. Among Value keys, only those listed as
// read at Init are refused, and every other Value key may be driven.
std::string WhyNotAnimatable(const EffectInfo& effect, const std::string& key) {
    const ParameterRule rule = RuleOf(effect, key);
    switch (rule.role) {
    case ParameterRole::Placement:
        return key + " cannot be animated: the run's order and intervals are fixed at start";
    case ParameterRole::Link:
    case ParameterRole::HostOwned: return key + " is an object parameter and cannot be animated";
    case ParameterRole::Value: break;
    }
    if (rule.readAtInit) return effect.name + " reads " + key + " only at Init: it cannot be animated";
    return {};
}

bool TextFitsKind(ValueKind kind, const std::string& text) {
    switch (kind) {
    case ValueKind::Number:
    case ValueKind::WholeNumber: {
        char* end = nullptr;
        // strtod must read at least one character, leave only blanks and give a finite value.
        // "inf", "nan" and an overflowing "1e999" fail, while " 2" passes because strtod skips
        // leading space.
        const double value = std::strtod(text.c_str(), &end);
        return end != text.c_str() && OnlyBlanksFrom(end) && std::isfinite(value);
    }
    case ValueKind::Truth: {
        if (text == "true" || text == "false") return true;
        char* end = nullptr;
        // Besides the two words, a decimal integer passes, as "%d" reads it: "0" and "-3" pass,
        // but "1.5" fails at the '.'.
        std::strtol(text.c_str(), &end, 10);
        return end != text.c_str() && OnlyBlanksFrom(end);
    }
    case ValueKind::Text: return true;
    }
    return false;
}

std::string ReadBackOf(const EffectInfo& effect, const std::string& key) {
    const std::string name = Utf8ToCp1252(key);
    for (const ParameterInfo& parameter : effect.parameters)
        if (parameter.name == name) return Cp1252ToUtf8(parameter.readBack);
    return {};
}

ValueKind KindOfReadBack(const std::string& readBack) {
    // Only the exact lowercase words give Truth. "1" reads as a Number, and an empty answer fails
    // the number test and becomes Text.
    if (readBack == "true" || readBack == "false") return ValueKind::Truth;
    return TextFitsKind(ValueKind::Number, readBack) ? ValueKind::Number : ValueKind::Text;
}

const char* KindPhrase(ValueKind kind) {
    switch (kind) {
    case ValueKind::Number: return "a number";
    case ValueKind::WholeNumber: return "a whole number";
    case ValueKind::Truth: return "true / false (or a number)";
    case ValueKind::Text: return "a text";
    }
    return "?";
}

TrackKind TrackKindOf(ValueKind kind) {
    switch (kind) {
    case ValueKind::Number:
    case ValueKind::WholeNumber: return TrackKind::Number;
    case ValueKind::Truth: return TrackKind::Boolean;
    case ValueKind::Text: return TrackKind::Text;
    }
    return TrackKind::Text;
}

std::string TomlString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\t': quoted += "\\t"; break;
        case '\r': quoted += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) quoted += Printf("\\u%04X", c);
            else quoted += c;
        }
    }
    return quoted + "\"";
}

std::string TomlValue(ValueKind kind, const std::string& text) {
    // Texts and empty values are quoted, since an empty bare value is not a TOML value.
    if (kind == ValueKind::Text || text.empty()) return TomlString(text);
    // The bare form must be one whole TOML value (no comment, no second key)
    // that reads back as this very text.
    const std::string line = "v = " + text + "\n";
    toml::table document;
    try {
        document = toml::parse(line);
    } catch (const toml::parse_error&) {
        return TomlString(text);
    }
    const toml::node* value = document.get("v");
    // A text that parses as a TOML string (e.g. one already in quotes) is quoted and escaped, so
    // its quotes stay part of the value.
    if (document.size() != 1 || value == nullptr || value->is_string()) return TomlString(text);
    const toml::source_region where = value->source();
    // Columns count from 1: after "v = " the value starts at column 5 and must end at 5 + size.
    // "0.5", for example, must end at 8.
    const bool whole = where.begin.line == 1 && where.end.line == 1 && where.begin.column == 5 &&
                       where.end.column == 5 + text.size();
    const std::optional<std::string> readBack = PlainParameterText(*value);
    // The read-back must match exactly. "1.0" parses as a float that %.9g prints as "1", so it is
    // written quoted, while "1" stays bare.
    return whole && readBack == text ? text : TomlString(text);
}

// Integers print in full and floats with nine significant digits, enough to round-trip a 32-bit
// float. Non-finite floats and other node types (dates, arrays, tables) give nothing.
std::optional<std::string> PlainParameterText(const toml::node& node) {
    if (const auto* value = node.as_string()) return value->get();
    if (const auto* value = node.as_boolean()) return value->get() ? "true" : "false";
    if (const auto* value = node.as_integer()) return std::to_string(value->get());
    if (const auto* value = node.as_floating_point())
        if (std::isfinite(value->get())) return Printf("%.9g", value->get());
    return std::nullopt;
}

}  // namespace fxhost
