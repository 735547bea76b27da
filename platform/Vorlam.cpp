// Stand-in for the engine library: whole-file reading, the key gate and key
// state, and the Matrix operations, with the engine's row-vector convention.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "KeyQuery.h"
#include "PortableMath.h"
#include "plugin/Engine.h"

namespace {

// A file block is preceded by its size; callers see only the bytes after it.
struct FileHeader {
    std::uint32_t size;
    std::uint32_t padding[3];  // keeps the bytes 16-aligned
};

int gInputEnabled = 1;
void (*gReadObserver)(const char*, void*) = nullptr;
void* gReadObserverContext = nullptr;

std::unordered_map<int, bool>& KeyStates() {
    static std::unordered_map<int, bool> states;
    return states;
}

FileHeader* HeaderOf(const void* data) {
    return reinterpret_cast<FileHeader*>(const_cast<char*>(static_cast<const char*>(data)) -
                                         sizeof(FileHeader));
}

// result = a · b for the 3x3 linear parts.
void MultiplyLinear(const fx::Matrix& a, const float b[3][3], float result[3][3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result[r][c] = a.m[r][0] * b[0][c] + a.m[r][1] * b[1][c] + a.m[r][2] * b[2][c];
}

// M becomes M · R for a pure rotation R: the linear part and the translation row
// both turn.
void ComposeRotation(fx::Matrix* matrix, const float rotation[3][3]) {
    fx::Matrix turned{};
    MultiplyLinear(*matrix, rotation, turned.m);
    const fx::Point3 t{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
    for (int c = 0; c < 3; ++c)
        turned.m[3][c] = t.x * rotation[0][c] + t.y * rotation[1][c] + t.z * rotation[2][c];
    *matrix = turned;
}

}  // namespace

namespace fx {

Point3 operator*(Point3 p, Matrix m) {
    const Point3 turned = VorlamMatrixRotatePoint(&m, p);
    return {turned.x + m.m[3][0], turned.y + m.m[3][1], turned.z + m.m[3][2]};
}

}  // namespace fx

extern "C" {

void* VorlamReadFile(const char* fileName, int) {
    if (fileName == nullptr) return nullptr;
    if (gReadObserver != nullptr) gReadObserver(fileName, gReadObserverContext);
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) return nullptr;
    char* block = nullptr;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size >= 0 && static_cast<unsigned long>(size) <= 0xFFFFFFFFul - sizeof(FileHeader) &&
        std::fseek(file, 0, SEEK_SET) == 0) {
        block = static_cast<char*>(std::malloc(sizeof(FileHeader) + static_cast<std::size_t>(size)));
        if (block != nullptr &&
            std::fread(block + sizeof(FileHeader), 1, static_cast<std::size_t>(size), file) !=
                static_cast<std::size_t>(size)) {
            std::free(block);
            block = nullptr;
        }
    }
    std::fclose(file);
    if (block == nullptr) return nullptr;
    reinterpret_cast<FileHeader*>(block)->size = static_cast<std::uint32_t>(size);
    return block + sizeof(FileHeader);
}

std::uint32_t VorlamFileSize(const void* data) {
    return data == nullptr ? 0 : HeaderOf(data)->size;
}

void VorlamFreeFile(void* data) {
    if (data != nullptr) std::free(HeaderOf(data));
}

int VorlamInitTables(int size) { return size; }

int VorlamInputEnabled(void) { return gInputEnabled; }

void VorlamSetInputEnabled(int enabled) { gInputEnabled = enabled; }

void VorlamSetKeyState(int virtualKey, int down) { KeyStates()[virtualKey] = down != 0; }

void VorlamSetReadObserver(void (*observer)(const char*, void*), void* context) {
    gReadObserver = observer;
    gReadObserverContext = context;
}

#if !defined(_WIN32)
// On Windows the module asks user32's GetAsyncKeyState; the state set above is
// then kept but read by nobody.
short GetAsyncKeyState(int virtualKey) {
    const auto& states = KeyStates();
    const auto found = states.find(virtualKey);
    return found != states.end() && found->second ? static_cast<short>(0x8000) : 0;
}
#endif

void VorlamMatrixTranslate(fx::Matrix* matrix, float x, float y, float z) {
    matrix->m[3][0] += x;
    matrix->m[3][1] += y;
    matrix->m[3][2] += z;
}

// Row-vector rotations: p·R turns p by `radians`, counter-clockwise looking
// down the axis toward the origin.
void VorlamMatrixRotateX(fx::Matrix* matrix, float radians) {
    const float c = fx::PortableCos(radians), s = fx::PortableSin(radians);
    const float rotation[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
    ComposeRotation(matrix, rotation);
}

void VorlamMatrixRotateY(fx::Matrix* matrix, float radians) {
    const float c = fx::PortableCos(radians), s = fx::PortableSin(radians);
    const float rotation[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
    ComposeRotation(matrix, rotation);
}

void VorlamMatrixInvert(fx::Matrix* matrix) {
    const auto& m = matrix->m;
    // Inverse of the linear part by cofactors (row-vector convention: the same
    // matrix inverse), then t' = -t · R⁻¹.
    float inverse[3][3] = {
        {m[1][1] * m[2][2] - m[1][2] * m[2][1], m[0][2] * m[2][1] - m[0][1] * m[2][2],
         m[0][1] * m[1][2] - m[0][2] * m[1][1]},
        {m[1][2] * m[2][0] - m[1][0] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
         m[0][2] * m[1][0] - m[0][0] * m[1][2]},
        {m[1][0] * m[2][1] - m[1][1] * m[2][0], m[0][1] * m[2][0] - m[0][0] * m[2][1],
         m[0][0] * m[1][1] - m[0][1] * m[1][0]},
    };
    const float determinant = m[0][0] * inverse[0][0] + m[0][1] * inverse[1][0] + m[0][2] * inverse[2][0];
    if (determinant == 0 || !std::isfinite(determinant)) return;
    fx::Matrix result{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) result.m[r][c] = inverse[r][c] / determinant;
    for (int c = 0; c < 3; ++c)
        result.m[3][c] = -(m[3][0] * result.m[0][c] + m[3][1] * result.m[1][c] + m[3][2] * result.m[2][c]);
    *matrix = result;
}

fx::Point3 VorlamMatrixRotatePoint(const fx::Matrix* matrix, fx::Point3 p) {
    const auto& m = matrix->m;
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]};
}

}  // extern "C"
