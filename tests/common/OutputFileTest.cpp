// A file written through PATH.part appears whole or not at all, and an earlier
// file of its name stays until the new one is complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/OutputFile.h"

namespace fxhost {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    const fs::path dir_ = fs::temp_directory_path() / "fx_output_file_test";
};

TEST_F(OutputFileTest, WholeFilesReplaceEarlierOnesAndLeaveNoPartBehind) {
    const fs::path file = dir_ / "a.png";
    std::ofstream(file) << "old";
    ASSERT_TRUE(WriteWholeFile(file.string(), "new!", 4));
    EXPECT_EQ(Read(file), "new!");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(OutputFileTest, AFailedWriteLeavesNothingAndKeepsWhatWasThere) {
    // The rename cannot replace a folder that holds a file.
    const fs::path folder = dir_ / "taken.png";
    fs::create_directories(folder / "inside");
    EXPECT_FALSE(WriteWholeFile(folder.string(), "x", 1));
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_FALSE(fs::exists(PartialName(folder.string())));
    // A folder that does not exist: nothing is made.
    EXPECT_FALSE(WriteWholeFile((dir_ / "no" / "b.png").string(), "x", 1));
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(OutputFileTest, AnUncommittedPartialFileIsRemoved) {
    const fs::path file = dir_ / "v.mp4";
    std::ofstream(file) << "old";
    {
        PartialFile partial(file.string());
        std::ofstream(partial.Partial()) << "half a video";
    }
    EXPECT_FALSE(fs::exists(PartialName(file.string())));
    EXPECT_EQ(Read(file), "old");
}

}  // namespace
}  // namespace fxhost
