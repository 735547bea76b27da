// The engine stand-in: whole-file reads, the key query and gate, and the
// Matrix operations in the row-vector convention.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "platform/KeyQuery.h"

namespace fx {
namespace {

// Each axis must lie within 1e-5 of the expected value.
void ExpectNear(Point3 actual, Point3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(Vorlam, ReadsWholeFilesWithTheirSize) {
    const std::string path = ::testing::TempDir() + "vorlam_read.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The embedded NUL means the size must come from the file itself, not from a string length.
    std::fwrite("abc\0def", 1, 7, file);
    std::fclose(file);

    void* data = VorlamReadFile(path.c_str(), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(VorlamFileSize(data), 7u);
    EXPECT_EQ(std::memcmp(data, "abc\0def", 7), 0);
    VorlamFreeFile(data);

    // A missing path and a null path both give null; size and free accept null.
    EXPECT_EQ(VorlamReadFile("/nonexistent/file", 0), nullptr);
    EXPECT_EQ(VorlamReadFile(nullptr, 0), nullptr);
    EXPECT_EQ(VorlamFileSize(nullptr), 0u);
    VorlamFreeFile(nullptr);
}

// Key state and the input gate are global, so the test ends with input enabled and the key up.
TEST(Vorlam, KeysActOnlyWhileDownAndGateOpen) {
    EXPECT_FALSE(DebugKeyActive(kKeyZ));
    VorlamSetKeyState(kKeyZ, 1);
    EXPECT_TRUE(DebugKeyActive(kKeyZ));
    EXPECT_FALSE(DebugKeyActive(kKeyX));
    VorlamSetInputEnabled(0);
    EXPECT_FALSE(DebugKeyActive(kKeyZ));
    VorlamSetInputEnabled(1);
    VorlamSetKeyState(kKeyZ, 0);
    EXPECT_FALSE(DebugKeyActive(kKeyZ));
}

TEST(Vorlam, TranslateAddsToTheTranslationRowOnly) {
    Matrix m = kIdentityMatrix;
    VorlamMatrixTranslate(&m, 1, 2, 3);
    VorlamMatrixTranslate(&m, 1, 0, 0);
    // The two translations add up: (1, 2, 3) + (1, 0, 0) = (2, 2, 3).
    ExpectNear(Point3{0, 0, 0} * m, {2, 2, 3});
    // Rotating a point ignores the translation row, so (1, 0, 0) is unchanged.
    ExpectNear(VorlamMatrixRotatePoint(&m, {1, 0, 0}), {1, 0, 0});
}

TEST(Vorlam, RotationsComposeOnTheRight) {
    // M·Ry: a point first goes through M (a move along x), then turns about y.
    Matrix m = kIdentityMatrix;
    VorlamMatrixTranslate(&m, 1, 0, 0);
    VorlamMatrixRotateY(&m, std::numbers::pi_v<float> / 2);
    // The origin moves to (1, 0, 0), and a quarter turn about y then takes it to (0, 0, -1).
    ExpectNear(Point3{0, 0, 0} * m, {0, 0, -1});
    Matrix x = kIdentityMatrix;
    VorlamMatrixRotateX(&x, std::numbers::pi_v<float> / 2);
    ExpectNear(Point3{0, 1, 0} * x, {0, 0, 1});
}

TEST(Vorlam, InvertUndoesAnAffineMap) {
    Matrix m = kIdentityMatrix;
    VorlamMatrixRotateX(&m, 0.3f);
    VorlamMatrixRotateY(&m, -1.1f);
    for (auto& row : m.m)
        for (float& value : row) value *= 2;  // scale the whole map, translation too
    VorlamMatrixTranslate(&m, 5, -3, 7);
    Matrix inverse = m;
    VorlamMatrixInvert(&inverse);
    const Point3 p{0.5f, -2, 9};
    ExpectNear((p * m) * inverse, p);

    // Value-initialising sets every entry to zero, so the matrix cannot be inverted.
    Matrix singular{};
    singular.m[3][0] = 4;
    Matrix unchanged = singular;
    VorlamMatrixInvert(&unchanged);
    // A singular matrix must be left unchanged, byte for byte.
    EXPECT_EQ(std::memcmp(&unchanged, &singular, sizeof singular), 0);
}

}  // namespace
}  // namespace fx
