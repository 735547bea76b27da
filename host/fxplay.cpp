// fxplay: the reference host. Loads the effects module at run time and lists
// what it offers.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#include "ModuleLoader.h"

namespace {

// Numbers the effects from 0 in the order Effects() returns them, and indents each parameter's
// name, left-aligned in 14 columns.
void PrintList(const fxhost::ModuleLoader& module) {
    int index = 0;
    for (const auto& effect : module.Effects()) {
        std::printf("%d %s (%zu parameters)\n", index++, effect.name.c_str(), effect.parameters.size());
        for (const auto& parameter : effect.parameters)
            std::printf("    %-14s %s\n", parameter.name.c_str(), parameter.description.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"fxplay: loads an effects module and lists or plays its effects"};
    bool list = false;
    std::string modulePath = fxhost::DefaultModulePath();
    app.add_flag("--list", list, "Print every effect with its parameters, in table order");
    app.add_option("--module", modulePath, "Path of the effects module")->capture_default_str();
    // On --help or a bad option, CLI11_PARSE returns from main itself with CLI11's exit code.
    CLI11_PARSE(app, argc, argv);

    try {
        fxhost::ModuleLoader module(modulePath);
        if (list) {
            PrintList(module);
            return 0;
        }
        // Without --list this host does nothing. Exit 2 keeps that apart from a failure to load
        // the module, which returns 1.
        std::fprintf(stderr, "nothing to do: try --list\n");
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fxplay: %s\n", error.what());
        return 1;
    }
}
