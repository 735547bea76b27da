/*
 * Registers the fxmesh subcommands check, dump and from-obj on a CLI11 application, each with a
 * callback that does the work once parsing is done. Each callback's options are bound to values
 * held by shared_ptr, which the callback captures, so they stay valid after the Add function
 * returns. Every failure prints a message to standard error and throws CLI::RuntimeError(1), so
 * the program exits with status 1. LoadOrFail and FailLoad turn a refused MeshFile into a
 * "path:line: reason" report. from-obj builds the file in memory and checks that it reads back to
 * the same records before anything is written.
 */
#include "Commands.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "MeshJson.h"
#include "MeshLint.h"
#include "MeshWriter.h"
#include "NumberingHost.h"
#include "ObjCheck.h"
#include "ObjImport.h"
#include "TextFile.h"
#include "common/OutputFile.h"

namespace fx::tools {
namespace {

// A material counts as environment when its extraChannel is nonzero: three materials, one of them
// with a nonzero extraChannel, give "3 materials (1 environment)".
std::string Summary(const MeshFile& file) {
    std::size_t environment = 0;
    for (const MeshFileMaterial& m : file.materials) environment += m.extraChannel != 0 ? 1 : 0;
    return std::to_string(file.vertices.size()) + " vertices, " + std::to_string(file.faces.size()) +
           " faces, " + std::to_string(file.materials.size()) + " materials (" +
           std::to_string(environment) + " environment), " + std::to_string(file.uvSetCount) +
           " texture sets, " + (file.hasNormals != 0 ? "normals" : "no normals");
}

}  // namespace

void LoadOrFail(MeshFile& file, const std::string& path) {
    if (!file.Load(path.c_str())) FailLoad(file, path);
}

void FailLoad(const MeshFile& file, const std::string& path) {
    const MeshFileError& error = file.Error();
    if (error.line == 0) std::cerr << "fxmesh: " << error.message << '\n';
    else std::cerr << path << ':' << error.line << ": " << error.message << '\n';
    // Throwing ends the command with exit status 1, which is why the declaration is [[noreturn]]
    // and callers never go on after it.
    throw CLI::RuntimeError(1);
}

void AddCheckCommand(CLI::App& app) {
    auto* command = app.add_subcommand(
        "check", "Read a mesh file; print a summary and warnings (FILE:LINE: warning: ...) or the fault that refuses it");
    // The option values live behind shared_ptr because the callback runs after AddCheckCommand has
    // returned; the lambda's copies of the pointers keep them alive.
    auto path = std::make_shared<std::string>();
    auto strict = std::make_shared<bool>(false);
    command->add_option("file", *path, "Mesh file")->required();
    command->add_flag("--strict", *strict, "Fail (exit 1) when there are warnings");
    command->callback([path, strict] {
        std::ifstream input(*path, std::ios::binary);
        if (!input) {
            std::cerr << "fxmesh: cannot open " << *path << '\n';
            throw CLI::RuntimeError(1);
        }
        // The whole file is read into memory at once; LintMeshFile both loads it into `file` and
        // collects warnings, and `loaded` says whether the load succeeded.
        const std::string bytes{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
        MeshFile file;
        bool loaded = false;
        const std::vector<LintWarning> warnings = LintMeshFile(bytes, file, loaded);
        // A refusal takes precedence: no warnings are printed for a file that did not load.
        if (!loaded) FailLoad(file, *path);
        for (const LintWarning& warning : warnings)
            std::cerr << *path << ':' << warning.line << ": warning: " << warning.message << '\n';
        std::cout << *path << ": " << Summary(file);
        // The count goes on the same summary line, with "warning" in the singular only for exactly
        // one.
        if (!warnings.empty()) std::cout << "; " << warnings.size() << (warnings.size() == 1 ? " warning" : " warnings");
        std::cout << '\n';
        // With --strict the summary and warnings are still printed first, then the command fails.
        if (*strict && !warnings.empty()) {
            std::cerr << "fxmesh: " << warnings.size() << " warnings, and --strict\n";
            throw CLI::RuntimeError(1);
        }
    });
}

void AddDumpCommand(CLI::App& app) {
    auto* command = app.add_subcommand("dump", "Print a mesh file as read, as JSON");
    auto path = std::make_shared<std::string>();
    auto geometry = std::make_shared<bool>(false);
    auto pretty = std::make_shared<bool>(false);
    command->add_option("file", *path, "Mesh file")->required();
    command->add_flag("--geometry", *geometry,
                      "Print the mesh built from the file instead (textures numbered 1, 2, 3, ...)");
    command->add_flag("--pretty", *pretty, "Indent the JSON, one value a line");
    command->callback([path, geometry, pretty] {
        MeshFile file;
        LoadOrFail(file, *path);
        Json json;
        // --geometry builds a Mesh through NumberingHost, which supplies the texture numbers 1, 2,
        // 3 named in the option's help.
        if (*geometry) {
            NumberingHost host;
            Mesh mesh;
            mesh.BuildFrom(file, &host);
            json = MeshJson(mesh);
        } else {
            json = MeshFileJson(file);
        }
        // Indent -1 prints compact JSON on one line; the replace handler substitutes invalid UTF-8
        // in strings instead of throwing.
        std::cout << json.dump(*pretty ? 2 : -1, ' ', false, nlohmann::detail::error_handler_t::replace) << '\n';
    });
}

void AddFromObjCommand(CLI::App& app) {
    auto* command = app.add_subcommand("from-obj", "Write a mesh file from a Wavefront OBJ");
    auto in = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    auto textureBase = std::make_shared<std::string>(".");
    command->add_option("obj", *in, "OBJ file (its MTL library beside it)")->required();
    command->add_option("imh", *out, "Mesh file to write")->required();
    command->add_option("--texture-base", *textureBase,
                        "Folder the host runs in: texture names are written relative to it")
        ->capture_default_str();
    command->callback([in, out, textureBase] {
        // The check and the import share one read of each file.
        TextFiles files;
        // CheckObjSources fills `files`, which ImportObj then reads again without going back to
        // disk; any fault stops the command before import.
        if (const std::optional<std::string> fault = CheckObjSources(*in, files)) {
            std::cerr << *fault << '\n';
            throw CLI::RuntimeError(1);
        }
        MeshFile imported;
        std::string error;
        std::vector<std::string> warnings;
        // Warnings are printed whether or not the import succeeded, and before the import's error.
        const bool read = ImportObj(*in, files, imported, error, *textureBase, &warnings);
        for (const std::string& warning : warnings) std::cerr << warning << '\n';
        if (!read) {
            std::cerr << error << '\n';
            throw CLI::RuntimeError(1);
        }
        // What is written must read back to the same records; it is checked
        // before the file is written, and the file appears whole or not at all.
        std::ostringstream written;
        // The mesh is written to a string first, so it can be read back and compared before any
        // file exists.
        WriteMeshFile(written, imported);
        const std::string bytes = written.str();
        MeshFile readBack;
        // A read-back refusal is reported under the output path, though that file has not been
        // written yet.
        if (!readBack.LoadFromMemory(bytes)) FailLoad(readBack, *out);
        // Equality of the two JSON renderings is the test that the written bytes hold the same
        // records as the import.
        if (MeshFileJson(readBack) != MeshFileJson(imported)) {
            std::cerr << "fxmesh: " << *out << " would not read back to the imported mesh\n";
            throw CLI::RuntimeError(1);
        }
        if (!fxhost::WriteWholeFile(*out, bytes.data(), bytes.size())) {
            std::cerr << "fxmesh: cannot write " << *out << '\n';
            throw CLI::RuntimeError(1);
        }
        std::cout << *out << ": " << Summary(readBack) << '\n';
    });
}

}  // namespace fx::tools
