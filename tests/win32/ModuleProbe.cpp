// Prints, in hexadecimal floating point, the module's own float results that
// the host trace shows only rounded: camera-path samples (slerp), generated
// spheres (positions, normals, texture coordinates), the progressive mesh
// built from one, and fractal noise from a fixed table. Built natively and for
// Windows from the module's objects; the two outputs must be identical.
// Its inputs use no trigonometry, so they are the same bits in both builds.
// With --pinned-noise it prints only the noise table, made with the calendar
// clock stopped at 0: what FX_NOISE_SEED in its environment pins.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "camera/CameraPath.h"
#include "camera/Noise.h"
#include "meshfile/ProgressiveMesh.h"
#include "scene/Sphere.h"

namespace {

// Twelve frames of unit quaternions from scattered components: neighbours lie
// at small and large angles, some on the far side (the blend flips a sign);
// frame 7 repeats frame 6 (the linear blend) and frame 8 is its negation.
// Positions and fields of view move too.
fx::CameraPath MakePath() {
    constexpr std::uint32_t kFrames = 12;
    fx::CameraPath path;
    path.frameCount = kFrames;
    path.frames = std::make_unique<fx::CameraFrame[]>(kFrames);
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        fx::CameraFrame& frame = path.frames[i];
        const float f = static_cast<float>(i);
        frame.fov = 0.6f + 0.05f * f;
        frame.scale = 1.25f;
        frame.position = {3.5f * f - 10, 0.25f * f * f, f - 2};
        if (i == 7) {
            frame.rotation = path.frames[i - 1].rotation;
        } else if (i == 8) {
            for (int k = 0; k < 4; ++k) frame.rotation[k] = -path.frames[i - 1].rotation[k];
        } else {
            float length = 0;
            for (std::uint32_t k = 0; k < 4; ++k) {
                frame.rotation[k] = static_cast<float>((i * 37 + k * 11 + 5) % 17) - 8.3f;
                length += frame.rotation[k] * frame.rotation[k];
            }
            for (float& component : frame.rotation) component /= std::sqrt(length);
        }
    }
    return path;
}

void PrintCameraSamples() {
    const fx::CameraPath path = MakePath();
    constexpr float kStart = 0.3f, kHz = 25;
    // From before the start, past the end (where the path blends back into
    // frame 0), in steps that fall between frames.
    for (int k = 0; k < 90; ++k) {
        const float time = -0.2f + 0.0131f * static_cast<float>(k);
        fx::CameraRecord camera{};
        fx::SampleCameraPath(path, kStart, kHz, time, camera);
        std::printf("camera %a", time);
        for (const auto& row : camera.matrix.m) std::printf(" %a %a %a", row[0], row[1], row[2]);
        std::printf(" fov %a\n", camera.fov);
    }
}

void PrintSphere(const fx::Geometry& g) {
    for (std::uint32_t i = 0; i < g.VertexCount(); ++i) {
        const fx::Point3 p = *g.GetVertex(i), n = *g.GetNormal(i);
        const fx::TexCoord uv = *g.GetUV(0, i);
        std::printf("vertex %u %a %a %a normal %a %a %a uv %a %a\n", i, p.x, p.y, p.z, n.x, n.y,
                    n.z, uv.u, uv.v);
    }
}

void PrintProgressiveMesh(const fx::Geometry& source) {
    fx::ProgressiveMesh mesh;
    mesh.Build(source);
    std::printf("progressive faces %u next-slot %u records %zu\n", mesh.FaceCount(),
                mesh.NextSlot(), mesh.Records().size());
    for (std::uint32_t i = 0; i < mesh.FaceCount(); ++i) {
        const fx::Face& f = *mesh.GetFace(i);
        std::printf("face %u %u %u %u %u\n", i, f.a, f.b, f.c, f.material);
    }
    for (const fx::CollapseRecord& record : mesh.Records()) {
        std::printf("record %u -> %u faces", record.removed, record.kept);
        for (std::uint32_t face : mesh.RecordFaces(record)) std::printf(" %u", face);
        std::printf("\n");
    }
}

void PrintSpheres() {
    struct Shape {
        float radius;
        std::uint32_t segments;
    };
    for (const Shape shape : {Shape{50, 25}, Shape{100, 16}, Shape{100, 4}, Shape{2.5f, 33}}) {
        fx::Sphere sphere;
        sphere.SetRadius(shape.radius);
        sphere.SetSegments(shape.segments);
        std::printf("sphere radius %a segments %u\n", shape.radius, shape.segments);
        PrintSphere(sphere.GetGeometry());
        if (shape.segments == 25) PrintProgressiveMesh(sphere.GetGeometry());
    }
}

void PrintNoiseTable(fx::noise_internal::SeedClock clock) {
    const auto previous = fx::noise_internal::SetSeedClock(clock);
    fx::InitNoise();
    fx::noise_internal::SetSeedClock(previous);
    const auto values = fx::noise_internal::Values();
    for (std::size_t i = 0; i < values.size(); i += 8) {
        std::printf("table %zu", i);
        for (std::size_t k = i; k < i + 8; ++k) std::printf(" %a", values[k]);
        std::printf("\n");
    }
}

void PrintNoise() {
    PrintNoiseTable([]() -> std::uint32_t { return 20261212; });
    // Negative and far coordinates, and every octave count up to 5.
    for (int k = 0; k < 96; ++k) {
        const float f = static_cast<float>(k);
        const float x = -3.7f + 0.613f * f, y = 1.1f - 0.377f * f, z = 0.05f * f * f;
        const auto octaves = static_cast<std::uint32_t>(k % 6);
        std::printf("noise %a %a %a lattice %a fractal-%u %a\n", x, y, z, fx::LatticeNoise(x, y, z),
                    octaves, fx::FractalNoise(x, y, z, octaves));
    }
    fx::noise_internal::ResetNoise();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--pinned-noise") == 0) {
        PrintNoiseTable([]() -> std::uint32_t { return 0; });
        return 0;
    }
    PrintCameraSamples();
    PrintSpheres();
    PrintNoise();
    return 0;
}
