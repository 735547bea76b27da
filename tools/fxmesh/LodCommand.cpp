/*
 * Adds the `lod` subcommand. Its callback builds a ProgressiveMesh, either from a generated sphere
 * or from a mesh file that is first built into a Mesh through a NumberingHost. It then applies up
 * to --steps collapses and prints the result as one line of JSON. ProgressiveMeshJson writes the
 * current faces, the next slot and the records not yet applied. The options sit in a shared_ptr
 * that the callback captures, so CLI11 can still fill them after AddLodCommand returns.
 */
#include "LodCommand.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "Commands.h"
#include "NumberingHost.h"
#include "scene/Mesh.h"
#include "scene/Sphere.h"

namespace fx::tools {
namespace {

// When `segments` is set, a sphere is built and `file` is ignored; otherwise `file` names the mesh
// file to load.
struct LodOptions {
    std::string file;
    std::optional<std::uint32_t> segments;
    std::uint32_t steps = 0;
};

// Sphere radius of `--sphere`, as the viewer uses it.
constexpr float kSphereRadius = 50.0f;
// 2 x 2048 x 1023 faces: about four million, enough for any check.
constexpr std::uint32_t kMaxSegments = 2048;

void Run(const LodOptions& options) {
    auto mesh = std::make_unique<ProgressiveMesh>();
    if (options.segments) {
        Sphere sphere;
        sphere.SetRadius(kSphereRadius);
        sphere.SetSegments(*options.segments);
        mesh->Build(sphere.GetGeometry());
    } else {
        // The file is loaded and built into a Mesh as a player would, with texture loads numbered
        // by the host, and only the resulting geometry is fed to the progressive mesh.
        MeshFile file;
        LoadOrFail(file, options.file);
        NumberingHost host;
        Mesh source;
        source.BuildFrom(file, &host);
        mesh->Build(source.GetGeometry());
    }
    // The loop stops at whichever comes first: `steps` collapses, or every record applied. For
    // example, --steps 10 on a mesh with 4 records applies 4.
    for (std::uint32_t i = 0; i < options.steps && mesh->AppliedCount() < mesh->Records().size(); ++i)
        mesh->CollapseStep();
    // dump(-1) prints without indentation, so each run gives exactly one line.
    std::cout << ProgressiveMeshJson(*mesh).dump(-1) << '\n';
}

}  // namespace

Json ProgressiveMeshJson(const ProgressiveMesh& mesh) {
    Json faces = Json::array();
    for (std::uint32_t i = 0; i < mesh.FaceCount(); ++i) {
        const Face& f = *mesh.GetFace(i);
        faces.push_back({f.a, f.b, f.c, f.material});
    }
    Json records = Json::array();
    const auto all = mesh.Records();
    // Counts down from the last record to the first one not yet applied. With 5 records and 2
    // applied, the indices are 4, 3 and 2 in that order.
    for (std::size_t i = all.size(); i-- > mesh.AppliedCount();) {
        const auto positions = mesh.RecordFaces(all[i]);
        records.push_back({{"removed", all[i].removed},
                           {"kept", all[i].kept},
                           {"faces", Json(std::vector<std::uint32_t>(positions.begin(), positions.end()))}});
    }
    return {{"faces", std::move(faces)}, {"nextSlot", mesh.NextSlot()}, {"records", std::move(records)}};
}

void AddLodCommand(CLI::App& app) {
    auto* command = app.add_subcommand("lod", "Print the progressive mesh of a mesh file or a sphere, as JSON");
    auto options = std::make_shared<LodOptions>();
    auto* file = command->add_option("file", options->file, "Mesh file");
    command->add_option("--sphere", options->segments, "A generated sphere of radius 50 with SEGMENTS segments")
        ->check(CLI::Range(std::uint32_t{0}, kMaxSegments))
        ->excludes(file);
    command->add_option("--steps", options->steps, "Apply N collapses first and print the faces after them");
    command->callback([options, file] {
        // Neither option is marked required, and `excludes` only forbids giving both, so the case
        // of giving neither is refused here.
        if (!options->segments && file->count() == 0) throw CLI::RequiredError("FILE or --sphere");
        Run(*options);
    });
}

}  // namespace fx::tools
