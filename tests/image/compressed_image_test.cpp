#include "disk/geometry.h"
#include "image/compressed_image.h"
#include "image/image_check.h"
#include "image/self_extractor.h"
#include "image/temp_image.h"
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

std::vector<std::uint8_t> TwoDisks()
{
    std::vector<std::uint8_t> bytes = Disk();
    std::vector<std::uint8_t> second = Disk();
    for (std::uint8_t& byte : second)
        byte ^= 0x5A;
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

// A self-extracting program around a compressed image, laid out as the
// builder lays it out.
std::vector<std::uint8_t> SelfExtracting(const std::vector<std::uint8_t>& compressedImage)
{
    std::vector<std::uint8_t> program = VirtualDrive::Pattern(3000);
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
    bool warned;                              // "longer than a disk"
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
std::vector<std::uint8_t> FewBytes() { return VirtualDrive::Pattern(1000); }
std::vector<std::uint8_t> CompressedFewBytes() { return WithCimTrailer(Bzip2Compress(FewBytes())); }
std::vector<std::uint8_t> CompressedTwoDisks() { return WithCimTrailer(Bzip2Compress(TwoDisks())); }
std::vector<std::uint8_t> PlainBzip2Disk() { return Bzip2Compress(Disk()); }
std::vector<std::uint8_t> PlainBzip2TwoDisks() { return Bzip2Compress(TwoDisks()); }
std::vector<std::uint8_t> SelfExtractingDisk() { return SelfExtracting(CompressedDisk()); }
std::vector<std::uint8_t> SelfExtractingTwoDisks() { return SelfExtracting(CompressedTwoDisks()); }
std::vector<std::uint8_t> ProgramLongerThanADisk() { return VirtualDrive::Pattern(kBytesPerDisk + 4000); }
std::vector<std::uint8_t> DamagedSelfExtracting()
{
    std::vector<std::uint8_t> program = SelfExtractingDisk();
    for (std::size_t i = 3100; i < 3200; ++i)
        program[i] ^= 0x33;
    return program;
}
std::vector<std::uint8_t> BzipMagicOnly() { return {'B', 'Z', 'h', '9', 'x', 'y'}; }

class PrepareImage : public testing::TestWithParam<PrepareCase> {
protected:
    VirtualDrive dir;
    RecordingContext context;
    CJobTempDir workDir;
};

TEST_P(PrepareImage, GivesTheResultAndUnpacksAtMostADisk)
{
    const std::string image = dir.PathFor("image.img");
    if (GetParam().content != nullptr)
        WriteWholeFile(image, GetParam().content());
    std::string path = image;
    std::string failure;
    EXPECT_EQ(PrepareImageForWrite(context, path, workDir, failure), GetParam().expected);
    EXPECT_FALSE(context.busy);
    if (GetParam().expected != kImageUnpacked) {
        EXPECT_EQ(path, image);
        EXPECT_TRUE(context.messages.empty());
        return;
    }
    EXPECT_EQ(path, workDir.FilePath(kTemporaryRawImageName));
    EXPECT_EQ(ReadWholeFile(path), GetParam().unpacked());
    if (GetParam().warned) {
        EXPECT_EQ(context.messages,
                  std::vector<std::string>{std::string("Warning|") + kLongerThanADiskText});
    } else {
        EXPECT_TRUE(context.messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareImage,
    testing::Values(
        PrepareCase{"exactlyADiskIsRaw", ExactlyADisk, kImageRaw, nullptr, false},
        PrepareCase{"oneByteShortIsTooShort", OneByteShort, kImageTooShort, nullptr, false},
        PrepareCase{"longerThanADiskIsRaw", LongerThanADisk, kImageRaw, nullptr, false},
        PrepareCase{"emptyIsTooShort", Empty, kImageTooShort, nullptr, false},
        PrepareCase{"oneByteIsTooShort", OneByte, kImageTooShort, nullptr, false},
        PrepareCase{"twoBytesAreTooShort", TwoBytes, kImageTooShort, nullptr, false},
        PrepareCase{"rawEndingInCimCannotBeUnpacked", RawEndingInCim, kImageUnpackFailed, nullptr, false},
        PrepareCase{"onlyTheTrailerCannotBeUnpacked", OnlyTheTrailer, kImageUnpackFailed, nullptr, false},
        PrepareCase{"compressedDiskIsUnpacked", CompressedDisk, kImageUnpacked, Disk, false},
        PrepareCase{"shortContentIsStillUnpacked", CompressedFewBytes, kImageUnpacked, FewBytes, false},
        PrepareCase{"compressedTwoDisksGiveTheFirst", CompressedTwoDisks, kImageUnpacked, Disk, true},
        PrepareCase{"plainBzip2IsUnpacked", PlainBzip2Disk, kImageUnpacked, Disk, false},
        PrepareCase{"plainBzip2TwoDisksGiveTheFirst", PlainBzip2TwoDisks, kImageUnpacked, Disk, true},
        PrepareCase{"selfExtractingProgramGivesItsDisk", SelfExtractingDisk, kImageUnpacked, Disk, false},
        PrepareCase{"selfExtractingTwoDisksGiveTheFirst", SelfExtractingTwoDisks, kImageUnpacked, Disk, true},
        PrepareCase{"damagedSelfExtractingCannotBeUnpacked", DamagedSelfExtracting, kImageUnpackFailed, nullptr, false},
        PrepareCase{"otherProgramLongerThanADiskIsRaw", ProgramLongerThanADisk, kImageRaw, nullptr, false},
        PrepareCase{"bzipLettersWithoutAStreamAreTooShort", BzipMagicOnly, kImageTooShort, nullptr, false},
        PrepareCase{"missingFileCannotBeOpened", nullptr, kImageCannotOpen, nullptr, false}),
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
    EXPECT_EQ(ReadWholeFile(path), Disk());
    EXPECT_EQ(context.lines,
              (std::vector<std::string>{"SetStatus(Checking Image)", "SetBusy(on)",
                                        "SetStatus(Unpacking Image ...)", "SetBusy(off)",
                                        "SetStatus(Preparing to write...)"}));
}

// Two jobs never share a temporary file, and a job's directory goes with it.
TEST(JobTempDir, EachJobHasADirectoryOfItsOwnThatGoesWithIt)
{
    VirtualDrive dir;
    std::string first;
    std::string error;
    {
        CJobTempDir a;
        CJobTempDir b;
        ASSERT_TRUE(a.Create(error)) << error;
        ASSERT_TRUE(b.Create(error)) << error;
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_EQ(std::filesystem::path(a.Path()).parent_path(),
                  std::filesystem::path(dir.PathFor("mirvel-" + std::to_string(geteuid()))));
        EXPECT_EQ(std::filesystem::status(a.Path()).permissions(), std::filesystem::perms::owner_all);
        first = a.Path();
        WriteWholeFile(a.FilePath(kTemporaryRawImageName), Disk());
    }
    EXPECT_FALSE(FileExists(first));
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
    std::filesystem::permissions(base + "/tmp", std::filesystem::perms::all);
}

void LinkToWritableByAll(const std::string& base)
{
    std::filesystem::create_directory(base + "/open");
    std::filesystem::permissions(base + "/open", std::filesystem::perms::all);
    std::filesystem::create_directory_symlink(base + "/open", base + "/tmp");
}

void PrivateDirectoryIsALink(const std::string& base)
{
    std::filesystem::create_directory(base + "/tmp");
    std::filesystem::create_directory(base + "/elsewhere");
    std::filesystem::create_directory_symlink(base + "/elsewhere",
                                              base + "/tmp/mirvel-" + std::to_string(geteuid()));
}

void PrivateDirectoryOpenToOthers(const std::string& base)
{
    const std::string own = base + "/tmp/mirvel-" + std::to_string(geteuid());
    std::filesystem::create_directories(own);
    std::filesystem::permissions(own, std::filesystem::perms::owner_all |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::group_exec);
}

void Missing(const std::string&) {}

class UnsafeTemporaryDirectory : public testing::TestWithParam<UnsafeCase> {};

// A TMPDIR that others could change is refused, with the reason, and the
// image is not unpacked; nothing calls the image corrupt.
TEST_P(UnsafeTemporaryDirectory, IsRefusedWithTheReason)
{
    VirtualDrive dir;
    GetParam().make(dir.PathFor(""));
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

class CompressImageTest : public testing::Test {
protected:
    CompressImageTest()
    {
        std::string error;
        if (!workDir.Create(error))
            throw std::runtime_error(error);
        raw = workDir.FilePath(kTemporaryRawImageName);
        WriteWholeFile(raw, Disk());
        context.m_bCompressed = 1;
        context.m_strStartDir = dir.PathFor("start");
        std::filesystem::create_directory(context.m_strStartDir);
    }

    void PlaceStub(const std::vector<std::uint8_t>& bytes)
    {
        WriteWholeFile(context.m_strStartDir + "/SFX.exe", bytes);
    }

    int Compress() { return CompressImage(context, raw, workDir, report); }

    VirtualDrive dir;
    RecordingContext context;
    CJobTempDir workDir;
    CompressionReport report;
    std::string raw;
    const std::vector<std::uint8_t> userFile = {'m', 'i', 'n', 'e'};
};

TEST_F(CompressImageTest, CompressedImageIsOneStreamThenTheTrailer)
{
    context.m_strSavePath = dir.PathFor("disk.img");
    ASSERT_EQ(Compress(), 1);
    EXPECT_EQ(ReadWholeFile(context.m_strSavePath), CompressedDisk());
    EXPECT_FALSE(FileExists(raw));
    std::string path = context.m_strSavePath;
    std::string failure;
    CJobTempDir writeDir;
    EXPECT_EQ(PrepareImageForWrite(context, path, writeDir, failure), kImageUnpacked);
}

TEST_F(CompressImageTest, ReplacedImageKeepsItsPermissionsAndANewOneFollowsTheUmask)
{
    namespace fs = std::filesystem;
    context.m_strSavePath = dir.PathFor("disk.cim");
    WriteWholeFile(context.m_strSavePath, userFile);
    fs::permissions(context.m_strSavePath, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(Compress(), 1);
    EXPECT_EQ(fs::status(context.m_strSavePath).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    WriteWholeFile(raw, Disk());
    context.m_strSavePath = dir.PathFor("new.cim");
    const mode_t mask = umask(022);
    ASSERT_EQ(Compress(), 1);
    umask(mask);
    EXPECT_EQ(fs::status(context.m_strSavePath).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST_F(CompressImageTest, SelfExtractingImageNeverTouchesTheUsersCimFile)
{
    const std::vector<std::uint8_t> stub = {'s', 't', 'u', 'b', '!'};
    PlaceStub(stub);
    WriteWholeFile(dir.PathFor("disk.cim"), userFile);
    context.m_bSelfExtract = 1;
    context.m_strSavePath = dir.PathFor("disk.exe");

    ASSERT_EQ(Compress(), 1);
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

TEST_F(CompressImageTest, SaveNameWithoutAnyDotKeepsTheRawImageBesideIt)
{
    context.m_bSelfExtract = 1;
    context.m_strSavePath = dir.PathFor("image-without-extension");
    EXPECT_EQ(Compress(), 0);
    EXPECT_EQ(context.messages, std::vector<std::string>{"Error|There Must me an extention of Image"});
    EXPECT_FALSE(FileExists(context.m_strSavePath));
    EXPECT_EQ(ReadWholeFile(context.m_strSavePath + ".img"), Disk());
    EXPECT_EQ(report.caption, "Error");
    EXPECT_EQ(report.text.rfind("Error Comressing image contact developer\n", 0), 0u);
    EXPECT_NE(report.text.find("kept as " + context.m_strSavePath + ".img."), std::string::npos)
        << report.text;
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
// beside the program's place under a free name, and one message says so.
TEST_P(MissingStub, KeepsTheCompressedImageAndSaysSoOnce)
{
    if (GetParam().cimAlreadyThere)
        WriteWholeFile(dir.PathFor("disk.cim"), userFile);
    WriteWholeFile(dir.PathFor("disk.exe"), userFile);
    context.m_bSelfExtract = 1;
    context.m_strSavePath = dir.PathFor("disk.exe");
    context.m_strAppName = "Mirvel";

    EXPECT_FALSE(RunCompressionStage(context, raw, workDir));
    const std::string kept = dir.PathFor(GetParam().keptName);
    EXPECT_EQ(ReadWholeFile(kept), CompressedDisk());
    EXPECT_EQ(ReadWholeFile(dir.PathFor("disk.exe")), userFile) << "an earlier program stays";
    if (GetParam().cimAlreadyThere) {
        EXPECT_EQ(ReadWholeFile(dir.PathFor("disk.cim")), userFile);
    }
    EXPECT_EQ(context.messages,
              (std::vector<std::string>{
                  "Mirvel|Please Download A selfextracting Module form Aurthor website\n\t\t\t\t\t  "
                  "\rAnd Place it in same directory as that of Mirvel.exe .\n"
                  "The self-extracting image " + dir.PathFor("disk.exe") +
                  " was not made: SFX.exe is not in " + context.m_strStartDir +
                  ".\nThe disk's compressed image is kept as " + kept + ".\n" +
                  dir.PathFor("disk.exe") + " is left as it was."}));
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingStub,
                         testing::Values(MissingStubCase{"keptAsCim", false, "disk.cim"},
                                         MissingStubCase{"keptUnderAFreeName", true, "disk-1.cim"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompressImageTest, ProgramThatCannotBeCreatedKeepsTheImageUnderARealName)
{
    PlaceStub({'s', 't', 'u', 'b'});
    context.m_bSelfExtract = 1;
    context.m_strSavePath = dir.PathFor("no-such-directory/disk.exe");
    EXPECT_EQ(Compress(), 0);
    EXPECT_FALSE(FileExists(context.m_strSavePath));
    // Beside the save path is a missing directory too, so the job's own
    // directory is kept and named.
    const std::string intermediate = workDir.FilePath("tmp.cim");
    EXPECT_EQ(ReadWholeFile(intermediate), CompressedDisk());
    EXPECT_EQ(report.text.rfind("Error Comressing image contact developer\nUnable to create the "
                                "self-extracting image " + context.m_strSavePath +
                                    ": No such file or directory.\nThe disk's compressed image is kept as " +
                                    intermediate,
                                0),
              0u)
        << report.text;
}

TEST_F(CompressImageTest, MissingRawImageIsAFailureNotACrash)
{
    std::filesystem::remove(raw);
    context.m_strSavePath = dir.PathFor("disk.cim");
    EXPECT_EQ(Compress(), 0);
    EXPECT_FALSE(FileExists(context.m_strSavePath)) << "no incomplete image is left";
}

TEST_F(CompressImageTest, StageShowsBusyStripesAndOneReport)
{
    std::filesystem::remove(raw);
    context.m_strSavePath = dir.PathFor("disk.cim");
    EXPECT_FALSE(RunCompressionStage(context, raw, workDir));
    ASSERT_EQ(context.lines.size(), 6u);
    EXPECT_EQ(context.lines[0], "SetStatus(Compressing Image ...)");
    EXPECT_EQ(context.lines[1], "EnableControl(1008,off)");
    EXPECT_EQ(context.lines[2], "SetBusy(on)");
    EXPECT_EQ(context.lines[3].rfind("ShowMessage(Error|Error Comressing image contact developer\n", 0), 0u);
    EXPECT_EQ(context.lines[4], "EnableControl(1008,on)");
    EXPECT_EQ(context.lines[5], "SetBusy(off)");
}
}  // namespace
