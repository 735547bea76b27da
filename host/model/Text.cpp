/*
 * Offers printf-style formatting into std::string, four-decimal numbers that print the same
 * whatever the sign of a zero, conversions between Windows-1252 and UTF-8, and quoting for trace
 * lines. Printf and VPrintf both end in VPrintfInto, which measures the text first and then writes
 * it. Both code-page conversions rely on one 32-entry table for bytes 0x80-0x9F, indexed by byte −
 * 0x80. Every other byte equals its code point.
 */
#include "Text.h"

#include <cstdio>

namespace fxhost {
namespace {

// Code points of the bytes 0x80-0x9F; the rest of the page equals Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

}  // namespace

// Runs vsnprintf twice: the first pass, on a copy of the va_list, only measures, because a va_list
// used once cannot be read again. The second pass writes size + 1 bytes, so its terminating NUL
// lands in the byte std::string keeps past its end.
void VPrintfInto(std::string& text, const char* format, va_list arguments) {
    text.clear();
    if (format == nullptr) return;
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // An empty result or a formatting error (a negative length) leaves `text` empty.
    if (length <= 0) return;
    text.resize(static_cast<std::size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
}

std::string VPrintf(const char* format, va_list arguments) {
    std::string text;
    VPrintfInto(text, format, arguments);
    return text;
}

std::string Printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = VPrintf(format, arguments);
    va_end(arguments);
    return text;
}

std::string Fixed4(double value) {
    std::string text = Printf("%.4f", value);
    // Only the exact text "-0.0000" is trimmed; for example, -0.00001 prints as "-0.0000" and
    // becomes "0.0000".
    if (text == "-0.0000") text.erase(0, 1);
    return text;
}

char32_t Cp1252ToCodePoint(unsigned char byte) {
    // Only 0x80-0x9F differ from Latin-1; every other byte is its own code point.
    if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
    return byte;
}

// Picks 1 to 4 bytes by range. For example, U+00E9 becomes 0xC3 0xA9: 0xE9 >> 6 = 3 gives 0xC3,
// and 0xE9 & 0x3F = 0x29 gives 0xA9.
void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string Cp1252ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte sets the length: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx gives 4.
        // A stray continuation byte, or 0xF8 and above, gives 0 and counts as invalid.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4 : 0;
        char32_t codePoint = length == 1 ? lead : length == 2 ? (lead & 0x1F)
                           : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // A bad sequence consumes only its lead byte, so the bytes after it are tried again as new
        // leads.
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        i += length;
        char mapped = '?';
        // Below 0x80 and 0xA0-0xFF map to the same byte; other code points are looked up in the
        // table. The U+FFFD entries are skipped, so U+FFFD itself becomes '?'.
        if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint < 0x100)) {
            mapped = static_cast<char>(codePoint);
        } else {
            for (unsigned k = 0; k < 32; ++k)
                if (kHighControls[k] == codePoint && codePoint != 0xFFFD)
                    mapped = static_cast<char>(0x80 + k);
        }
        out += mapped;
    }
    return out;
}

std::string TraceQuoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Bytes 0x80 and above, such as those of UTF-8 text, pass through unescaped.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    out += Printf("\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
                else
                    out += c;
        }
    }
    return out + "\"";
}

}  // namespace fxhost
