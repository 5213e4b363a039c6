/*
 * Calls PrepareImageForWrite directly on images placed in a VirtualDrive directory and checks its
 * result code, the path it hands back, the failure text and the recorded lines. Raw images keep
 * their path. Packed ones are unpacked into the CJobTempDir, with path replaced by the temporary
 * raw image, cut at the largest disk and one sector. A packed image may be a CIM-trailed bzip2
 * stream, a plain bzip2 stream or a self-extracting program. A TMPDIR that others could change, or
 * one that is missing, yields kImageNoWorkSpace before the work directory is created.
 */
#include "tests/support/standard_disk.h"
#include "image/temp_image.h"
#include "jobs/write_preparation.h"
#include "tests/support/bzip2_bytes.h"
#include "tests/support/recording_context.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {
std::vector<std::uint8_t> Disk()
{
    return VirtualDrive::Pattern(kBytesPerDisk);
}

// Three 1.44 MB disks: more than the largest disk (2.88 MB) holds.
std::vector<std::uint8_t> ThreeDisks()
{
    std::vector<std::uint8_t> bytes = Disk();
    // Each further disk is XORed with its own mask, so the three disks differ and a cut in the
    // wrong place would show.
    for (std::uint8_t mask : {0x5A, 0xA5}) {
        std::vector<std::uint8_t> next = Disk();
        for (std::uint8_t& byte : next)
            byte ^= mask;
        bytes.insert(bytes.end(), next.begin(), next.end());
    }
    return bytes;
}

// What unpacking three disks gives: the largest disk and one sector, which
// is no format's size, so that the write job sees an image longer than any
// disk.
std::vector<std::uint8_t> CutAtTheUnpackLimit()
{
    const std::vector<std::uint8_t> all = ThreeDisks();
    // 2,949,120 bytes is the largest disk, and one 512-byte sector more is where unpacking stops.
    return {all.begin(), all.begin() + 2949120 + 512};
}

// A self-extracting program around a compressed image, laid out as the
// builder lays it out.
std::vector<std::uint8_t> SelfExtracting(const std::vector<std::uint8_t>& compressedImage)
{
    std::vector<std::uint8_t> program = VirtualDrive::Pattern(3000);
    // With the 3000-byte pattern, offset is 3001: the repeated last byte fills index 3000 and the
    // compressed image starts at 3001, the value the program closes with as four little-endian
    // bytes.
    const std::uint32_t offset = static_cast<std::uint32_t>(program.size() + 1);
    program.push_back(program.back());
    program.insert(program.end(), compressedImage.begin(), compressedImage.end());
    for (int shift = 0; shift < 32; shift += 8)
        program.push_back(static_cast<std::uint8_t>(offset >> shift));
    return program;
}

struct PrepareCase {
    const char* name;
    std::vector<std::uint8_t> (*content)();  // null: no file at all
    int expected;
    std::vector<std::uint8_t> (*unpacked)();  // what a packed image unpacks to
};

void PrintTo(const PrepareCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::uint8_t> ExactlyADisk() { return Disk(); }
std::vector<std::uint8_t> OneByteShort() { return VirtualDrive::Pattern(kBytesPerDisk - 1); }
// One byte under 163840, which this case expects to be too short for any disk.
std::vector<std::uint8_t> ShorterThanAnyDisk() { return VirtualDrive::Pattern(163840 - 1); }
std::vector<std::uint8_t> LongerThanADisk() { return VirtualDrive::Pattern(kBytesPerDisk + 700); }
std::vector<std::uint8_t> Empty() { return {}; }
std::vector<std::uint8_t> OneByte() { return {'M'}; }
std::vector<std::uint8_t> TwoBytes() { return {'I', 'M'}; }
// Uncompressed bytes ending in the trailer are taken as compressed and fail to unpack.
std::vector<std::uint8_t> RawEndingInCim() { return WithCimTrailer(VirtualDrive::Pattern(kBytesPerDisk - 3)); }
std::vector<std::uint8_t> OnlyTheTrailer() { return {'C', 'I', 'M'}; }
std::vector<std::uint8_t> CompressedDisk() { return WithCimTrailer(Bzip2Compress(Disk())); }
std::vector<std::uint8_t> FewBytes() { return VirtualDrive::Pattern(1000); }
std::vector<std::uint8_t> CompressedFewBytes() { return WithCimTrailer(Bzip2Compress(FewBytes())); }
std::vector<std::uint8_t> CompressedThreeDisks() { return WithCimTrailer(Bzip2Compress(ThreeDisks())); }
std::vector<std::uint8_t> PlainBzip2Disk() { return Bzip2Compress(Disk()); }
std::vector<std::uint8_t> PlainBzip2ThreeDisks() { return Bzip2Compress(ThreeDisks()); }
std::vector<std::uint8_t> SelfExtractingDisk() { return SelfExtracting(CompressedDisk()); }
std::vector<std::uint8_t> SelfExtractingThreeDisks() { return SelfExtracting(CompressedThreeDisks()); }
// Longer than a disk but with neither a trailer nor a bzip2 stream, which this case expects to
// stay raw.
std::vector<std::uint8_t> ProgramLongerThanADisk() { return VirtualDrive::Pattern(kBytesPerDisk + 4000); }
std::vector<std::uint8_t> DamagedSelfExtracting()
{
    std::vector<std::uint8_t> program = SelfExtractingDisk();
    // Bytes 3100 to 3199 lie inside the compressed image, which starts at 3001, so the layout
    // holds but the stream is damaged.
    for (std::size_t i = 3100; i < 3200; ++i)
        program[i] ^= 0x33;
    return program;
}
// Begins with the bzip2 signature letters but carries no stream, which this case expects to be too
// short rather than a failed unpack.
std::vector<std::uint8_t> BzipMagicOnly() { return {'B', 'Z', 'h', '9', 'x', 'y'}; }

class PrepareImage : public testing::TestWithParam<PrepareCase> {
protected:
    VirtualDrive dir;
    RecordingContext context;
    // A fresh work directory for each case, where an unpacked image must land.
    CJobTempDir workDir;
};

// The preparation tells the kinds apart and unpacks, never more than the
// largest disk and a sector; measuring the image against the disk in the
// drive is the write job's (tests/cli/formats.sh), so it shows no message.
TEST_P(PrepareImage, GivesTheResultAndUnpacksAtMostTheLargestDisk)
{
    const std::string image = dir.PathFor("image.img");
    if (GetParam().content != nullptr)
        WriteWholeFile(image, GetParam().content());
    std::string path = image;
    std::string failure;
    // path is both input and output, while failure only receives text.
    EXPECT_EQ(PrepareImageForWrite(context, path, workDir, failure), GetParam().expected);
    EXPECT_FALSE(context.busy);
    // Any result other than an unpack must leave path as given and show no message.
    if (GetParam().expected != kImageUnpacked) {
        EXPECT_EQ(path, image);
        EXPECT_TRUE(context.messages.empty());
        return;
    }
    // An unpack replaces path with the fixed temporary name inside the work directory.
    EXPECT_EQ(path, workDir.FilePath(kTemporaryRawImageName));
    EXPECT_EQ(ReadWholeFile(path), GetParam().unpacked());
    EXPECT_TRUE(context.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareImage,
    testing::Values(
        PrepareCase{"exactlyADiskIsRaw", ExactlyADisk, kImageRaw, nullptr},
        PrepareCase{"oneByteShortOfADiskIsRawForTheJobToMeasure", OneByteShort, kImageRaw, nullptr},
        PrepareCase{"shorterThanAnyDiskIsTooShort", ShorterThanAnyDisk, kImageTooShort, nullptr},
        PrepareCase{"longerThanADiskIsRaw", LongerThanADisk, kImageRaw, nullptr},
        PrepareCase{"emptyIsTooShort", Empty, kImageTooShort, nullptr},
        PrepareCase{"oneByteIsTooShort", OneByte, kImageTooShort, nullptr},
        PrepareCase{"twoBytesAreTooShort", TwoBytes, kImageTooShort, nullptr},
        PrepareCase{"rawEndingInCimCannotBeUnpacked", RawEndingInCim, kImageUnpackFailed, nullptr},
        PrepareCase{"onlyTheTrailerCannotBeUnpacked", OnlyTheTrailer, kImageUnpackFailed, nullptr},
        PrepareCase{"compressedDiskIsUnpacked", CompressedDisk, kImageUnpacked, Disk},
        PrepareCase{"shortContentIsStillUnpacked", CompressedFewBytes, kImageUnpacked, FewBytes},
        PrepareCase{"compressedThreeDisksAreCutAtTheLimit", CompressedThreeDisks, kImageUnpacked, CutAtTheUnpackLimit},
        PrepareCase{"plainBzip2IsUnpacked", PlainBzip2Disk, kImageUnpacked, Disk},
        PrepareCase{"plainBzip2ThreeDisksAreCutAtTheLimit", PlainBzip2ThreeDisks, kImageUnpacked, CutAtTheUnpackLimit},
        PrepareCase{"selfExtractingProgramGivesItsDisk", SelfExtractingDisk, kImageUnpacked, Disk},
        PrepareCase{"selfExtractingThreeDisksAreCutAtTheLimit", SelfExtractingThreeDisks, kImageUnpacked, CutAtTheUnpackLimit},
        PrepareCase{"damagedSelfExtractingCannotBeUnpacked", DamagedSelfExtracting, kImageUnpackFailed, nullptr},
        PrepareCase{"otherProgramLongerThanADiskIsRaw", ProgramLongerThanADisk, kImageRaw, nullptr},
        PrepareCase{"bzipLettersWithoutAStreamAreTooShort", BzipMagicOnly, kImageTooShort, nullptr},
        PrepareCase{"missingFileCannotBeOpened", nullptr, kImageCannotOpen, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrepareImageForWrite, UnpacksIntoTheJobsDirectoryWithBusyStripes)
{
    VirtualDrive dir;
    RecordingContext context;
    CJobTempDir workDir;
    std::string path = dir.PathFor("disk.cim");
    WriteWholeFile(path, CompressedDisk());
    std::string failure;
    ASSERT_EQ(PrepareImageForWrite(context, path, workDir, failure), kImageUnpacked);
    // path now names the unpacked file, so its content must be the disk.
    EXPECT_EQ(ReadWholeFile(path), Disk());
    // Exactly these five lines in this order: busy is on only around unpacking and off again
    // before preparing to write.
    EXPECT_EQ(context.lines,
              (std::vector<std::string>{"SetStatus(Checking Image)", "SetBusy(on)",
                                        "SetStatus(Unpacking Image ...)", "SetBusy(off)",
                                        "SetStatus(Preparing to write...)"}));
}

struct UnsafeCase {
    const char* name;
    void (*make)(const std::string& base);  // makes base/tmp unsafe
    const char* because;
};

void PrintTo(const UnsafeCase& c, std::ostream* os)
{
    *os << c.name;
}

void WritableByAll(const std::string& base)
{
    std::filesystem::create_directory(base + "/tmp");
    // perms::all gives every user write access to base/tmp.
    std::filesystem::permissions(base + "/tmp", std::filesystem::perms::all);
}

void LinkToWritableByAll(const std::string& base)
{
    std::filesystem::create_directory(base + "/open");
    std::filesystem::permissions(base + "/open", std::filesystem::perms::all);
    // tmp itself is a link to a directory writable by all, so the check must judge what the link
    // points to.
    std::filesystem::create_directory_symlink(base + "/open", base + "/tmp");
}

void PrivateDirectoryIsALink(const std::string& base)
{
    std::filesystem::create_directory(base + "/tmp");
    std::filesystem::create_directory(base + "/elsewhere");
    // The private mirvel- directory inside tmp is a link to another directory rather than a
    // directory of its own.
    std::filesystem::create_directory_symlink(base + "/elsewhere",
                                              base + "/tmp/mirvel-" + std::to_string(geteuid()));
}

void PrivateDirectoryOpenToOthers(const std::string& base)
{
    const std::string own = base + "/tmp/mirvel-" + std::to_string(geteuid());
    std::filesystem::create_directories(own);
    // Group read and execute on the private directory are already enough to refuse it.
    std::filesystem::permissions(own, std::filesystem::perms::owner_all |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::group_exec);
}

// Creates nothing, so TMPDIR names a directory that does not exist.
void Missing(const std::string&) {}

class UnsafeTemporaryDirectory : public testing::TestWithParam<UnsafeCase> {};

// A TMPDIR that others could change is refused, with the reason, and the
// image is not unpacked; nothing calls the image corrupt.
TEST_P(UnsafeTemporaryDirectory, IsRefusedWithTheReason)
{
    VirtualDrive dir;
    GetParam().make(dir.PathFor(""));
    // Each case points TMPDIR at base/tmp, which its make function set up or left missing.
    setenv("TMPDIR", dir.PathFor("tmp").c_str(), 1);
    RecordingContext context;
    CJobTempDir workDir;
    const std::string image = dir.PathFor("disk.cim");
    WriteWholeFile(image, CompressedDisk());
    std::string path = image;
    std::string failure;
    EXPECT_EQ(PrepareImageForWrite(context, path, workDir, failure), kImageNoWorkSpace);
    EXPECT_EQ(path, image);
    EXPECT_NE(failure.find(GetParam().because), std::string::npos) << failure;
    // The refusal comes before the work directory is created.
    EXPECT_FALSE(workDir.IsCreated());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsafeTemporaryDirectory,
    testing::Values(UnsafeCase{"writableByAll", WritableByAll, "can be changed by other users"},
                    UnsafeCase{"linkToWritableByAll", LinkToWritableByAll, "can be changed by other users"},
                    UnsafeCase{"privateDirectoryIsALink", PrivateDirectoryIsALink, "is not a private directory"},
                    UnsafeCase{"privateDirectoryOpenToOthers", PrivateDirectoryOpenToOthers, "is not a private directory"},
                    UnsafeCase{"missing", Missing, "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
