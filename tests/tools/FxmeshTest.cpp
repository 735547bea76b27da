/*
 * Tests the mesh tools' file writer, OBJ import and text-encoding check against files in the test
 * data folder. ReadBack writes a MeshFile to text with WriteMeshFile and loads it back, and tests
 * compare the two through MeshFileJson, so any field the writer drops or the loader reads
 * differently shows up as a JSON difference. ImportObj takes an optional base folder, which
 * decides how texture paths are written. It also takes an optional list that gathers the reader's
 * warnings as file:line messages.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "MeshJson.h"
#include "MeshWriter.h"
#include "ObjCheck.h"
#include "ObjImport.h"
#include "TextFile.h"

namespace fx::tools {
namespace {

std::string DataPath(const char* name) { return std::string(FX_TEST_DATA_DIR) + "/" + name; }

// A failed reload is recorded with the loader's line and message, but the partly loaded file is
// still returned, so the caller's JSON comparison fails as well.
MeshFile ReadBack(const MeshFile& file) {
    std::ostringstream text;
    WriteMeshFile(text, file);
    MeshFile back;
    EXPECT_TRUE(back.LoadFromMemory(text.str())) << back.Error().line << ": " << back.Error().message;
    return back;
}

// Each data file must come back from a write and reload with identical JSON.
TEST(MeshWriter, WrittenFilesReadBackToTheSameRecords) {
    for (const char* name : {"quad.imh", "odd.imh", "channels.imh"}) {
        MeshFile file;
        ASSERT_TRUE(file.Load(DataPath(name).c_str())) << name;
        EXPECT_EQ(MeshFileJson(ReadBack(file)), MeshFileJson(file)) << name;
    }
}

TEST(ObjImport, SplitsSeamsIntoRingsAndMapsMaterials) {
    MeshFile file;
    std::string error;
    // Passing the data folder itself as base makes texture names come out bare, as the later
    // checks for base.tga expect.
    ASSERT_TRUE(ImportObj(DataPath("seam.obj"), file, error, FX_TEST_DATA_DIR)) << error;
    EXPECT_STREQ(file.name, "seam");
    EXPECT_EQ(file.uvSetCount, 1);  // one plain material
    EXPECT_EQ(file.hasNormals, 1);

    // Position 2 is used with two texture coordinates: two vertices, one ring.
    ASSERT_EQ(file.vertices.size(), 5u);
    const std::int32_t rings[] = {0, 1, 2, 1, 4};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(file.vertices[i].ringLink, rings[i]) << i;
    EXPECT_FLOAT_EQ(file.vertices[3].texCoords[0].u, 0.5f);
    EXPECT_FLOAT_EQ(file.vertices[3].position.x, 1.0f);
    EXPECT_FLOAT_EQ(file.vertices[4].position.y, 1.0f);
    EXPECT_FLOAT_EQ(file.vertices[0].normal.z, 1.0f);

    // The second face is built on the split vertex 3 and takes material 1, the one read from the
    // MTL.
    ASSERT_EQ(file.faces.size(), 2u);
    EXPECT_EQ(file.faces[1].indices[0], 3);
    EXPECT_EQ(file.faces[1].indices[1], 4);
    EXPECT_EQ(file.faces[1].indices[2], 2);
    EXPECT_EQ(file.faces[1].materialIndex, 1);

    ASSERT_EQ(file.materials.size(), 2u);
    EXPECT_STREQ(file.materials[0].textureFile, "base.tga");
    EXPECT_STREQ(file.materials[0].blendName, "Normal");
    EXPECT_STREQ(file.materials[0].sourceName, "Diffuse");
    EXPECT_FLOAT_EQ(file.materials[0].triple2.y, 0.5f);
    EXPECT_EQ(file.materials[0].extraChannel, 0);
    EXPECT_STREQ(file.materials[1].textureFile, "env.tga");
    EXPECT_STREQ(file.materials[1].blendName, "Alpha");  // from the MTL
    EXPECT_STREQ(file.materials[1].sourceName, "Unit");
    EXPECT_EQ(file.materials[1].extraChannel, 1);

    // The imported file must also come back unchanged through the writer.
    EXPECT_EQ(MeshFileJson(ReadBack(file)), MeshFileJson(file));
}

TEST(ObjImport, TexturePathsAreRelativeToWhereTheHostRuns) {
    // The MTL names base.tga and env.tga beside it, in the data folder.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(FX_TEST_DATA_DIR) + "/..", "data/base.tga"},
        {std::string(FX_TEST_DATA_DIR) + "/sub/", "../base.tga"},
        {std::string(FX_TEST_DATA_DIR) + "/../../tests/./data", "base.tga"},
    };
    // The expected path is the MTL's folder seen from `base`. One level up gives data/base.tga and
    // a subfolder gives ../base.tga. A path that walks out and back in through .. and . must
    // reduce to the bare name.
    for (const auto& [base, texture] : cases) {
        MeshFile file;
        std::string error;
        ASSERT_TRUE(ImportObj(DataPath("seam.obj"), file, error, base)) << error;
        EXPECT_EQ(file.materials[0].textureFile, texture) << base;
    }
}

// A missing file must fail with a message. An MTL read as an OBJ has no faces and must fail too.
TEST(ObjImport, RefusesMissingFilesAndFacelessObjs) {
    MeshFile file;
    std::string error;
    EXPECT_FALSE(ImportObj(DataPath("no_such.obj"), file, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ImportObj(DataPath("seam.mtl"), file, error));
}

// A nullopt from CheckObjSources means the file raises no complaint; the import must then read the
// plus-signed numbers as their plain values.
TEST(ObjImport, ReadsNumbersWithAPlusSign) {
    const std::string path = DataPath("obj/plus-signs.obj");
    EXPECT_EQ(CheckObjSources(path), std::nullopt);
    MeshFile file;
    std::string error;
    ASSERT_TRUE(ImportObj(path, file, error)) << error;
    ASSERT_EQ(file.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(file.vertices[0].position.x, 1.0f);
    EXPECT_FLOAT_EQ(file.vertices[0].position.y, 2.0f);
    EXPECT_FLOAT_EQ(file.vertices[0].position.z, 3.0f);
    EXPECT_FLOAT_EQ(file.vertices[2].position.x, 100.0f);
}

TEST(TextFile, RefusesWhatIsNotUtf8OrAsciiText) {
    using namespace std::string_view_literals;
    const std::string utf16 = "is UTF-16; save it as UTF-8 or ASCII";
    // The sv literals keep their embedded NUL bytes, which a plain C string would cut off at the
    // first one.
    const std::pair<std::string_view, std::string> cases[] = {
        {"v 0 0 0\n"sv, ""},
        {"\xEF\xBB\xBFv 0 0 0\n"sv, ""},
        {"\xFF\xFEv\0 \0"sv, utf16},
        {"\xFE\xFF\0v\0 "sv, utf16},
        {"v\0 \0""0\0 \0""0\0\n\0"sv, utf16},  // no mark: a NUL after every character
        {"\0v\0 \0""0\0 \0""0\0\n"sv, utf16},
        {"\xFF\xFE\0\0v\0\0\0"sv, "is UTF-32; save it as UTF-8 or ASCII"},
        {"v 0 0 0\n\0\0\0\0PK"sv, "holds NUL bytes: it is not a text file"},
    };
    // An empty result means the bytes are accepted. Cases are labelled by byte count because the
    // bytes themselves may not print.
    for (const auto& [bytes, fault] : cases) EXPECT_EQ(TextEncodingFault(bytes), fault) << bytes.size();
}

// The OBJ reader's own warnings, placed at the lines that cause them, in the
// file they are about; a texture named with Windows' folder separator.
TEST(ObjImport, TheReadersWarningsNameTheirFileAndLine) {
    MeshFile file;
    std::string error;
    std::vector<std::string> warnings;
    const std::string obj = DataPath("obj/loader-warnings.obj"), mtl = DataPath("obj/loader-warnings.mtl");
    // The obj folder is the base, so the texture path is written relative to it; with a forward
    // slash, whatever separator the MTL used.
    ASSERT_TRUE(ImportObj(obj, file, error, DataPath("obj"), &warnings)) << error;
    EXPECT_STREQ(file.materials[0].textureFile, "tex/skin.tga");
    const std::vector<std::string> expected = {
        mtl + ":4: warning: Both `d` and `Tr` parameters defined for \"m\". Use the value of `d` for dissolve",
        obj + ":7: warning: usemtl 'nope': no material library defines it; its faces take the first material",
        obj + ":9: warning: f: fewer than 3 corners; the face is left out",
    };
    EXPECT_EQ(warnings, expected);
    // The face with fewer than three corners is left out, so two faces remain.
    EXPECT_EQ(file.faces.size(), 2u);
}

// Without a material library, the import still adds one untextured material named default, and the
// first face points to it.
TEST(ObjImport, AnObjWithoutMaterialsGetsOneSoThatItsFacesAreDrawn) {
    MeshFile file;
    std::string error;
    ASSERT_TRUE(ImportObj(DataPath("obj/plus-signs.obj"), file, error)) << error;
    ASSERT_EQ(file.materials.size(), 1u);
    EXPECT_STREQ(file.materials[0].name, "default");
    EXPECT_STREQ(file.materials[0].textureFile, "");
    EXPECT_EQ(file.faces[0].materialIndex, 0);
}

}  // namespace
}  // namespace fx::tools
