#include "disk/geometry.h"
#include "image/compressed_image.h"
#include "image/temp_image.h"
#include "tests/support/bzip2_bytes.h"
#include "tests/support/recording_context.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
std::vector<std::uint8_t> Disk()
{
    return VirtualDrive::Pattern(kBytesPerDisk);
}

std::string TemporaryRawImage()
{
    std::string path;
    std::string error;
    if (!TemporaryRawImagePath(path, error))
        throw std::runtime_error(error);
    return path;
}

struct PrepareCase {
    const char* name;
    std::vector<std::uint8_t> (*content)();  // null: no file at all
    int expected;
};

void PrintTo(const PrepareCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::uint8_t> ExactlyADisk() { return Disk(); }
std::vector<std::uint8_t> OneByteShort() { return VirtualDrive::Pattern(kBytesPerDisk - 1); }
std::vector<std::uint8_t> LongerThanADisk() { return VirtualDrive::Pattern(kBytesPerDisk + 700); }
std::vector<std::uint8_t> Empty() { return {}; }
std::vector<std::uint8_t> OneByte() { return {'M'}; }
std::vector<std::uint8_t> TwoBytes() { return {'I', 'M'}; }
std::vector<std::uint8_t> RawEndingInCim() { return WithCimTrailer(VirtualDrive::Pattern(kBytesPerDisk - 3)); }
std::vector<std::uint8_t> OnlyTheTrailer() { return {'C', 'I', 'M'}; }
std::vector<std::uint8_t> CompressedDisk() { return WithCimTrailer(Bzip2Compress(Disk())); }
std::vector<std::uint8_t> CompressedFewBytes() { return WithCimTrailer(Bzip2Compress(VirtualDrive::Pattern(1000))); }

class PrepareImage : public testing::TestWithParam<PrepareCase> {
protected:
    VirtualDrive dir;
    RecordingContext context;
};

TEST_P(PrepareImage, GivesTheResultAndLeavesThePathAloneUnlessUnpacked)
{
    const std::string image = dir.PathFor("image.img");
    if (GetParam().content != nullptr)
        WriteWholeFile(image, GetParam().content());
    std::string path = image;
    EXPECT_EQ(PrepareImageForWrite(context, path), GetParam().expected);
    EXPECT_EQ(path, GetParam().expected == kImageUnpacked ? TemporaryRawImage() : image);
    EXPECT_FALSE(context.busy);
    EXPECT_TRUE(context.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareImage,
    testing::Values(PrepareCase{"exactlyADiskIsRaw", ExactlyADisk, kImageRaw},
                    PrepareCase{"oneByteShortIsTooShort", OneByteShort, kImageTooShort},
                    PrepareCase{"longerThanADiskIsRaw", LongerThanADisk, kImageRaw},
                    PrepareCase{"emptyIsTooShort", Empty, kImageTooShort},
                    PrepareCase{"oneByteIsTooShort", OneByte, kImageTooShort},
                    PrepareCase{"twoBytesAreTooShort", TwoBytes, kImageTooShort},
                    PrepareCase{"rawEndingInCimCannotBeUnpacked", RawEndingInCim, kImageUnpackFailed},
                    PrepareCase{"onlyTheTrailerCannotBeUnpacked", OnlyTheTrailer, kImageUnpackFailed},
                    PrepareCase{"compressedDiskIsUnpacked", CompressedDisk, kImageUnpacked},
                    PrepareCase{"shortContentIsStillUnpacked", CompressedFewBytes, kImageUnpacked},
                    PrepareCase{"missingFileCannotBeOpened", nullptr, kImageCannotOpen}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrepareImageForWrite, UnpacksIntoTheTemporaryRawImageWithBusyStripes)
{
    VirtualDrive dir;
    RecordingContext context;
    std::string path = dir.PathFor("disk.cim");
    WriteWholeFile(path, CompressedDisk());
    ASSERT_EQ(PrepareImageForWrite(context, path), kImageUnpacked);
    EXPECT_EQ(ReadWholeFile(path), Disk());
    EXPECT_EQ(context.lines,
              (std::vector<std::string>{"SetStatus(Checking Image)", "SetBusy(on)",
                                        "SetStatus(Unpacking Image ...)", "SetBusy(off)",
                                        "SetStatus(Preparing to write...)"}));
}

class CompressImageTest : public testing::Test {
protected:
    CompressImageTest()
    {
        WriteWholeFile(raw, Disk());
        context.m_bCompressed = 1;
        context.m_strStartDir = dir.PathFor("start");
        std::filesystem::create_directory(context.m_strStartDir);
    }

    void PlaceStub(const std::vector<std::uint8_t>& bytes)
    {
        WriteWholeFile(context.m_strStartDir + "/SFX.exe", bytes);
    }

    VirtualDrive dir;
    RecordingContext context;
    const std::string raw = TemporaryRawImage();
    const std::vector<std::uint8_t> userFile = {'m', 'i', 'n', 'e'};
};

TEST_F(CompressImageTest, CompressedImageIsOneStreamThenTheTrailer)
{
    context.m_strSavePath = dir.PathFor("disk.img");
    ASSERT_EQ(CompressImage(context, raw), 1);
    EXPECT_EQ(ReadWholeFile(context.m_strSavePath), CompressedDisk());
    EXPECT_FALSE(FileExists(raw));
    std::string path = context.m_strSavePath;
    EXPECT_EQ(PrepareImageForWrite(context, path), kImageUnpacked);
}

TEST_F(CompressImageTest, SelfExtractingImageNeverTouchesTheUsersCimFile)
{
    const std::vector<std::uint8_t> stub = {'s', 't', 'u', 'b', '!'};
    PlaceStub(stub);
    WriteWholeFile(dir.PathFor("disk.cim"), userFile);
    context.m_bSelfExtract = 1;
    context.m_strSavePath = dir.PathFor("disk.exe");

    ASSERT_EQ(CompressImage(context, raw), 1);
    std::vector<std::uint8_t> expected = stub;
    expected.push_back('!');
    const std::vector<std::uint8_t> image = CompressedDisk();
    expected.insert(expected.end(), image.begin(), image.end());
    expected.insert(expected.end(), {6, 0, 0, 0});
    EXPECT_EQ(ReadWholeFile(dir.PathFor("disk.exe")), expected);
    EXPECT_EQ(ReadWholeFile(dir.PathFor("disk.cim")), userFile);
    EXPECT_FALSE(FileExists(raw));
    EXPECT_TRUE(context.messages.empty());
}

TEST_F(CompressImageTest, SaveNameWithoutAnyDotIsRefusedForSelfExtraction)
{
    context.m_bSelfExtract = 1;
    context.m_strSavePath = "image-without-extension";
    EXPECT_EQ(CompressImage(context, raw), 0);
    EXPECT_EQ(context.messages, std::vector<std::string>{"Error|There Must me an extention of Image"});
    EXPECT_FALSE(FileExists("image-without-extension"));
    EXPECT_FALSE(FileExists("image-without-extension.exe"));
    EXPECT_TRUE(FileExists(raw));
}

struct MissingStubCase {
    const char* name;
    bool cimAlreadyThere;
    const char* keptName;
};

void PrintTo(const MissingStubCase& c, std::ostream* os)
{
    *os << c.name;
}

class MissingStub : public CompressImageTest, public testing::WithParamInterface<MissingStubCase> {};

// Without SFX.exe the disk is still saved: its compressed image is kept
// beside the program's place under a free name, and the user is told where.
TEST_P(MissingStub, KeepsTheCompressedImageUnderAReportedName)
{
    if (GetParam().cimAlreadyThere)
        WriteWholeFile(dir.PathFor("disk.cim"), userFile);
    WriteWholeFile(dir.PathFor("disk.exe"), userFile);
    context.m_bSelfExtract = 1;
    context.m_strSavePath = dir.PathFor("disk.exe");
    context.m_strAppName = "Mirvel";

    EXPECT_EQ(CompressImage(context, raw), 0);
    const std::string kept = dir.PathFor(GetParam().keptName);
    EXPECT_EQ(ReadWholeFile(kept), CompressedDisk());
    EXPECT_EQ(ReadWholeFile(dir.PathFor("disk.exe")), userFile) << "an earlier program stays";
    if (GetParam().cimAlreadyThere) {
        EXPECT_EQ(ReadWholeFile(dir.PathFor("disk.cim")), userFile);
    }
    EXPECT_EQ(context.messages,
              (std::vector<std::string>{
                  "Mirvel|Please Download A selfextracting Module form Aurthor website\n\t\t\t\t\t  "
                  "\rAnd Place it in same directory as that of Mirvel.exe .",
                  "Error|The self-extracting image " + dir.PathFor("disk.exe") +
                      " was not made: SFX.exe is not in " + context.m_strStartDir +
                      ".\nThe compressed image is kept as " + kept + "."}));
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingStub,
                         testing::Values(MissingStubCase{"keptAsCim", false, "disk.cim"},
                                         MissingStubCase{"keptUnderAFreeName", true, "disk-1.cim"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompressImageTest, ProgramThatCannotBeCreatedLeavesNothingAndKeepsTheImage)
{
    PlaceStub({'s', 't', 'u', 'b'});
    context.m_bSelfExtract = 1;
    context.m_strSavePath = dir.PathFor("no-such-directory/disk.exe");
    EXPECT_EQ(CompressImage(context, raw), 0);
    EXPECT_FALSE(FileExists(context.m_strSavePath));
    std::string intermediate;
    std::string error;
    ASSERT_TRUE(TemporaryFilePath("tmp.cim", intermediate, error));
    EXPECT_EQ(ReadWholeFile(intermediate), CompressedDisk());
    ASSERT_EQ(context.messages.size(), 2u);
    EXPECT_EQ(context.messages[0], "File Error|Unable to create the self-extracting image " +
                                       context.m_strSavePath + ": No such file or directory.");
    EXPECT_EQ(context.messages[1], "Error|The self-extracting image " + context.m_strSavePath +
                                       " was not made.\nThe compressed image is kept as " +
                                       intermediate + ".");
    EXPECT_TRUE(FileExists(raw));
}

TEST_F(CompressImageTest, MissingRawImageIsAFailureNotACrash)
{
    std::filesystem::remove(raw);
    context.m_strSavePath = dir.PathFor("disk.cim");
    EXPECT_EQ(CompressImage(context, raw), 0);
    EXPECT_FALSE(FileExists(context.m_strSavePath)) << "no incomplete image is left";
}

TEST_F(CompressImageTest, StageShowsBusyStripesAndReportsAFailure)
{
    std::filesystem::remove(raw);
    context.m_strSavePath = dir.PathFor("disk.cim");
    EXPECT_FALSE(RunCompressionStage(context, raw));
    EXPECT_EQ(context.lines,
              (std::vector<std::string>{"SetStatus(Compressing Image ...)", "EnableControl(1008,off)",
                                        "SetBusy(on)",
                                        "ShowMessage(Error|Error Comressing image contact developer)",
                                        "EnableControl(1008,on)", "SetBusy(off)"}));
}
}  // namespace
