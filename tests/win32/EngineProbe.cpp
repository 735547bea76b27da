// Calls every engine operation the module imports and prints each result in
// hexadecimal floating point. Built natively and for Windows (where it imports
// Vorlam.dll by ordinal, as the module does); the two outputs must be identical.
#include <cstdio>
#include <initializer_list>

#include "plugin/Engine.h"

namespace {

void Print(const char* what, const fx::Matrix& m) {
    std::printf("%s", what);
    for (const auto& row : m.m) std::printf(" %a %a %a", row[0], row[1], row[2]);
    std::printf("\n");
}

void Print(const char* what, fx::Point3 p) { std::printf("%s %a %a %a\n", what, p.x, p.y, p.z); }

}  // namespace

int main(int argc, char** argv) {
    fx::Matrix m = fx::kIdentityMatrix;
    VorlamMatrixTranslate(&m, 1.5f, -2.25f, 3.0f);
    Print("translate", m);
    // Angles that are not exact in binary exercise the engine's sine and cosine.
    for (float angle : {0.1f, 0.7853982f, 1.3f, -2.9f, 100.0f}) {
        VorlamMatrixRotateX(&m, angle);
        Print("rotate-x", m);
        VorlamMatrixRotateY(&m, angle * 0.37f);
        Print("rotate-y", m);
    }
    VorlamMatrixInvert(&m);
    Print("invert", m);
    Print("rotate-point", VorlamMatrixRotatePoint(&m, {0.3f, -7.0f, 11.0f}));
    Print("operator*", fx::Point3{0.3f, -7.0f, 11.0f} * m);
    std::printf("init-tables %d\ninput-enabled %d\n", VorlamInitTables(1024), VorlamInputEnabled());
    // The probe's own source file when given, to read it whole.
    void* file = VorlamReadFile(argc > 1 ? argv[1] : nullptr, 0);
    std::printf("read-file %s %u\n", file != nullptr ? "read" : "null",
                static_cast<unsigned>(VorlamFileSize(file)));
    VorlamFreeFile(file);
    return 0;
}
