#include "ShortestNumber.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace fxcommon {
namespace {

// Longest run of digits written as a TOML integer: any such number fits the
// 64-bit integers TOML allows.
constexpr std::size_t kMaxIntegerDigits = 15;

// std::to_chars' shortest round trip of `value`, in a form TOML reads as a number.
template <typename Number>
std::string TomlNumber(Number value) {
    char text[64];
    std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    const std::string_view shortest(text, static_cast<std::size_t>(written.ptr - text));
    const std::size_t digits = shortest.size() - (shortest.front() == '-' ? 1 : 0);
    if (shortest.find_first_of(".e") == std::string_view::npos && digits > kMaxIntegerDigits)
        written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    // The exponent without "+" and leading zeros: "1e20", "2.5e-8".
    std::string number(text, written.ptr);
    if (const std::size_t e = number.find('e'); e != std::string::npos) {
        std::size_t digit = e + 1;
        if (number[digit] == '+') number.erase(digit, 1);
        else if (number[digit] == '-') ++digit;
        while (digit + 1 < number.size() && number[digit] == '0') number.erase(digit, 1);
    }
    return number;
}

double ReadAsDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

std::string ShortestText(float value) {
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

std::string ShortestFloatText(double value) {
    const auto single = static_cast<float>(value);
    // to_chars gives the shortest text that reads back as this float; read as
    // a double first and then rounded, it could land on a neighbour.
    const std::string text = TomlNumber(single);
    if (static_cast<float>(ReadAsDouble(text)) == single) return text;
    return ShortestTextReadingBack(value,
                                   [single](double x) { return std::fabs(x) <= FLT_MAX && static_cast<float>(x) == single; });
}

std::string ShortestDoubleText(double value) { return TomlNumber(value); }

std::string ShortestTextReadingBack(double estimate, const std::function<bool(double)>& readsBack) {
    // The reader's conversion may not invert exactly: the neighbours of the
    // estimate are tried too.
    const double candidates[] = {estimate, std::nextafter(estimate, HUGE_VAL), std::nextafter(estimate, -HUGE_VAL)};
    for (int precision = 1; precision <= 17; ++precision)
        for (const double candidate : candidates) {
            char text[64];
            const std::to_chars_result written =
                std::to_chars(text, text + sizeof text, candidate, std::chars_format::general, precision);
            const double rounded = ReadAsDouble(std::string(text, written.ptr));
            if (readsBack(rounded)) return TomlNumber(rounded);
        }
    return TomlNumber(estimate);
}

}  // namespace fxcommon
