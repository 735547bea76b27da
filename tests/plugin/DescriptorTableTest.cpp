// The descriptor table as the host reads it, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plugin/EffectDescriptor.h"

namespace fx {
namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// One effect as the host must find it: the descriptor name and the parameters that follow the
// three common ones.
struct ExpectedEffect {
    std::string name;
    Parameters own;  // after TStart, TEnd, Priority
};

// Expected table in descriptor index order. Index 3, CamReader, lists File twice and pairs
// FarPlane with the description "Near Plane"; CamReaderQuirksAreKept checks these entries on their
// own.
const std::vector<ExpectedEffect> kExpected = {
    {"Clear",
     {{"Screen", "Clear Screen"}, {"ZBuffer", "Clear ZBuffer"}, {"Red", "Red Color"},
      {"Green", "Green Color"}, {"Blue", "Blue Color"}}},
    {"TextWrite", {{"Text", "Text"}, {"X", "X Position"}, {"Y", "Y Position"}}},
    {"Visor", {{"Camera", "Camera pointer"}}},
    {"CamReader",
     {{"File", "Cam File"}, {"Debug", "Debug"}, {"Client", "Users of the camera"},
      {"Fov", "Fov of camera"}, {"NearPlane", "Clipping near plane"}, {"FarPlane", "Near Plane"},
      {"File", "Cam File"}, {"Hz", "Frames / seg"}}},
    {"Blur",
     {{"XRes", "XResolution of texture"}, {"YRes", "YResolution of texture"},
      {"Alpha", "Alpha of the blur"}, {"Zoom", "Zoom of blur"}}},
    {"CamPulse",
     {{"CamReader", "Camera to pulse"}, {"X", "X coord. of Pulse"}, {"Y", "Y coord. of Pulse"},
      {"Z", "Z coord. of Pulse"}}},
    {"CamNoise",
     {{"CamReader", "Camera to pulse"}, {"Amp", "Amplitude of noise"}, {"TIn", "Fadein time"},
      {"TOut", "Fadeout time"}}},
};

// For each index 0 to 6, builds the full list by putting TStart, TEnd and Priority first, each
// described by its own name, then the effect's own parameters. It then compares the count and
// every record's two strings.
TEST(DescriptorTable, SevenEffectsWithTheirParametersInOrder) {
    ASSERT_EQ(GetNumberOfEffects(), 7);
    for (int index = 0; index < 7; ++index) {
        const ExpectedEffect& expected = kExpected[static_cast<std::size_t>(index)];
        EffectDescriptor descriptor{};
        GetEffect(index, &descriptor);
        EXPECT_STREQ(descriptor.name, expected.name.c_str());
        Parameters all = {{"TStart", "TStart"}, {"TEnd", "TEnd"}, {"Priority", "Priority"}};
        all.insert(all.end(), expected.own.begin(), expected.own.end());
        // Count is 3 plus the own parameters; for CamReader that is 3 + 8 = 11.
        ASSERT_EQ(descriptor.parameterCount, all.size()) << expected.name;
        ASSERT_NE(descriptor.parameters, nullptr);
        // Records lie back to back, 510 bytes each, description at byte 255.
        const auto* bytes = reinterpret_cast<const char*>(descriptor.parameters);
        // Reading raw bytes instead of struct fields checks the layout a host relies on: record
        // i's name starts at 510 * i and its description at 510 * i + 255, so record 2 spans bytes
        // 1020 and 1275.
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_STREQ(bytes + 510 * i, all[i].first.c_str()) << expected.name << ' ' << i;
            EXPECT_STREQ(bytes + 510 * i + 255, all[i].second.c_str()) << expected.name << ' ' << i;
        }
    }
}

// Index 3 has 3 common plus 8 own records. Own entry 0 becomes record 3 and own entry 6 becomes
// record 9, both named File, and own entry 5 becomes record 8.
TEST(DescriptorTable, CamReaderQuirksAreKept) {
    EffectDescriptor descriptor{};
    GetEffect(3, &descriptor);
    ASSERT_EQ(descriptor.parameterCount, 11u);
    EXPECT_STREQ(descriptor.parameters[9].name, "File");
    EXPECT_STREQ(descriptor.parameters[9].description, "Cam File");
    EXPECT_STREQ(descriptor.parameters[3].name, "File");
    EXPECT_STREQ(descriptor.parameters[8].name, "FarPlane");
    EXPECT_STREQ(descriptor.parameters[8].description, "Near Plane");
}

// A copy of a filled descriptor is passed with the indices 7, -1 and 1000. A whole-byte comparison
// shows that GetEffect writes nothing for any of them.
TEST(DescriptorTable, IndexOutsideTheTableLeavesDescriptorUntouched) {
    EffectDescriptor filled{};
    GetEffect(0, &filled);
    for (int index : {7, -1, 1000}) {
        EffectDescriptor descriptor = filled;
        GetEffect(index, &descriptor);
        EXPECT_EQ(std::memcmp(&descriptor, &filled, sizeof descriptor), 0) << index;
    }
}

// Index 4 is Blur, with 3 + 4 = 7 records, so 510 * 7 bytes cover its whole table. The pointers
// must differ while the contents match.
TEST(DescriptorTable, EveryCallAllocatesAFreshTable) {
    EffectDescriptor first{}, second{};
    GetEffect(4, &first);
    GetEffect(4, &second);
    EXPECT_NE(first.parameters, second.parameters);
    EXPECT_EQ(std::memcmp(first.parameters, second.parameters, 510 * 7), 0);
}

TEST(DescriptorTable, FactoriesMakeIndependentInstancesNamedAsListed) {
    // Descriptor 1 is "TextWrite" but its instances call themselves "TextOut".
    const char* instanceNames[] = {"Clear", "TextOut", "Visor", "CamReader",
                                   "Blur",  "CamPulse", "CamNoise"};
    for (int index = 0; index < 7; ++index) {
        EffectDescriptor descriptor{};
        GetEffect(index, &descriptor);
        ASSERT_NE(descriptor.factory, nullptr) << index;
        // Two calls to one factory must give two distinct objects. The test deletes both, so the
        // caller owns every instance it creates.
        Effect* first = descriptor.factory();
        Effect* second = descriptor.factory();
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, second);
        // The name is asked of the instance, not the descriptor, which is why index 1 answers
        // TextOut.
        EXPECT_STREQ(first->GetName(), instanceNames[index]);
        delete first;
        delete second;
    }
}

}  // namespace
}  // namespace fx
