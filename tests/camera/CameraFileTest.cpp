#include <gtest/gtest.h>

#include "CameraFileFixture.h"
#include "camera/CameraFile.h"

namespace fx {
namespace {

using test::Bytes;
using test::CameraFileBytes;
using test::Frame;
using test::TempFile;

const std::vector<CameraFrame> kThreeFrames = {
    Frame(0.5f, {1, 0, 0, 0}, {1, 2, 3}, 2),
    Frame(0.6f, {0, 1, 0, 0}, {4, 5, 6}, 7),
    Frame(0.7f, {0, 0, 1, 0}, {7, 8, 9}),
};

CameraLoad Load(const Bytes& bytes, CameraPath& path) {
    const TempFile file(bytes);
    return LoadCameraFile(file.path(), path);
}

TEST(CameraFile, KeepsTheHeaderAndCopiesEveryFrame) {
    CameraPath path;
    ASSERT_EQ(Load(CameraFileBytes(kThreeFrames), path), CameraLoad::Loaded);
    EXPECT_EQ(path.header, (std::array<std::uint32_t, 5>{1, 2, 3, 4, 5}));
    ASSERT_EQ(path.frameCount, 3u);
    ASSERT_TRUE(path.Loaded());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::memcmp(&path.frames[i], &kThreeFrames[i], sizeof(CameraFrame)), 0) << i;
    }
}

TEST(CameraFile, BytesAfterTheLastFrameAreIgnored) {
    Bytes bytes = CameraFileBytes(kThreeFrames, 2);
    bytes.insert(bytes.end(), {9, 9, 9});
    CameraPath path;
    ASSERT_EQ(Load(bytes, path), CameraLoad::Loaded);
    EXPECT_EQ(path.frameCount, 2u);
    EXPECT_EQ(path.frames[1].position, kThreeFrames[1].position);
}

// Every prefix of a file of three frames whose header asks for two: cut in the
// header, after it, inside a frame or after the first frame it is refused; from
// the end of the second frame on it loads those two frames.
TEST(CameraFile, EveryPrefixLoadsOnlyWithEveryCountedFrame) {
    const Bytes whole = CameraFileBytes(kThreeFrames, 2);
    const std::size_t needed = 24 + 2 * sizeof(CameraFrame);
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        CameraPath path;
        const CameraLoad result = Load(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)), path);
        if (length < needed) {
            EXPECT_EQ(result, CameraLoad::Refused) << length;
            EXPECT_FALSE(path.Loaded()) << length;
            continue;
        }
        ASSERT_EQ(result, CameraLoad::Loaded) << length;
        ASSERT_EQ(path.frameCount, 2u);
        EXPECT_EQ(std::memcmp(path.frames.get(), kThreeFrames.data(), 2 * sizeof(CameraFrame)), 0) << length;
    }
}

TEST(CameraFile, FrameCountsThatCannotBeHonouredAreRefused) {
    const std::uint32_t counts[] = {
        0,           // no frames: sampling would divide by zero
        4,           // one more than the file holds
        0x71C71C72,  // x 36 wraps to 8 in 32 bits
        0xFFFFFFFF,
    };
    for (std::uint32_t count : counts) {
        CameraPath path;
        EXPECT_EQ(Load(CameraFileBytes(kThreeFrames, count), path), CameraLoad::Refused) << count;
        EXPECT_FALSE(path.Loaded());
        EXPECT_EQ(path.frameCount, 0u);
    }
}

TEST(CameraFile, MissingFileIsRefusedAndAFailedLoadForgetsTheOldPath) {
    CameraPath path;
    ASSERT_EQ(Load(CameraFileBytes(kThreeFrames), path), CameraLoad::Loaded);
    EXPECT_EQ(LoadCameraFile("/nonexistent/dir/path.cam", path), CameraLoad::Refused);
    EXPECT_FALSE(path.Loaded());
    EXPECT_EQ(LoadCameraFile("", path), CameraLoad::Refused);
}

}  // namespace
}  // namespace fx
