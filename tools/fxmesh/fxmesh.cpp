// fxmesh: checks, dumps and makes mesh files (".imh").
#include <CLI/CLI.hpp>

#include "Commands.h"
#include "LodCommand.h"
#include "common/CommandLine.h"

// Exactly one subcommand must be given; when ParseCommandLine returns no status the exit status is
// 0.
int main(int argc, char** argv) {
    CLI::App app{"Checks, dumps and makes mesh files (.imh)", "fxmesh"};
    app.require_subcommand(1);
    fx::tools::AddCheckCommand(app);
    fx::tools::AddDumpCommand(app);
    fx::tools::AddFromObjCommand(app);
    fx::tools::AddLodCommand(app);
    return fxhost::ParseCommandLine(app, argc, argv).value_or(0);
}
