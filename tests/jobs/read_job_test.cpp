/*
 * Runs the read job against a file standing in for the drive and checks the image it leaves, the
 * files around it, the messages and the order of what it reports to the dialog. The fixture points
 * a RecordingContext at a VirtualDrive, with the save path in the drive's folder. Failures come
 * from a DriveModel that cannot read sector 40, from a missing or odd-sized drive file, from a bad
 * save path, and from onRecord hooks that clear m_bRunning as Cancel does. Compressed and
 * self-extracting cases check the bzip2 output with its trailer, and what is kept when a later
 * step fails.
 */
#include "tests/support/standard_disk.h"
#include "jobs/read_job.h"
#include "sim/drive_model.h"
#include "tests/support/bzip2_bytes.h"
#include "tests/support/recording_context.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {
// Appended to every success message. 2880 sectors of 512 bytes are the 1.44 MB named in it.
constexpr const char* kStandardDiskLine = "\nThe disk: 1.44 MB, 3.5-inch high density (2880 sectors).";
const std::string kSuccess = std::string("Image creation successful.") + kStandardDiskLine;

class ReadJobTest : public testing::Test {
protected:
    ReadJobTest()
    {
        context.m_drive = drive.Name();
        context.m_strSavePath = drive.PathFor("disk.img");
    }

    JobOutcome Run()
    {
        context.Launch(JobKind::Read);
        return RunReadJob(context);
    }

    // Checks the state every ending must leave: m_bRunning cleared, ReadEnded as the last phase,
    // the read button idle and the progress at 0. The ASSERT stops the test before back() is
    // called on an empty phases list.
    void ExpectIdleAfterwards()
    {
        EXPECT_EQ(context.m_bRunning, 0);
        ASSERT_FALSE(context.phases.empty());
        EXPECT_EQ(context.phases.back(), JobPhase::ReadEnded);
        EXPECT_EQ(context.buttons[JobKind::Read], JobButtonState::Idle);
        EXPECT_EQ(context.position, 0);
    }

    // Presses Cancel the first time `line` is recorded.
    void CancelAt(const std::string& line)
    {
        // The line is captured by value, so the hook outlives this call. A later match only clears
        // m_bRunning again, which changes nothing.
        context.onRecord = [this, line](const std::string& recorded) {
            if (recorded == line)
                context.m_bRunning = 0;
        };
    }

    VirtualDrive drive;
    RecordingContext context;
};

TEST_F(ReadJobTest, FullReadGivesAByteExactImage)
{
    EXPECT_EQ(Run(), JobOutcome::Succeeded);
    // The drive holds Pattern(kBytesPerDisk), so byte equality proves every sector landed at its
    // own offset.
    EXPECT_EQ(ReadWholeFile(context.m_strSavePath), VirtualDrive::Pattern(kBytesPerDisk));
    EXPECT_EQ(context.messages, std::vector<std::string>{"Done|" + kSuccess});
    EXPECT_EQ(context.title, "Mirvel");
    EXPECT_EQ(context.status, "Ready ");
    ExpectIdleAfterwards();
}

TEST_F(ReadJobTest, ReportsProgressAfterEveryTrackInOrder)
{
    Run();
    // One track is 18 sectors, 9 KB. After the first, the status reads 9 KB and 0% (18 of 2880 is
    // 0.6%, shown as 0%), then the position goes to 18 and the title follows. After the second, 36
    // of 2880 is 1.25%, so it shows 1%.
    const std::vector<std::string> expectedInOrder = {
        "SetStatus(Reseting Drive.)",
        "SetProgressRange(0,2880)",
        "SetStatus(Reading Floppy [   9 KB   0%])",
        "SetProgressPos(18)",
        "SetTitle(Mirvel   0%)",
        "SetStatus(Reading Floppy [  18 KB   1%])",
        "SetProgressPos(36)",
        "SetTitle(Mirvel   1%)",
        "SetStatus(Reading Floppy [1440 KB 100%])",
        "SetProgressPos(2880)",
        "SetTitle(Mirvel 100%)",
        "SetTitle(Mirvel)",
        "SetStatus(Ready )",
        "ShowMessage(Done|" + kSuccess + ")",
        "SetJobPhase(ReadEnded)",
        "SetJobButton(read,idle)",
        "SetProgressPos(0)",
    };
    // IndexOf gives -1 for a line never recorded. Starting from -1 and asking for strictly growing
    // indexes fails on a missing line and on one out of order.
    int previous = -1;
    for (const std::string& line : expectedInOrder) {
        const int at = context.IndexOf(line);
        EXPECT_GT(at, previous) << line;
        previous = at;
    }
    int trackReports = 0;
    for (const std::string& line : context.lines)
        trackReports += line.rfind("SetStatus(Reading Floppy", 0) == 0;
    // One status report per track, so a track skipped or reported twice changes the count.
    EXPECT_EQ(trackReports, kSectorsPerDisk / kSectorsPerTrack);
}

// A read that stops early never replaces a file the user had: its sectors
// go beside it under a free name.  Into a new name, they are the image.
struct StoppedEarlyCase {
    const char* name;
    bool earlierFile;       // disk.img held a file before the read
    bool earlierFirstName;  // disk-1.img was taken too
    const char* keptName;   // where the sectors read are
};

// Lets gtest print the case by its name in failure output rather than as raw bytes.
void PrintTo(const StoppedEarlyCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoppedEarly : public ReadJobTest, public testing::WithParamInterface<StoppedEarlyCase> {};

TEST_P(StoppedEarly, KeepsTheSectorsReadBeforeAndSaysWhere)
{
    // 40 = 2 * 18 + 4, so the failing sector is the fifth of track 2, which the message names
    // cylinder 1, head 0, sector 5.
    DriveModel model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk));
    model.FailReadingAt(40);
    context.m_drive = ModelDrive(model, drive.drivePath());
    // 3000 bytes of 0x42 match no image, so any overwrite of these files shows.
    const std::vector<std::uint8_t> earlier(3000, 0x42);
    if (GetParam().earlierFile)
        WriteWholeFile(context.m_strSavePath, earlier);
    if (GetParam().earlierFirstName)
        WriteWholeFile(drive.PathFor("disk-1.img"), earlier);
    EXPECT_EQ(Run(), JobOutcome::Failed);
    const std::string kept = drive.PathFor(GetParam().keptName);
    // Only sectors 0 to 39 are kept: 40 * 512 = 20480 bytes, from before the failing sector.
    EXPECT_EQ(ReadWholeFile(kept), VirtualDrive::Pattern(40 * 512));
    // The text depends on whether a file was displaced. With one, the sectors went beside it and
    // the message names both files; without one, the save path itself holds the partial image.
    const std::string what =
        GetParam().earlierFile
            ? "The first 40 of 2880 sectors are kept as a raw image in " + kept + "; " +
                  context.m_strSavePath + " is left as it was."
            : "The image " + context.m_strSavePath +
                  " is incomplete: it holds the first 40 of 2880 sectors.";
    const std::string map = kept + ".map";
    const std::string mapped = " Its map " + map + " marks the rest as not read; a rescue into " +
                               kept + " goes on from there.";
    if (GetParam().earlierFile) {
        EXPECT_EQ(ReadWholeFile(context.m_strSavePath), earlier);
    }
    if (GetParam().earlierFirstName) {
        EXPECT_EQ(ReadWholeFile(drive.PathFor("disk-1.img")), earlier);
    }
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0],
              "Ooops!!! An Error|The modelled disk has a bad sector 40 (cylinder 1, head 0, "
              "sector 5): it cannot be read.\nReading stopped at sector 40 (cylinder 1, "
              "head 0, sector 5). " + what + mapped);
    EXPECT_TRUE(std::filesystem::exists(map));
    // Sector 40 lies in the third track, so the last full report was the second track: 36 sectors,
    // 18 KB, 1%.
    EXPECT_EQ(context.title, "Mirvel   1%") << "the title keeps the last full track's progress";
    EXPECT_EQ(context.status, "Reading Floppy [  18 KB   1%]");
    ExpectIdleAfterwards();
    // PathFor("") is the drive's folder. Any name there beginning with a dot counts as a working
    // file left behind.
    for (const auto& entry : std::filesystem::directory_iterator(drive.PathFor("")))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "a working file is left";
}

// With no earlier file the partial image takes disk.img. With one, it goes to disk-1.img, or to
// disk-2.img once disk-1.img is also taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedEarly,
    testing::Values(StoppedEarlyCase{"newNameHoldsThePartialImage", false, false, "disk.img"},
                    StoppedEarlyCase{"earlierFileStaysAndTheSectorsGoBeside", true, false, "disk-1.img"},
                    StoppedEarlyCase{"nextFreeNameWhenTheFirstIsTaken", true, true, "disk-2.img"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadJobTest, CancelBeforeTheFirstSectorLeavesNoFile)
{
    // Cancel comes at the first status line, before any sector is read.
    CancelAt("SetStatus(Reseting Drive.)");
    context.Launch(JobKind::Read);
    // Calls the thread procedure directly with the context as its argument, not through
    // RunReadJob, and expects it to return 0 on a cancel.
    EXPECT_EQ(ReadDiskThreadProc(&context), 0u);
    EXPECT_FALSE(FileExists(context.m_strSavePath));
    EXPECT_EQ(context.messages, std::vector<std::string>{"Alert!|Operation Cancelled."});
    EXPECT_EQ(context.title, "Mirvel");
    EXPECT_EQ(context.status, "Ready ");
    ExpectIdleAfterwards();
    // The cancel ending restores the dialog before it shows its message.
    EXPECT_LT(context.IndexOf("SetJobButton(read,idle)"),
              context.IndexOf("ShowMessage(Alert!|Operation Cancelled.)"));
}

// Nothing replaces a file the user had until the job has an image to put
// there: a cancel leaves it as it was, and no working file behind.
TEST_F(ReadJobTest, CancelMidwayLeavesAnExistingFileAsItWas)
{
    // 3,000,000 bytes is larger than a disk image, so a truncation or a partial overwrite would
    // change the file.
    const std::vector<std::uint8_t> earlier(3000000, 0x42);
    WriteWholeFile(context.m_strSavePath, earlier);
    // Starts at 1, not 0, so the check fails if the reset line is never recorded, since the
    // earlier file is not 1 byte long.
    std::uintmax_t sizeWhenReset = 1;
    context.onRecord = [&](const std::string& line) {
        if (line == "SetStatus(Reseting Drive.)")
            sizeWhenReset = std::filesystem::file_size(context.m_strSavePath);
        // Position 180 is reached after ten 18-sector tracks, well into the read.
        if (line == "SetProgressPos(180)")
            context.m_bRunning = 0;
    };
    EXPECT_EQ(Run(), JobOutcome::Cancelled);
    // The file still had its full size when the drive was reset, so the job had not truncated it
    // before reading.
    EXPECT_EQ(sizeWhenReset, earlier.size());
    EXPECT_EQ(ReadWholeFile(context.m_strSavePath), earlier);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.PathFor("")),
                            std::filesystem::directory_iterator()),
              2)
        << "drive.bin and disk.img only";
    ExpectIdleAfterwards();
}

struct NothingReadCase {
    const char* name;
    int compressed;
};

void PrintTo(const NothingReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class NothingRead : public ReadJobTest, public testing::WithParamInterface<NothingReadCase> {};

// A drive that gives no sector, or that holds no disk of a known format,
// leaves the file at the save path alone.
TEST_P(NothingRead, LeavesAnEarlierFileAsItWas)
{
    // The same two failures run for both a raw and a compressed read.
    context.m_bCompressed = GetParam().compressed;
    const std::vector<std::uint8_t> earlier(5000, 0x42);
    WriteWholeFile(context.m_strSavePath, earlier);
    // Opening this path fails with ENOENT, and its strerror text ends the first line of the
    // message.
    context.m_drive = DriveAtPath(drive.PathFor("no-such-drive"));
    EXPECT_EQ(Run(), JobOutcome::Failed);
    EXPECT_EQ(ReadWholeFile(context.m_strSavePath), earlier);
    EXPECT_EQ(context.messages,
              std::vector<std::string>{"Ooops!!! An Error|The drive " + drive.PathFor("no-such-drive") +
                                       " cannot be used: No such file or directory\nNothing was "
                                       "read: " + context.m_strSavePath + " is left as it was."});
    ExpectIdleAfterwards();
    // The status must be back to "Ready " rather than stuck on the drive-reset text.
    EXPECT_EQ(context.status, "Ready ") << "the status still says the drive is being reset";

    // The same context is reused, so the old message is cleared to let the second run's single
    // message be counted alone.
    context.messages.clear();
    const std::string oddDrive = drive.PathFor("odd-drive");
    // 40 * 512 = 20480 bytes, printed as "20,480", is no known disk size. Only the start of the
    // message is compared.
    WriteWholeFile(oddDrive, std::vector<std::uint8_t>(40 * 512, 0x17));
    context.m_drive = DriveAtPath(oddDrive);
    EXPECT_EQ(Run(), JobOutcome::Failed);
    EXPECT_EQ(ReadWholeFile(context.m_strSavePath), earlier);
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].rfind("Ooops!!! An Error|The file " + oddDrive +
                                            ", standing in for a drive, holds 20,480 bytes, which "
                                            "is the size of none of the formats",
                                        0),
              0u)
        << context.messages[0];
    ExpectIdleAfterwards();
}

INSTANTIATE_TEST_SUITE_P(Cases, NothingRead,
                         testing::Values(NothingReadCase{"raw", 0}, NothingReadCase{"compressed", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadJobTest, ReadingTheDriveIntoItselfIsRefused)
{
    // The save path is the drive file itself. The job must refuse it and leave the drive's pattern
    // untouched.
    context.m_strSavePath = drive.drivePath();
    EXPECT_EQ(Run(), JobOutcome::Failed);
    EXPECT_EQ(ReadWholeFile(drive.drivePath()), VirtualDrive::Pattern(kBytesPerDisk));
    EXPECT_EQ(context.messages,
              std::vector<std::string>{"File Error|Unable to create file.\n" + drive.drivePath() +
                                       " is the drive being read; choose another file for the "
                                       "image."});
}

// A compressed read that stops at sector 40 keeps what it read as a raw
// image beside the save path, under a name nothing had.
TEST_F(ReadJobTest, CompressedReadFailureKeepsTheSectorsAsARawImageBeside)
{
    DriveModel model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk));
    model.FailReadingAt(40);
    context.m_drive = ModelDrive(model, drive.drivePath());
    context.m_strSavePath = drive.PathFor("disk.cim");
    context.m_bCompressed = 1;
    const std::vector<std::uint8_t> mine = {'m', 'i', 'n', 'e'};
    WriteWholeFile(drive.PathFor("disk.cim"), mine);
    // disk.img is taken too, so the raw sectors go to the next free name, disk-1.img, and both
    // files keep their four bytes.
    WriteWholeFile(drive.PathFor("disk.img"), mine);
    EXPECT_EQ(Run(), JobOutcome::Failed);
    EXPECT_EQ(ReadWholeFile(drive.PathFor("disk.cim")), mine);
    EXPECT_EQ(ReadWholeFile(drive.PathFor("disk.img")), mine);
    EXPECT_EQ(ReadWholeFile(drive.PathFor("disk-1.img")), VirtualDrive::Pattern(40 * 512));
    ASSERT_EQ(context.messages.size(), 1u);
    const std::string kept = drive.PathFor("disk-1.img");
    const std::string tail = "The first 40 of 2880 sectors are kept as a raw image in " + kept +
                             "; " + context.m_strSavePath + " is left as it was. Its map " + kept +
                             ".map marks the rest as not read; a rescue into " + kept +
                             " goes on from there.";
    // Only the end of the message is compared; its start names the bad sector as in the
    // StoppedEarly cases.
    EXPECT_EQ(context.messages[0].substr(context.messages[0].size() - tail.size()), tail);
}

TEST_F(ReadJobTest, ExistingTargetIsReplacedByTheImage)
{
    // The earlier file is larger than the image, so the byte-exact check also proves nothing of it
    // is left past the image's end.
    WriteWholeFile(context.m_strSavePath, std::vector<std::uint8_t>(3000000, 0x42));
    EXPECT_EQ(Run(), JobOutcome::Succeeded);
    EXPECT_EQ(ReadWholeFile(context.m_strSavePath), VirtualDrive::Pattern(kBytesPerDisk));
}

TEST_F(ReadJobTest, TargetThatCannotBeCreatedIsReported)
{
    // The parent folder does not exist, so creating the file fails with ENOENT. The missing
    // progress range shows the drive was never read.
    context.m_strSavePath = drive.PathFor("missing-directory/disk.img");
    EXPECT_EQ(Run(), JobOutcome::Failed);
    EXPECT_EQ(context.messages,
              std::vector<std::string>{"File Error|Unable to create file.\n" +
                                       context.m_strSavePath + ": No such file or directory."});
    EXPECT_EQ(context.IndexOf("SetProgressRange(0,2880)"), -1);
    ExpectIdleAfterwards();
}

TEST_F(ReadJobTest, FullTargetDiskIsAFailureNotASuccess)
{
    // Every write to /dev/full fails with ENOSPC. Where the device is absent, the test is skipped.
    if (!FileExists("/dev/full"))
        GTEST_SKIP() << "/dev/full is not available";
    context.m_strSavePath = "/dev/full";
    EXPECT_EQ(Run(), JobOutcome::Failed);
    ASSERT_EQ(context.messages.size(), 1u);
    // No write succeeded, so the message says at most 0 of 2880 sectors.
    EXPECT_EQ(context.messages[0],
              "File Error|Unable to write the image file /dev/full: No space left on device.\n"
              "The file is incomplete: it holds at most the first 0 of 2880 sectors.");
    ExpectIdleAfterwards();
}

TEST_F(ReadJobTest, CompressedReadGivesOneStreamAndTheTrailer)
{
    context.m_strSavePath = drive.PathFor("disk.cim");
    context.m_bCompressed = 1;
    EXPECT_EQ(Run(), JobOutcome::Succeeded);
    // The file must be one bzip2 stream of the whole disk, followed by the trailer WithCimTrailer
    // adds.
    EXPECT_EQ(ReadWholeFile(context.m_strSavePath),
              WithCimTrailer(Bzip2Compress(VirtualDrive::Pattern(kBytesPerDisk))));
    // The job's working folder is named after the effective user id and must be empty once the job
    // is done.
    const std::string privateDirectory = drive.PathFor("mirvel-" + std::to_string(geteuid()));
    EXPECT_TRUE(std::filesystem::is_empty(privateDirectory)) << "the job's directory went with it";
    // Compression runs between the last read report and the idle restore, with busy switched on
    // and back off around it.
    const std::vector<std::string> expectedInOrder = {
        "SetStatus(Reading Floppy [1440 KB 100%])",
        "SetStatus(Compressing Image ...)",
        "SetJobPhase(Compressing)",
        "SetBusy(on)",
        "SetJobPhase(CompressionEnded)",
        "SetBusy(off)",
        "SetTitle(Mirvel)",
        "SetStatus(Ready )",
        "ShowMessage(Done|" + kSuccess + ")",
        "SetJobButton(read,idle)",
    };
    int previous = -1;
    for (const std::string& line : expectedInOrder) {
        const int at = context.IndexOf(line);
        EXPECT_GT(at, previous) << line;
        previous = at;
    }
    ExpectIdleAfterwards();
}

TEST_F(ReadJobTest, FailedCompressionIsNoSuccess)
{
    // With no extension and self-extract asked for, the job shows two errors. The raw image stays
    // at the save path plus ".img", and busy ends off.
    context.m_strSavePath = drive.PathFor("image-without-extension");
    context.m_bCompressed = 1;
    context.m_bSelfExtract = 1;
    EXPECT_EQ(Run(), JobOutcome::Failed);
    ASSERT_EQ(context.messages.size(), 2u);
    EXPECT_EQ(context.messages[0], "Error|There Must me an extention of Image");
    EXPECT_EQ(context.messages[1].rfind("Error|Error Comressing image contact developer\n", 0), 0u);
    EXPECT_EQ(ReadWholeFile(context.m_strSavePath + ".img"), VirtualDrive::Pattern(kBytesPerDisk));
    EXPECT_EQ(context.status, "Ready ");
    EXPECT_FALSE(context.busy);
    ExpectIdleAfterwards();
}

TEST_F(ReadJobTest, SelfExtractingReadWithoutStubKeepsTheDiskAndSaysSo)
{
    // The start folder is the drive's folder, which the test leaves without a stub. So no .exe is
    // made, the compressed image stays as disk.cim, and no Done message is shown.
    context.m_strSavePath = drive.PathFor("disk.exe");
    context.m_bCompressed = 1;
    context.m_bSelfExtract = 1;
    context.m_strStartDir = drive.PathFor("");
    EXPECT_EQ(Run(), JobOutcome::Failed);
    EXPECT_FALSE(FileExists(context.m_strSavePath));
    EXPECT_EQ(ReadWholeFile(drive.PathFor("disk.cim")),
              WithCimTrailer(Bzip2Compress(VirtualDrive::Pattern(kBytesPerDisk))));
    ASSERT_EQ(context.messages.size(), 1u) << "one message says what became of the disk";
    EXPECT_NE(context.messages[0].find("The disk's compressed image is kept as " +
                                       drive.PathFor("disk.cim")),
              std::string::npos);
    EXPECT_EQ(context.IndexOf("ShowMessage(Done|" + kSuccess + ")"), -1);
    ExpectIdleAfterwards();
}
}  // namespace
