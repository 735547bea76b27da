// Command-line parsing shared by fxplay, fxcam and fxmesh, so that they exit
// alike: help and version exit 0, a bad option or value exits 2 with CLI11's
// message, and a command that fails with CLI::RuntimeError exits with its code.
#pragma once

#include <optional>

#include <CLI/CLI.hpp>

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

}  // namespace fxhost
