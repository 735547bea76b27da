// The subcommands of fxmesh; each adds itself to the application.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "meshfile/MeshFile.h"

namespace fx::tools {

// check FILE: exit 0 and a one-line summary, or exit 1 and the line and reason.
void AddCheckCommand(CLI::App& app);
// dump FILE [--geometry]: the file as read, or the Mesh built from it, as JSON.
void AddDumpCommand(CLI::App& app);
// from-obj IN.obj OUT.imh: writes a mesh file from an OBJ and reads it back.
void AddFromObjCommand(CLI::App& app);

// Loads `path`, or reports why not ("FILE:LINE: reason") and fails the command.
void LoadOrFail(MeshFile& file, const std::string& path);

}  // namespace fx::tools
