// The raw image beside a map: an image GNU ddrescue was stopped on is
// shorter than the disk and is taken when the map leaves its tail to do;
// one that does not agree with its map is refused, naming both.

#include "rescue/rescue_image_file.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
// 2880 sectors of 512 bytes make kDiskBytes, 1474560 bytes; the cases below and the sector offsets
// rely on the two agreeing.
constexpr int kSectors = 2880;
constexpr long long kDiskBytes = 1474560;

// A row gives the image's length on disk, how many leading sectors the map calls finished, and a
// piece of text the refusal must contain.
struct ImageOfMap {
    const char* name;
    long long imageBytes;
    int finishedSectors;  // sectors 0 .. n-1 finished, the rest not tried
    const char* errorHas;  // empty: the image is taken
};

class ImagesOfMaps : public ::testing::TestWithParam<ImageOfMap> {};

TEST_P(ImagesOfMaps, areTakenWhenTheMapLeavesWhatIsMissingToDo)
{
    VirtualDrive fixture;
    const std::string image = fixture.PathFor("disk.img");
    // The image holds Pattern bytes up to its own length, so a short one ends partway through the
    // disk.
    WriteWholeFile(image, VirtualDrive::Pattern(GetParam().imageBytes));
    RescueMap map(kSectors);
    for (int n = 0; n < GetParam().finishedSectors; ++n)
        map.SetState(n, SectorState::Finished);
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The map name "disk.map" is passed only to be quoted in the refusal, as the checks below
    // expect.
    const bool taken = ReadImageOfMap(image, map, "disk.map", bytes, error);
    const std::string errorHas = GetParam().errorHas;
    ASSERT_EQ(taken, errorHas.empty()) << error;
    if (!taken) {
        EXPECT_NE(error.find(image + " is " + std::to_string(GetParam().imageBytes) + " bytes long"),
                  std::string::npos) << error;
        // 1474560 is kDiskBytes, the length 2880 sectors of the map describe.
        EXPECT_NE(error.find("1474560 bytes that its map disk.map describes"), std::string::npos) << error;
        EXPECT_NE(error.find(errorHas), std::string::npos) << error;
        return;
    }
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kDiskBytes));
    std::vector<std::uint8_t> expected = VirtualDrive::Pattern(GetParam().imageBytes);
    // A short image taken is padded with zeros to the disk's length. For stoppedDdrescue, 1048576
    // bytes hold sectors 0 to 2047 whole, and bytes from 1048576 on are zero.
    expected.resize(static_cast<std::size_t>(kDiskBytes), 0);
    EXPECT_TRUE(bytes == expected);
}

// 1048576 / 512 = 2048 whole sectors, so 2048 finished fit, but 2049 claim sector 2048, which lies
// past the image. 1000 bytes hold sector 0 (bytes 0..511) and only 488 bytes of sector 1, so one
// finished sector fits and two do not. An empty image with nothing finished is taken as all zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImagesOfMaps,
    ::testing::Values(
        ImageOfMap{"wholeImage", kDiskBytes, kSectors, ""},
        ImageOfMap{"stoppedDdrescue", 1048576, 2048, ""},
        ImageOfMap{"stoppedInsideASector", 1000, 1, ""},
        ImageOfMap{"emptyImageNothingFinished", 0, 0, ""},
        ImageOfMap{"finishedPastTheEnd", 1048576, 2049, "the map says sector 2048, which the image does"},
        ImageOfMap{"finishedSectorCutShort", 1000, 2, "sector 1, which the image does not hold whole"},
        ImageOfMap{"longerThanTheDisk", kDiskBytes + 1, kSectors, "longer than the disk of"},
        ImageOfMap{"twoDisksLong", 2 * kDiskBytes, 0, "longer than the disk of"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RescueImageFile, aPathThatIsNoRegularFileIsNoImage)
{
    VirtualDrive fixture;
    const std::string folder = fixture.PathFor("folder.img");
    // A directory stands at the path where the image would be.
    fs::create_directory(folder);
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(ReadImageOfMap(folder, RescueMap(kSectors), "disk.map", bytes, error));
    EXPECT_EQ(error, folder + " is not a regular file");
}

// The first save makes a short image whole: what it held stays, the
// sectors saved land in place, and the rest is zeros.
TEST(RescueImageFile, theFirstSaveMakesAShortImageWhole)
{
    VirtualDrive fixture;
    const std::string path = fixture.PathFor("short.img");
    WriteWholeFile(path, VirtualDrive::Pattern(1000));
    // The expected file is the disk's length: the old 1000 bytes first, zeros after.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(kDiskBytes), 0);
    const std::vector<std::uint8_t> pattern = VirtualDrive::Pattern(1000);
    std::copy(pattern.begin(), pattern.end(), image.begin());
    std::vector<bool> dirty(kSectors, false);
    // Sector 1 (bytes 512..1023) overlaps the old bytes 512..999. Sector 2879 starts at 1474048,
    // far past the old end.
    for (int sector : {1, 2879}) {
        std::fill_n(image.begin() + sector * 512, 512, static_cast<std::uint8_t>(0xA5));
        dirty[static_cast<std::size_t>(sector)] = true;
    }
    RescueImageFile file;
    std::string error;
    // Open is given the disk's length while the file holds only 1000 bytes.
    ASSERT_TRUE(file.Open(path, kDiskBytes, error)) << error;
    ASSERT_TRUE(file.Save(image, dirty, error)) << error;
    ASSERT_TRUE(file.Close());
    // Bytes 0..511 keep the pattern, sector 1 is 0xA5, everything between is zero up to sector
    // 2879, and that sector is 0xA5 at the end.
    EXPECT_TRUE(ReadWholeFile(path) == image);
}

TEST(RescueImageFile, aNewImageThroughADanglingLinkMakesTheFileTheLinkNames)
{
    VirtualDrive fixture;
    const std::string link = fixture.PathFor("disk.img");
    fs::create_directory(fixture.PathFor("images"));
    // The target is relative to the link's folder; "images" exists, but real.img does not, so the
    // link dangles.
    fs::create_symlink("images/real.img", link);
    RescueImageFile file;
    std::string error;
    ASSERT_TRUE(file.Create(link, kDiskBytes, error)) << error;
    ASSERT_TRUE(file.Close());
    // Create goes through the link: the link stays a link, and its target gets the disk's length.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::file_size(fixture.PathFor("images/real.img")), static_cast<std::uintmax_t>(kDiskBytes));
}
}  // namespace
