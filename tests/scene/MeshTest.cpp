/*
 * Loads mesh files through a recording host and checks what each step builds and calls.
 * LoadFromFile fills the geometry, the placement matrix and a single material whose layers load
 * their textures through the host. Register hands the geometry to the host once, and destroying
 * the mesh releases it. Draw sets the transform, the camera and a render state, regenerates the
 * environment channels and returns the host's draw result. A missing or refused file leaves an
 * empty geometry with one material that has no layers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "scene/Mesh.h"
#include "support/RecordingHost.h"

namespace fx {
namespace {

using Calls = std::vector<std::string>;

// Test files are read from a directory fixed at build time.
std::string DataPath(const char* name) { return std::string(FX_TEST_DATA_DIR) + "/" + name; }

// Loading calls only LoadTexture, once per layer, receiving handles 1 and 2 in order, and it does
// not register the mesh.
TEST(Mesh, BuildsGeometryPlacementAndTheSingleMaterialFromTheFile) {
    test::RecordingHost host;
    Mesh mesh;
    mesh.LoadFromFile(DataPath("quad.imh").c_str(), &host);
    EXPECT_EQ(host.calls, (Calls{"LoadTexture(skin.tga, 0, 0, 0) -> 1",
                                 "LoadTexture(chrome.tga, 0, 0, 0) -> 2"}));
    EXPECT_FALSE(mesh.Registered());

    const Geometry& g = mesh.GetGeometry();
    ASSERT_EQ(g.VertexCount(), 4u);
    EXPECT_EQ(g.SuppliedNormalCount(), 4u);
    EXPECT_EQ(g.NormalCount(), 4u);
    EXPECT_FLOAT_EQ(g.GetVertex(0)->y, 3.0f);
    EXPECT_FLOAT_EQ(g.GetSuppliedNormal(0)->y, 2.0f);
    // Vertex 3 joined vertex 1's ring: the seam is smooth.
    EXPECT_EQ(g.RingNext(1), 3u);
    EXPECT_EQ(g.RingNext(3), 1u);
    EXPECT_EQ(g.GetNormal(1)->x, g.GetNormal(3)->x);
    EXPECT_EQ(g.GetNormal(1)->z, g.GetNormal(3)->z);
    // Two channels, one per file material; set 0 feeds channel 0 and set 1
    // channel 1, even though channel 1 belongs to the environment layer.
    ASSERT_EQ(g.UVChannelCount(), 2u);
    EXPECT_FLOAT_EQ(g.GetUV(0, 0)->u, 0.25f);
    EXPECT_FLOAT_EQ(g.GetUV(1, 1)->v, 0.875f);
    // Faces as the file holds them (winding reversed), all with material 0.
    ASSERT_EQ(g.FaceCount(), 2u);
    EXPECT_EQ(g.GetFace(0)->b, 2u);
    EXPECT_EQ(g.GetFace(1)->material, 0u);

    ASSERT_EQ(g.MaterialCount(), 1u);
    const Material& m = *g.GetMaterial(0);
    EXPECT_EQ(m.name, "Material creado por la clase mesh");
    EXPECT_EQ(m.color1[3], 0.0f);
    EXPECT_EQ(m.color3[0], 1.0f);
    EXPECT_EQ(m.color4[0], 0.0f);
    EXPECT_EQ(m.power, 50.0f);
    ASSERT_EQ(m.layers.size(), 2u);
    // Layer 1 takes the second handle, 2, and channel 1, which is why EnvironmentChannels lists 1.
    EXPECT_EQ(m.layers[0].blend, BlendMode::Add);
    EXPECT_EQ(m.layers[0].source, ColorSource::Diffuse);
    EXPECT_EQ(m.layers[1].blend, BlendMode::Alpha);
    EXPECT_EQ(m.layers[1].texture, 2u);
    EXPECT_EQ(m.layers[1].channel, 1u);
    EXPECT_EQ(mesh.EnvironmentChannels(), (std::vector<std::uint32_t>{1}));

    EXPECT_TRUE(mesh.SuppliedNormals());
    // The placement comes from the file; row 3 holds the translation, as in the geometry tests.
    EXPECT_FLOAT_EQ(mesh.GetMatrix()->m[3][1], -6.0f);
    EXPECT_FLOAT_EQ(mesh.GetMatrix()->m[2][1], -1.0f);
}

TEST(Mesh, PlainChannelsFirstEnvironmentChannelsAfterAndUnknownNamesCarryOver) {
    test::RecordingHost host;
    // Handles are handed out in load order, so the layers' textures read 7, 0, 9, 0.
    host.textureHandles = {7, 0, 9};  // the fourth load gets 0 too
    Mesh mesh;
    mesh.LoadFromFile(DataPath("channels.imh").c_str(), &host);
    const Material& m = *mesh.GetGeometry().GetMaterial(0);
    ASSERT_EQ(m.layers.size(), 4u);
    struct Expected {
        BlendMode blend;
        ColorSource source;
        std::uint32_t texture;
        std::uint32_t channel;
    };
    // "normal" is unknown but Normal is where the layer starts; "ADD" keeps it.
    const Expected expected[] = {{BlendMode::Normal, ColorSource::Diffuse, 7, 0},
                                 {BlendMode::Normal, ColorSource::Diffuse, 0, 2},
                                 {BlendMode::Add, ColorSource::Unit, 9, 1},
                                 {BlendMode::Add, ColorSource::Diffuse, 0, 3}};
    // Plain layers 0 and 2 take channels 0 and 1, and environment layers 1 and 3 follow with
    // channels 2 and 3, so channel order differs from layer order.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.layers[i].blend, expected[i].blend) << i;
        EXPECT_EQ(m.layers[i].source, expected[i].source) << i;
        EXPECT_EQ(m.layers[i].texture, expected[i].texture) << i;
        EXPECT_EQ(m.layers[i].channel, expected[i].channel) << i;
    }
    EXPECT_EQ(mesh.EnvironmentChannels(), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(mesh.GetGeometry().UVChannelCount(), 4u);
    EXPECT_FALSE(mesh.SuppliedNormals());
    // The face's material line (3) is not used.
    EXPECT_EQ(mesh.GetGeometry().GetFace(0)->material, 0u);
}

// Both a missing file and a truncated one end with empty lists, one material with no layers and no
// host call, so neither case loads a texture.
TEST(Mesh, MissingOrRefusedFileGivesAnEmptyMeshWithOneBareMaterial) {
    for (const char* name : {"no_such_file.imh", "truncated.imh"}) {
        test::RecordingHost host;
        Mesh mesh;
        mesh.LoadFromFile(DataPath(name).c_str(), &host);
        const Geometry& g = mesh.GetGeometry();
        EXPECT_EQ(g.VertexCount(), 0u);
        EXPECT_EQ(g.FaceCount(), 0u);
        EXPECT_EQ(g.UVChannelCount(), 0u);
        ASSERT_EQ(g.MaterialCount(), 1u);
        EXPECT_TRUE(g.GetMaterial(0)->layers.empty());
        EXPECT_TRUE(mesh.EnvironmentChannels().empty());
        EXPECT_TRUE(host.calls.empty());
    }
}

// The host's draw result of 42 must come back from Draw. Clearing the vertex flag before drawing
// shows that Draw's regeneration sets it again. The render-state value is 0x1 exactly when the
// file supplied normals.
TEST(Mesh, DrawSetsStateRegeneratesEnvironmentChannelsAndDraws) {
    for (const char* name : {"quad.imh", "channels.imh"}) {
        test::RecordingHost host;
        host.drawGeometryResult = 42;
        Mesh mesh;
        mesh.LoadFromFile(DataPath(name).c_str(), &host);
        ASSERT_EQ(mesh.Register(&host), 1u);
        // Drops the load and register calls so that only Draw's calls are compared.
        host.Clear();
        mesh.GetGeometry().SetVerticesChanged(false);

        CameraRecord camera{};
        camera.matrix = kIdentityMatrix;
        EXPECT_EQ(mesh.Draw(&camera), 42);
        const bool normals = mesh.SuppliedNormals();
        EXPECT_EQ(host.calls, (Calls{"SetWorldTransform", "SetCamera(record)",
                                     normals ? "SetRenderState(21, 0x1)" : "SetRenderState(21, 0x0)",
                                     "DrawGeometry(1)"}));
        EXPECT_EQ(host.camera, &camera);
        // The world transform the host received is byte-equal to the mesh's placement.
        EXPECT_EQ(std::memcmp(&host.world, mesh.GetMatrix(), sizeof(Matrix)), 0);
        // Every environment channel now holds (n.x + 1) / 2, (n.y + 1) / 2 of the
        // normals turned by the placement.
        const Geometry& g = mesh.GetGeometry();
        EXPECT_TRUE(g.VerticesChanged());
        for (std::uint32_t channel : mesh.EnvironmentChannels())
            for (std::uint32_t v = 0; v < g.VertexCount(); ++v) {
                // With the identity camera, the expected coordinates apply only the placement's
                // rotation to each normal.
                const Point3 turned = VorlamMatrixRotatePoint(mesh.GetMatrix(), *g.GetNormal(v));
                EXPECT_NEAR(g.GetUV(channel, v)->u, (turned.x + 1) * 0.5f, 1e-6f);
                EXPECT_NEAR(g.GetUV(channel, v)->v, (turned.y + 1) * 0.5f, 1e-6f);
            }
    }
}

// A second Register returns the same handle, 5, without calling the host again. Destroying the
// mesh releases that handle once.
TEST(Mesh, RegisterOnceReleaseOnDestruction) {
    test::RecordingHost host;
    auto mesh = std::make_unique<Mesh>();
    mesh->LoadFromFile(DataPath("quad.imh").c_str(), &host);
    host.Clear();
    host.nextMesh = 5;
    EXPECT_EQ(mesh->Register(&host), 5u);
    EXPECT_EQ(mesh->Register(&host), 5u);
    ASSERT_EQ(host.registered.size(), 1u);
    EXPECT_EQ(host.registered[0], &mesh->GetGeometry());
    mesh.reset();
    EXPECT_EQ(host.calls, (Calls{"RegisterGeometry -> 5", "ReleaseGeometry(5)"}));
}

// nextMesh 0 makes the host refuse. Neither the refused mesh nor the never-registered one calls
// ReleaseGeometry when destroyed.
TEST(Mesh, RefusedOrNoRegistrationMeansNoRelease) {
    test::RecordingHost host;
    host.nextMesh = 0;
    {
        Mesh refused;
        EXPECT_EQ(refused.Register(&host), 0u);
        EXPECT_FALSE(refused.Registered());
        Mesh never;
    }
    EXPECT_EQ(host.calls, (Calls{"RegisterGeometry -> 0"}));
}

}  // namespace
}  // namespace fx
