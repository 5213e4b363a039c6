/*
 * Tests the job stage that turns a temporary raw disk image into the saved result. CompressImage
 * compresses the raw file from the job's CJobTempDir into the save path. When self-extracting is
 * set, it instead writes a program built from the SFX.exe stub in the start directory.
 * RunCompressionStage wraps it with status, phase and busy calls and one report. A
 * RecordingContext captures messages and calls, so the tests can check wording, file permissions
 * and removal of the raw image. They also check what is kept when the stub is missing, the save
 * name has no dot or the output cannot be created.
 */
#include "tests/support/standard_disk.h"
#include "image/temp_image.h"
#include "jobs/compression_stage.h"
#include "jobs/write_preparation.h"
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

std::vector<std::uint8_t> CompressedDisk() { return WithCimTrailer(Bzip2Compress(Disk())); }

class CompressImageTest : public testing::Test {
protected:
    CompressImageTest()
    {
        std::string error;
        // Throwing fails the test at once when the job directory cannot be made, since later steps
        // write into it.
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

    // The tests treat 1 as success and 0 as failure.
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
    // The raw image is deleted once the compressed image is saved.
    EXPECT_FALSE(FileExists(raw));
    std::string path = context.m_strSavePath;
    std::string failure;
    CJobTempDir writeDir;
    // The saved file is checked the way a later write would check it, proving it is recognised as
    // a compressed image.
    EXPECT_EQ(PrepareImageForWrite(context, path, writeDir, failure), kImageUnpacked);
}

TEST_F(CompressImageTest, ReplacedImageKeepsItsPermissionsAndANewOneFollowsTheUmask)
{
    namespace fs = std::filesystem;
    context.m_strSavePath = dir.PathFor("disk.cim");
    WriteWholeFile(context.m_strSavePath, userFile);
    // These owner-only permissions must survive the replacement rather than follow the process
    // umask.
    fs::permissions(context.m_strSavePath, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(Compress(), 1);
    EXPECT_EQ(fs::status(context.m_strSavePath).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    // The first run deleted the raw image, so it is written again.
    WriteWholeFile(raw, Disk());
    context.m_strSavePath = dir.PathFor("new.cim");
    // A 022 umask removes write for group and others, so a new file gets 0644: read and write for
    // the owner, read for the rest. The old mask is restored afterwards.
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
    // Offset 6 is the 5-byte stub plus one filler byte, stored little-endian; the filler repeats
    // the stub's last '!'.
    expected.insert(expected.end(), {6, 0, 0, 0});
    EXPECT_EQ(ReadWholeFile(dir.PathFor("disk.exe")), expected);
    // The compressed image is made elsewhere than beside the save path, so a disk.cim already
    // there keeps the user's bytes.
    EXPECT_EQ(ReadWholeFile(dir.PathFor("disk.cim")), userFile);
    EXPECT_FALSE(FileExists(raw));
    EXPECT_TRUE(context.messages.empty());
}

TEST_F(CompressImageTest, SaveNameWithoutAnyDotKeepsTheRawImageBesideIt)
{
    context.m_bSelfExtract = 1;
    context.m_strSavePath = dir.PathFor("image-without-extension");
    // With no dot in the save name the stage fails and keeps the raw image as the save path plus
    // .img, so the disk is not lost.
    EXPECT_EQ(Compress(), 0);
    EXPECT_EQ(context.messages, std::vector<std::string>{"Error|There Must me an extention of Image"});
    EXPECT_FALSE(FileExists(context.m_strSavePath));
    EXPECT_EQ(ReadWholeFile(context.m_strSavePath + ".img"), Disk());
    EXPECT_EQ(report.caption, "Error");
    EXPECT_EQ(report.text.rfind("Error Comressing image contact developer\n", 0), 0u);
    EXPECT_NE(report.text.find("kept as " + context.m_strSavePath + ".img."), std::string::npos)
        << report.text;
}

TEST(MissingStubText, IsTheProgramsOwnWording)
{
    EXPECT_EQ(std::string(kMissingStubText),
              "Please Download A selfextracting Module form Aurthor website\n\t\t\t\t\t"
              "  \rAnd Place it in same directory as that of Mirvel.exe .");
}

struct MissingStubCase {
    const char* name;
    // When true, disk.cim already holds a user file, so the kept image must take a numbered name.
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

    // The stage reports failure even though the compressed image is kept, because the requested
    // program was not made.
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
    // tmp.cim in the job directory is the intermediate of the self-extracting build, and the
    // report names it as where the image is kept.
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
    // A failure must not leave a partial file at the save path.
    EXPECT_FALSE(FileExists(context.m_strSavePath)) << "no incomplete image is left";
}

TEST_F(CompressImageTest, StageShowsBusyStripesAndOneReport)
{
    std::filesystem::remove(raw);
    context.m_strSavePath = dir.PathFor("disk.cim");
    EXPECT_FALSE(RunCompressionStage(context, raw, workDir));
    // Six calls in order: status, phase, busy on, the one error message, phase end, busy off; busy
    // is turned off even after a failure.
    ASSERT_EQ(context.lines.size(), 6u);
    EXPECT_EQ(context.lines[0], "SetStatus(Compressing Image ...)");
    EXPECT_EQ(context.lines[1], "SetJobPhase(Compressing)");
    EXPECT_EQ(context.lines[2], "SetBusy(on)");
    EXPECT_EQ(context.lines[3].rfind("ShowMessage(Error|Error Comressing image contact developer\n", 0), 0u);
    EXPECT_EQ(context.lines[4], "SetJobPhase(CompressionEnded)");
    EXPECT_EQ(context.lines[5], "SetBusy(off)");
}
}  // namespace
