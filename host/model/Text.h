// Text helpers of the host: printf-style formatting into strings, and the
// Windows-1252 code page that the module's texts use.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace fxhost {

std::string VPrintf(const char* format, va_list arguments);
// The same into `text`, whose capacity is kept: no allocation once it is large
// enough.
void VPrintfInto(std::string& text, const char* format, va_list arguments);
#if defined(_WIN32) && defined(__GNUC__)
#  define FX_PRINTF_FORMAT __attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
#  define FX_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#  define FX_PRINTF_FORMAT
#endif
std::string Printf(const char* format, ...) FX_PRINTF_FORMAT;

// `value` with four decimals, "-0.0000" written as "0.0000": for texts that must
// read the same whatever the sign of a zero or the last bits of a float.
std::string Fixed4(double value);

// The Unicode code point of a Windows-1252 byte. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+FFFD.
char32_t Cp1252ToCodePoint(unsigned char byte);
// Windows-1252 text as UTF-8.
std::string Cp1252ToUtf8(const std::string& text);
// UTF-8 text as Windows-1252: characters the code page lacks, and bytes that
// are not valid UTF-8, become '?'.
std::string Utf8ToCp1252(const std::string& text);
// Appends the UTF-8 form of `codePoint`.
void AppendUtf8(std::string& out, char32_t codePoint);
// `text` between double quotes for one line of a trace: a backslash, a quote
// and the control characters are escaped (\\, \", \n, \r, \t, \xNN).
std::string TraceQuoted(const std::string& text);

}  // namespace fxhost
