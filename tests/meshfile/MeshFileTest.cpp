#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "meshfile/MeshFile.h"

namespace fx {
namespace {

std::string DataPath(const char* name) { return std::string(FX_TEST_DATA_DIR) + "/" + name; }

std::string ReadData(const char* name) {
    std::ifstream in(DataPath(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ExpectPoint(const Point3& p, float x, float y, float z) {
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
}

void ExpectEmpty(const MeshFile& file) {
    EXPECT_STREQ(file.name, "");
    EXPECT_EQ(file.uvSetCount, 0);
    EXPECT_TRUE(file.vertices.empty());
    EXPECT_TRUE(file.faces.empty());
    EXPECT_TRUE(file.materials.empty());
    EXPECT_EQ(file.hasNormals, 0);
    EXPECT_EQ(std::memcmp(&file.transform, &kIdentityMatrix, sizeof(Matrix)), 0);
}

// Everything quad.imh holds, as read.
void ExpectQuad(const MeshFile& file) {
    EXPECT_STREQ(file.name, "quad");
    EXPECT_EQ(file.uvSetCount, 2);
    EXPECT_EQ(file.hasNormals, 1);

    // Second numbers negated, second and third triples exchanged: the zeros that
    // are negated are negative zeros. Translation (5, -6, 7).
    const float expected[4][3] = {{1, -0.0f, 0}, {0, -0.0f, 1}, {0, -1, 0}, {5, -6, 7}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(file.transform.m[r][c], expected[r][c]) << r << "," << c;
            EXPECT_EQ(std::signbit(file.transform.m[r][c]), std::signbit(expected[r][c]));
        }

    ASSERT_EQ(file.vertices.size(), 4u);
    ExpectPoint(file.vertices[0].position, 1, 3, 2);  // second and third exchanged
    ExpectPoint(file.vertices[0].normal, 1, 2, 3);    // normals as written
    EXPECT_EQ(file.vertices[3].ringLink, 1);
    ASSERT_EQ(file.vertices[1].texCoords.size(), 2u);
    EXPECT_FLOAT_EQ(file.vertices[1].texCoords[0].u, 1);
    EXPECT_FLOAT_EQ(file.vertices[1].texCoords[1].v, 0.875f);

    ASSERT_EQ(file.faces.size(), 2u);
    EXPECT_EQ(file.faces[0].indices[0], 0);  // 0, 1, 2 stored as 0, 2, 1
    EXPECT_EQ(file.faces[0].indices[1], 2);
    EXPECT_EQ(file.faces[0].indices[2], 1);
    EXPECT_EQ(file.faces[1].materialIndex, 1);

    ASSERT_EQ(file.materials.size(), 2u);
    const MeshFileMaterial& skin = file.materials[0];
    EXPECT_STREQ(skin.name, " skin");  // the space after the colon is kept
    EXPECT_STREQ(skin.textureFile, "skin.tga");
    EXPECT_EQ(skin.leftOfX, 256);
    EXPECT_EQ(skin.rightOfX, 128);
    ExpectPoint(skin.triple1, 1, 0.5f, 0.25f);
    ExpectPoint(skin.triple2, 0.1f, 0.2f, 0.3f);
    ExpectPoint(skin.triple3, 0, 0, 1);
    EXPECT_FLOAT_EQ(skin.scalar, 12.5f);
    EXPECT_STREQ(skin.blendName, "Add");
    EXPECT_STREQ(skin.sourceName, "Diffuse");
    EXPECT_EQ(skin.extraChannel, 0);
    EXPECT_STREQ(file.materials[1].name, "chrome");
    EXPECT_EQ(file.materials[1].extraChannel, 1);
}

TEST(MeshFile, ReadsEveryRecordOfAGoodFile) {
    MeshFile file;
    ASSERT_TRUE(file.Load(DataPath("quad.imh").c_str())) << file.Error().message;
    ExpectQuad(file);
}

TEST(MeshFile, CarriageReturnLineFeedReadsLikeLineFeed) {
    MeshFile file;
    ASSERT_TRUE(file.Load(DataPath("quad_crlf.imh").c_str())) << file.Error().message;
    ExpectQuad(file);
}

TEST(MeshFile, OddButValidValues) {
    MeshFile file;
    ASSERT_TRUE(file.Load(DataPath("odd.imh").c_str())) << file.Error().message;
    EXPECT_STREQ(file.name, " spaced name");

    // Numbers spread over lines, with a leading '+' and an exponent.
    EXPECT_FLOAT_EQ(file.transform.m[3][0], 0.5f);
    EXPECT_FLOAT_EQ(file.transform.m[3][1], 25.0f);
    EXPECT_FLOAT_EQ(file.transform.m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(file.transform.m[2][1], -1.0f);

    // "true" is not "TRUE": no normals, and the blocks have no normal lines.
    EXPECT_EQ(file.hasNormals, 0);
    EXPECT_EQ(file.uvSetCount, 0);
    ASSERT_EQ(file.vertices.size(), 2u);
    EXPECT_TRUE(file.vertices[0].texCoords.empty());
    // Longest numeric prefix; no prefix reads 0; beyond the float range, infinity.
    EXPECT_FLOAT_EQ(file.vertices[0].position.x, 1.5f);
    EXPECT_EQ(file.vertices[0].position.y, std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(file.vertices[0].position.z, 2.0f);
    ExpectPoint(file.vertices[1].position, 0, 0, 0);
    EXPECT_TRUE(std::signbit(file.vertices[1].position.y));
    ExpectPoint(file.vertices[1].normal, 0, 0, 0);
    EXPECT_TRUE(file.faces.empty());

    ASSERT_EQ(file.materials.size(), 3u);
    const MeshFileMaterial& m0 = file.materials[0];
    EXPECT_STREQ(m0.name, "");
    EXPECT_EQ(m0.leftOfX, 3);
    EXPECT_EQ(m0.rightOfX, 0);
    EXPECT_STREQ(m0.textureFile, "");       // two quotes, nothing between
    EXPECT_STREQ(m0.blendName, "");         // one character: nothing to unquote
    EXPECT_STREQ(m0.sourceName, "");
    EXPECT_EQ(m0.extraChannel, 0);          // "TRUE " is not "TRUE"
    // Halfway between two floats plus a little: correctly rounded up, where a
    // conversion through double would round to even (1.0).
    EXPECT_EQ(m0.scalar, std::nextafter(1.0f, 2.0f));

    const MeshFileMaterial& m1 = file.materials[1];
    EXPECT_EQ(m1.leftOfX, 0);
    EXPECT_EQ(m1.rightOfX, 9);
    EXPECT_STREQ(m1.textureFile, "Default.tga");  // one character
    // A 122-character value is cut to 99; unquoting drops its first and last.
    EXPECT_EQ(std::string(m1.blendName), std::string(97, 'B'));
    EXPECT_STREQ(m1.sourceName, "Diffuse");
    EXPECT_EQ(m1.extraChannel, 1);
    EXPECT_STREQ(file.materials[2].textureFile, "Default.tga");  // empty value
}

TEST(MeshFile, MissingFileLeavesTheObjectUnchanged) {
    MeshFile file;
    EXPECT_FALSE(file.Load(DataPath("no_such_file.imh").c_str()));
    EXPECT_EQ(file.Error().line, 0u);
    ExpectEmpty(file);
}

// A section may be empty: its count line, then an opening and a closing line.
TEST(MeshFile, ZeroCountsNeedOnlyTheBraces) {
    MeshFile file;
    const char* text =
        "Name: none\nTransform: 1,0,0,0,1,0,0,0,1,0,0,0,\nTexture sets: 3\nNormals: TRUE\n"
        "Vertices:0\n{\n}\nFaces:0\n{\n}\nMaterials: 0\n{\n}\n";
    ASSERT_TRUE(file.LoadFromMemory(text)) << file.Error().message;
    EXPECT_STREQ(file.name, "none");
    EXPECT_EQ(file.uvSetCount, 3);
    EXPECT_EQ(file.hasNormals, 1);
    EXPECT_TRUE(file.vertices.empty());
}

// Only exactly "TRUE" announces normal lines; any other value means the vertex
// blocks have none.
TEST(MeshFile, NormalsOnlyForExactlyTRUE) {
    for (const char* value : {"TRUE ", "true", "True", "TRUEX", "1"}) {
        const std::string text = std::string("Name: n\nTransform: 1,0,0,0,1,0,0,0,1,0,0,0,\n"
                                             "Texture sets: 0\nNormals: ") +
                                 value +
                                 "\nVertices:1\n{\nVertex\nPosition: 1, 2, 3\nRing: 0\n{\n}\n}\n"
                                 "Faces:0\n{\n}\nMaterials: 0\n{\n}\n";
        MeshFile file;
        ASSERT_TRUE(file.LoadFromMemory(text)) << value << ": " << file.Error().message;
        EXPECT_EQ(file.hasNormals, 0) << value;
        ExpectPoint(file.vertices[0].position, 1, 3, 2);
    }
}

TEST(MeshFile, RefusesUnsafeCountsIndicesAndRingLinks) {
    const std::string good = ReadData("quad.imh");
    struct Case {
        const char* from;
        const char* to;
        std::uint32_t line;
        const char* reason;
    };
    const Case cases[] = {
        {"Texture sets: 2", "Texture sets: -1", 3, "texture set count is negative"},
        {"Vertices:4", "Vertices:-4", 5, "vertex count is negative"},
        {"Faces:2", "Faces:-2", 40, "face count is negative"},
        {"Materials: 2", "Materials: -2", 49, "material count is negative"},
        {"Indices: 3, 2, 0", "Indices: 3, 4, 0", 46, "face index 4 is outside the 4 vertices"},
        {"Indices: 3, 2, 0", "Indices: -1, 2, 0", 46, "face index -1"},
        {"Ring: 2", "Ring: 3", 26, "ring link 3 of vertex 2 is not this vertex or an earlier one"},
        {"Ring: 2", "Ring: -1", 26, "ring link -1"},
        // 4 vertices x 20,000,000 materials would be 640 MB of channels.
        {"Materials: 2", "Materials: 20000000", 49, "20000000 materials of 4 vertices need more"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        text.replace(text.find(c.from), std::strlen(c.from), c.to);
        MeshFile file;
        EXPECT_FALSE(file.LoadFromMemory(text)) << c.to;
        ExpectEmpty(file);
        EXPECT_EQ(file.Error().line, c.line) << c.to;
        EXPECT_NE(file.Error().message.find(c.reason), std::string::npos) << file.Error().message;
    }
}

// Every prefix of a good file, by where it is cut: before the closing brace of
// the material section it is refused as a whole; from that brace on (the last
// line end, or its line feed alone, missing) every record is read.
TEST(MeshFile, EveryPrefixLoadsOnlyWithTheLastLineComplete) {
    for (const char* name : {"quad.imh", "quad_crlf.imh"}) {
        const std::string good = ReadData(name);
        const std::size_t lastBrace = good.rfind('}');
        ASSERT_NE(lastBrace, std::string::npos);
        for (std::size_t length = 0; length <= good.size(); ++length) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(length));
            const std::string_view prefix = std::string_view(good).substr(0, length);
            MeshFile file;
            if (length > lastBrace) {
                ASSERT_TRUE(file.LoadFromMemory(prefix)) << file.Error().message;
                ExpectQuad(file);
                continue;
            }
            ASSERT_FALSE(file.LoadFromMemory(prefix));
            ExpectEmpty(file);
            EXPECT_EQ(file.Error().message.rfind("end of file before the ", 0), 0u) << file.Error().message;
            const auto linesInPrefix = static_cast<std::uint32_t>(std::count(prefix.begin(), prefix.end(), '\n')) + 1;
            EXPECT_LE(file.Error().line, linesInPrefix);
        }
    }
}

// The end of the file stands in for the line end only at the end: a value
// that ends there is read, and what still had to follow it is missing.
TEST(MeshFile, EndOfFileEndsTheLastValueOnly) {
    const std::string empty = "Name: e\nTransform: 1,0,0,0,1,0,0,0,1,0,0,0,\nTexture sets: 0\nNormals: FALSE\n"
                              "Vertices:0\n{\n}\nFaces:0\n{\n}\nMaterials: 0\n{\n}";
    for (const std::string& text : {empty, empty + "  \r"}) {  // also with blanks after the brace
        MeshFile file;
        EXPECT_TRUE(file.LoadFromMemory(text)) << file.Error().message;
    }
    MeshFile cut;
    EXPECT_FALSE(cut.LoadFromMemory(empty.substr(0, empty.find("Materials")) + "Materials: 0"));
    EXPECT_EQ(cut.Error().message, "end of file before the '{' of the material section");
}

TEST(MeshFile, EndOfFileErrorNamesTheLineAndWhatWasExpected) {
    MeshFile file;
    EXPECT_FALSE(file.LoadFromMemory("Name: x\nTransform: 1, 2\n"));
    EXPECT_EQ(file.Error().line, 2u);
    EXPECT_EQ(file.Error().message, "end of file before the ',' of a transform number");
}

}  // namespace
}  // namespace fx
