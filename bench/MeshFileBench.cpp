// Mesh file reading against tinyobjloader on the same generated mesh of about a
// million vertices (written once as a mesh file and as an OBJ), and
// ComputeNormals on that mesh at several sizes. Rates are per CPU second: the
// machines this runs on are shared.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <tiny_obj_loader.h>

#include "MeshWriter.h"
#include "meshfile/MeshFile.h"
#include "scene/Geometry.h"

namespace {

// Side 999 gives 1000 rows of 1000 vertices and 2 x 999 x 999 = 1,996,002 triangles.
constexpr int kSide = 999;  // (kSide + 1)^2 = 1,000,000 vertices

// A torus grid of (side + 1)^2 vertices with one texture set and normals; the
// last row and column repeat the first (texture seams) and join their rings.
fx::MeshFile MakeTorus(int side) {
    fx::MeshFile file;
    std::snprintf(file.name, sizeof file.name, "torus");
    file.uvSetCount = 1;
    file.hasNormals = 1;
    // row is the number of vertices per ring; vertex (i, j) sits at index i * row + j.
    const int row = side + 1;
    file.vertices.reserve(static_cast<std::size_t>(row) * row);
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j <= side; ++j) {
            // 6.2831855 is 2π. Because i and j run to side inclusive, the last row and column land
            // on the angles of the first and repeat their positions with different texture
            // coordinates.
            const float a = 6.2831855f * float(i) / float(side), b = 6.2831855f * float(j) / float(side);
            fx::MeshFileVertex v;
            // This is the distance from the axis: a ring of radius 3 with a tube of radius 1.
            const float ring = 3.0f + std::cos(b);
            v.position = {ring * std::cos(a), ring * std::sin(a), std::sin(b)};
            v.normal = {std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b)};
            v.texCoords = {{float(i) / float(side), float(j) / float(side)}};
            const int self = i * row + j;
            // Seam vertices link to their copy in the first row or first column, and all others
            // link to themselves. With side 2 (row 3), vertex 7 (i 2, j 1) links to 1 and vertex 5
            // (i 1, j 2) links to 3; the test on i comes first, so corner 8 links to 2.
            v.ringLink = i == side ? j : j == side ? i * row : self;
            file.vertices.push_back(std::move(v));
        }
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            // Each grid cell becomes two triangles. Stopping i and j at side - 1 keeps c, the
            // farthest corner, at most side * row + side, which is the last vertex.
            const int a = i * row + j, b = a + row, c = b + 1, d = a + 1;
            file.faces.push_back({{a, b, c}, 0});
            file.faces.push_back({{a, c, d}, 0});
        }
    fx::MeshFileMaterial m;
    std::snprintf(m.textureFile, sizeof m.textureFile, "torus.tga");
    std::snprintf(m.blendName, sizeof m.blendName, "Normal");
    std::snprintf(m.sourceName, sizeof m.sourceName, "Diffuse");
    file.materials.push_back(m);
    return file;
}

// The same vertices, texture coordinates, normals and triangles as an OBJ.
void WriteObj(const fx::MeshFile& file, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    // OBJ keeps positions, texture coordinates and normals in three lists, written here in vertex
    // order so that one index serves all three.
    for (const auto& v : file.vertices) std::fprintf(out, "v %.9g %.9g %.9g\n", v.position.x, v.position.y, v.position.z);
    for (const auto& v : file.vertices) std::fprintf(out, "vt %.9g %.9g\n", v.texCoords[0].u, v.texCoords[0].v);
    for (const auto& v : file.vertices) std::fprintf(out, "vn %.9g %.9g %.9g\n", v.normal.x, v.normal.y, v.normal.z);
    for (const auto& f : file.faces) {
        std::fprintf(out, "f");
        // OBJ indices count from 1.
        for (int k : {f.indices[0], f.indices[1], f.indices[2]}) std::fprintf(out, " %d/%d/%d", k + 1, k + 1, k + 1);
        std::fprintf(out, "\n");
    }
    std::fclose(out);
}

// Both files are written once when this is constructed and removed by the destructor. The process
// id in their names keeps runs on the same machine apart, and the stored sizes feed the byte
// rates.
struct Files {
    std::string imh, obj;
    std::size_t imhBytes = 0, objBytes = 0, vertices = 0;
    Files() {
        const auto folder = std::filesystem::temp_directory_path();
        imh = (folder / ("fx_bench_" + std::to_string(::getpid()) + ".imh")).string();
        obj = (folder / ("fx_bench_" + std::to_string(::getpid()) + ".obj")).string();
        const fx::MeshFile torus = MakeTorus(kSide);
        vertices = torus.vertices.size();
        {
            std::ofstream out(imh, std::ios::binary);
            fx::tools::WriteMeshFile(out, torus);
        }
        WriteObj(torus, obj);
        imhBytes = std::filesystem::file_size(imh);
        objBytes = std::filesystem::file_size(obj);
    }
    ~Files() {
        std::filesystem::remove(imh);
        std::filesystem::remove(obj);
    }
};

const Files& SharedFiles() {
    // The files are built on the first call, which each load benchmark makes before its timed
    // loop, so the writing is never timed; they are destroyed at exit.
    static const Files files;
    return files;
}

void Report(benchmark::State& state, std::size_t bytes, std::size_t vertices) {
    // The library divides both totals by the measured time, giving bytes and vertices per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["vertices/s"] =
        benchmark::Counter(double(state.iterations()) * double(vertices), benchmark::Counter::kIsRate);
}

void MeshFileLoad(benchmark::State& state) {
    const Files& files = SharedFiles();
    for (auto _ : state) {
        fx::MeshFile file;
        if (!file.Load(files.imh.c_str())) state.SkipWithError("mesh file refused");
        benchmark::DoNotOptimize(file.vertices.data());
    }
    Report(state, files.imhBytes, files.vertices);
}
BENCHMARK(MeshFileLoad)->Unit(benchmark::kMillisecond)->MinTime(3);

void TinyObjLoad(benchmark::State& state) {
    const Files& files = SharedFiles();
    tinyobj::ObjReaderConfig config;
    // The faces are already triangles, so the parser is not asked to split them.
    config.triangulate = false;
    for (auto _ : state) {
        tinyobj::ObjReader reader;
        if (!reader.ParseFromFile(files.obj, config)) state.SkipWithError("obj refused");
        benchmark::DoNotOptimize(reader.GetAttrib().vertices.data());
    }
    Report(state, files.objBytes, files.vertices);
}
BENCHMARK(TinyObjLoad)->Unit(benchmark::kMillisecond)->MinTime(3);

// ComputeNormals on the torus geometry of (side + 1)^2 vertices.
void ComputeNormals(benchmark::State& state) {
    // Sizes 249, 499 and 999 give 62,500, 250,000 and 1,000,000 vertices; the mesh is built
    // outside the timed loop.
    const fx::MeshFile torus = MakeTorus(static_cast<int>(state.range(0)));
    fx::Geometry g;
    g.SetVertexCount(static_cast<std::uint32_t>(torus.vertices.size()));
    for (std::uint32_t i = 0; i < torus.vertices.size(); ++i)
        g.SetVertexShared(i, torus.vertices[i].position, static_cast<std::uint32_t>(torus.vertices[i].ringLink));
    g.SetFaceCount(static_cast<std::uint32_t>(torus.faces.size()));
    for (std::uint32_t f = 0; f < torus.faces.size(); ++f) {
        const auto& face = torus.faces[f];
        g.SetFace(f, {std::uint32_t(face.indices[0]), std::uint32_t(face.indices[1]), std::uint32_t(face.indices[2]), 0});
    }
    for (auto _ : state) {
        g.ComputeNormals();
        benchmark::DoNotOptimize(g.GetNormal(0));
    }
    // The vertex count is the N that Complexity(oN) fits the times against.
    state.SetComplexityN(static_cast<std::int64_t>(torus.vertices.size()));
    state.counters["vertices/s"] = benchmark::Counter(
        double(state.iterations()) * double(torus.vertices.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(ComputeNormals)->Arg(249)->Arg(499)->Arg(kSide)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
