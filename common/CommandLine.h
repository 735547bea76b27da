// Command-line parsing shared by fxplay, fxstudio, fxcam and fxmesh, so that
// they exit alike: help and version exit 0, a bad option or value exits 2 with
// CLI11's message, and a command that fails with CLI::RuntimeError exits with
// its code.
#pragma once

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "common/OutputFile.h"

namespace fxhost {

inline constexpr int kBadCommandLine = 2;

// Parses; nullopt when the program goes on, else the status to exit with.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::RuntimeError& e) {
        return e.get_exit_code();
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kBadCommandLine;
    }
    return std::nullopt;
}

namespace detail {

// Why `text` is not a finite number that is positive, or not negative with
// `zeroAllowed`; empty when it is one. Short, unlike CLI11's ranges, which
// print the largest double in full.
inline std::string NumberRefusal(const std::string& text, bool zeroAllowed) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size()) return "'" + text + "' is not a number";
    if (!std::isfinite(value)) return text + " is not a finite number";
    if (value > 0 || (zeroAllowed && value == 0)) return {};
    return zeroAllowed ? text + " is negative; it must be 0 or more" : text + " must be more than 0";
}

}  // namespace detail

// Validators with short messages ("--seek: -1 is negative; it must be 0 or more").
inline CLI::Validator NonNegative() {
    return CLI::Validator([](std::string& text) { return detail::NumberRefusal(text, true); }, "NUMBER >= 0");
}
inline CLI::Validator Positive() {
    return CLI::Validator([](std::string& text) { return detail::NumberRefusal(text, false); }, "NUMBER > 0");
}
// A picture file to write: PngNameRefusal's rule ("--window-shot: x.jpg: only PNG ...").
inline CLI::Validator PngName() {
    return CLI::Validator(
        [](std::string& path) {
            const std::string refusal = PngNameRefusal(path);
            return refusal.empty() ? refusal : path + ": " + refusal;
        },
        "FILE.png");
}

}  // namespace fxhost
