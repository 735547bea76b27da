// Level-of-detail costs: ProgressiveMesh::Build (the exact greedy collapse
// sequence) on spheres and grids of about 10k, 100k and 1M faces and on domes
// whose centre has hundreds to thousands of faces, one collapse and split
// pair, and, as the anchor, meshoptimizer's simplifier taking the same meshes
// down as far as it goes.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cfloat>
#include <map>
#include <vector>

#include "meshfile/ProgressiveMesh.h"
#include "scene/Sphere.h"
#include "support/TestMeshes.h"

namespace fx::bench {
namespace {

// Sphere argument: segments (about 2 x segments^2 faces); grid argument:
// columns of a square jittered grid (2 x columns^2 faces); dome argument:
// vertices around each of 20 rings (faces around the centre).
enum class Shape { Sphere, Grid, Dome };

const Geometry& Source(Shape shape, std::uint32_t size) {
    static std::map<std::pair<Shape, std::uint32_t>, Geometry> cache;
    auto [it, fresh] = cache.try_emplace({shape, size});
    if (fresh) {
        if (shape == Shape::Sphere) {
            Sphere sphere;
            sphere.SetRadius(50);
            sphere.SetSegments(size);
            it->second = sphere.GetGeometry();
        } else if (shape == Shape::Grid) {
            it->second = test::ToGeometry(test::GridMesh(size, size, 0.2f, 1));
        } else {
            it->second = test::ToGeometry(test::DomeMesh(size, 20, 0.01f, 1));
        }
    }
    return it->second;
}

void BuildProgressive(benchmark::State& state, Shape shape) {
    const Geometry& source = Source(shape, static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        ProgressiveMesh mesh;
        mesh.Build(source);
        benchmark::DoNotOptimize(mesh.NextSlot());
    }
    state.counters["faces"] = source.FaceCount();
}

void SimplifyMeshopt(benchmark::State& state, Shape shape) {
    const Geometry& source = Source(shape, static_cast<std::uint32_t>(state.range(0)));
    std::vector<unsigned> indices;
    for (std::uint32_t f = 0; f < source.FaceCount(); ++f) {
        const Face& face = *source.GetFace(f);
        indices.insert(indices.end(), {face.a, face.b, face.c});
    }
    std::vector<unsigned> destination(indices.size());
    std::size_t left = 0;
    for (auto _ : state) {
        left = meshopt_simplify(destination.data(), indices.data(), indices.size(), &source.GetVertex(0)->x,
                                source.VertexCount(), sizeof(Point3), 0, FLT_MAX);
        benchmark::DoNotOptimize(destination.data());
    }
    state.counters["faces"] = source.FaceCount();
    state.counters["left"] = static_cast<double>(left / 3);
}

// One CollapseStep and one SplitStep, halfway down the sequence.
void StepPair(benchmark::State& state, Shape shape) {
    ProgressiveMesh mesh;
    mesh.Build(Source(shape, static_cast<std::uint32_t>(state.range(0))));
    for (std::size_t i = 0; i < mesh.Records().size() / 2; ++i) mesh.CollapseStep();
    for (auto _ : state) {
        mesh.CollapseStep();
        mesh.SplitStep();
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(BuildProgressive, sphere, Shape::Sphere)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SimplifyMeshopt, sphere, Shape::Sphere)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildProgressive, grid, Shape::Grid)->Arg(71)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SimplifyMeshopt, grid, Shape::Grid)->Arg(71)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildProgressive, dome, Shape::Dome)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SimplifyMeshopt, dome, Shape::Dome)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StepPair, sphere, Shape::Sphere)->Arg(25)->Arg(1000);

}  // namespace
}  // namespace fx::bench

BENCHMARK_MAIN();
