// The subcommands of fxmesh; each adds itself to the application.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "meshfile/MeshFile.h"

namespace fx::tools {

// check FILE [--strict]: exit 0, a one-line summary and the lint warnings
// (MeshLint.h); exit 1 and the line and reason when refused, or with
// warnings and --strict.
void AddCheckCommand(CLI::App& app);
// dump FILE [--geometry]: the file as read, or the Mesh built from it, as JSON.
void AddDumpCommand(CLI::App& app);
// from-obj IN.obj OUT.imh: writes a mesh file from an OBJ and reads it back.
void AddFromObjCommand(CLI::App& app);

// Loads `path`, or reports why not ("FILE:LINE: reason") and fails the command.
void LoadOrFail(MeshFile& file, const std::string& path);
// Reports why `file` was refused and fails the command.
[[noreturn]] void FailLoad(const MeshFile& file, const std::string& path);

}  // namespace fx::tools
