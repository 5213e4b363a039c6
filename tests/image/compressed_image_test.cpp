/*
 * Tests writing a compressed disk image from a raw one. The fixture writes a patterned disk to
 * raw.img, and MakeCompressedImage turns it into disk.cim, which must equal a bzip2 stream of the
 * disk followed by the CIM trailer. CheckImageContent must then report a compressed image and give
 * the stream offset that UnpackDisk needs to restore the exact disk. A failed write must leave an
 * earlier disk.cim untouched and leave no working file behind. A missing file must give the
 * system's error text.
 */
#include "tests/support/standard_disk.h"
#include "image/compressed_image.h"
#include "image/disk_unpacker.h"
#include "image/image_check.h"
#include "tests/support/bzip2_bytes.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {
class CompressedImage : public testing::Test {
protected:
    // The raw image is written before each test, so a test that needs it missing has to remove it
    // first.
    CompressedImage() { WriteWholeFile(raw, disk); }

    VirtualDrive dir;
    const std::string raw = dir.PathFor("raw.img");
    const std::string image = dir.PathFor("disk.cim");
    const std::vector<std::uint8_t> disk = VirtualDrive::Pattern(kBytesPerDisk);
    std::string failure;
};

// What the read makes, the write's check takes for a compressed image and
// unpacks to the very disk.
TEST_F(CompressedImage, IsCheckedAsCompressedAndUnpacksToTheDisk)
{
    ASSERT_TRUE(MakeCompressedImage(raw, image, failure)) << failure;
    EXPECT_EQ(ReadWholeFile(image), WithCimTrailer(Bzip2Compress(disk)));
    std::string reason;
    const ImageCheck check = CheckImageContent(image, reason);
    ASSERT_EQ(check.kind, ImageKind::Compressed);
    const std::string unpacked = dir.PathFor("unpacked.img");
    std::FILE* target = std::fopen(unpacked.c_str(), "wb");
    ASSERT_NE(target, nullptr);
    // The offset from the check is passed on so that unpacking begins at the bzip2 stream.
    EXPECT_EQ(UnpackDisk(image, check.streamOffset, target, reason), UnpackStatus::Unpacked);
    std::fclose(target);
    EXPECT_EQ(ReadWholeFile(unpacked), disk);
}

TEST_F(CompressedImage, FailureLeavesAnEarlierFileAndNoWorkingFile)
{
    const std::vector<std::uint8_t> earlier = {'o', 'l', 'd'};
    WriteWholeFile(image, earlier);
    std::filesystem::remove(raw);
    EXPECT_FALSE(MakeCompressedImage(raw, image, failure));
    EXPECT_EQ(ReadWholeFile(image), earlier);
    EXPECT_EQ(failure, "Unable to write the compressed image " + image + ": the raw image " + raw +
                           " is missing or empty.");
    // Counting the directory entries proves that no temporary file survived; the two expected
    // entries are the drive's own file and the earlier disk.cim.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.PathFor("")),
                            std::filesystem::directory_iterator()),
              2)
        << "drive.bin and disk.cim only";
}

TEST(CheckImageContent, MissingFileGivesTheSystemsReason)
{
    VirtualDrive dir;
    std::string reason;
    const std::string missing = dir.PathFor("missing.img");
    EXPECT_EQ(CheckImageContent(missing, reason).kind, ImageKind::CannotOpen);
    EXPECT_EQ(reason, missing + ": No such file or directory");
}
}  // namespace
