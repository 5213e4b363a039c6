/*
 * Runs the write job end to end against a VirtualDrive whose drive file starts as the drive's
 * pattern, with images placed in the same directory. RecordingContext captures every status,
 * title, progress, phase and message line. Each test places an image and calls Run. It then
 * compares the drive with Image(), the untouched pattern or a partly written mix, checks the
 * messages and requires the job to end idle. Parameterised suites cover packed images told apart
 * by content, rejected images, and sectors changed between the write and its read back. onRecord
 * hooks stop or alter a run at a chosen recorded line.
 */
#include "tests/support/standard_disk.h"
#include "jobs/write_job.h"
#include "jobs/write_preparation.h"
#include "tests/support/bzip2_bytes.h"
#include "tests/support/recording_context.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// An image whose every byte differs from the drive's pattern, so that each
// written sector shows.
std::vector<std::uint8_t> Image(long size = kBytesPerDisk)
{
    std::vector<std::uint8_t> bytes = VirtualDrive::Pattern(size);
    for (std::uint8_t& byte : bytes)
        byte ^= 0xFF;
    return bytes;
}

std::vector<std::uint8_t> Compressed(const std::vector<std::uint8_t>& raw)
{
    // A bzip2 stream of the raw bytes with the CIM trailer appended, the form every compressed
    // case here starts from.
    return WithCimTrailer(Bzip2Compress(raw));
}

// The drive after the first `sectors` sectors of Image() were written.
std::vector<std::uint8_t> DriveWithSectorsWritten(int sectors)
{
    std::vector<std::uint8_t> drive = VirtualDrive::Pattern(kBytesPerDisk);
    const std::vector<std::uint8_t> image = Image();
    // Only the first sectors take the image's bytes and the rest keep the pattern, as on a drive
    // whose job stopped after that many sectors.
    std::copy_n(image.begin(), long{sectors} * DiskGeometry::kBytesPerSector, drive.begin());
    return drive;
}

class WriteJobTest : public testing::Test {
protected:
    // Every job in this fixture writes to the virtual drive's file unless a test points m_drive
    // elsewhere, as the /dev/full test does.
    WriteJobTest() { context.m_drive = drive.Name(); }

    // Sets the image path, launches a write on the context and runs the job on the calling thread,
    // returning its outcome, so onRecord hooks fire from inside the job.
    JobOutcome Run(const std::string& imagePath)
    {
        context.m_strOpenPath = imagePath;
        context.Launch(JobKind::Write);
        return RunWriteJob(context);
    }

    // Writes the bytes into the drive's directory under the given name and returns the path that
    // Run takes.
    std::string Place(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = drive.PathFor(name);
        WriteWholeFile(path, bytes);
        return path;
    }

    // The whole current content of the drive file, compared byte for byte with Image(), the
    // pattern or a partly written disk.
    std::vector<std::uint8_t> Drive() const { return ReadWholeFile(drive.drivePath()); }

    // True when no job left a file or directory in the private directory.
    bool TemporaryFilesGone() const
    {
        // The private working directory is named mirvel- followed by the effective user id; an
        // absent or empty one means any temporary raw image was removed.
        const std::string own = drive.PathFor("mirvel-" + std::to_string(geteuid()));
        return !FileExists(own) || std::filesystem::is_empty(own);
    }

    // The state every run must end in, whatever its outcome, including failures and cancels.
    void ExpectIdleAfterwards()
    {
        EXPECT_EQ(context.m_bRunning, 0);
        ASSERT_FALSE(context.phases.empty());
        EXPECT_EQ(context.phases.back(), JobPhase::WriteEnded);
        EXPECT_EQ(context.buttons[JobKind::Write], JobButtonState::Idle);
        EXPECT_EQ(context.position, 0);
        EXPECT_EQ(context.title, "Mirvel");
        EXPECT_EQ(context.status, "Ready ");
    }

    VirtualDrive drive;
    RecordingContext context;
};

TEST_F(WriteJobTest, RawImageIsWrittenByteForByteAndKept)
{
    const std::string image = Place("disk.img", Image());
    // A raw image is written as it stands, and the source file must come out unchanged.
    EXPECT_EQ(Run(image), JobOutcome::Succeeded);
    EXPECT_EQ(Drive(), Image());
    EXPECT_EQ(ReadWholeFile(image), Image());
    EXPECT_EQ(context.messages, std::vector<std::string>{"Done!|Image Writting Completed"});
    ExpectIdleAfterwards();
}

TEST_F(WriteJobTest, ReportsEachStepInOrder)
{
    Run(Place("disk.img", Image()));
    // Progress counts sectors: 2880 for this disk, and 18 after the first track, which is 9 KB and
    // 18/2880 = 0.625%, shown as 0%.
    const std::vector<std::string> expectedInOrder = {
        "SetStatus(Checking Image)",
        "SetJobPhase(CheckingImage)",
        "SetJobPhase(ImageChecked)",
        "SetProgressRange(0,2880)",
        "SetStatus(Writing Floppy [   9 KB   0%])",
        "SetProgressPos(18)",
        "SetTitle(Mirvel   0%)",
        "SetStatus(Writing Floppy [1440 KB 100%])",
        "SetProgressPos(2880)",
        "SetTitle(Mirvel 100%)",
        "ShowMessage(Done!|Image Writting Completed)",
        "SetProgressPos(0)",
        "SetJobPhase(WriteEnded)",
        "SetJobButton(write,idle)",
        "SetTitle(Mirvel)",
        "SetStatus(Ready )",
    };
    // IndexOf gives -1 for a line never recorded, so a missing step fails EXPECT_GT just as an
    // out-of-order one does; other lines may fall in between.
    int previous = -1;
    for (const std::string& line : expectedInOrder) {
        const int at = context.IndexOf(line);
        EXPECT_GT(at, previous) << line;
        previous = at;
    }
}

TEST_F(WriteJobTest, CompressedImageIsUnpackedWrittenAndItsTemporaryRemoved)
{
    // The name ends in .img though the content is compressed, so the job must recognise the
    // packing from the bytes, and the placed file must stay compressed.
    const std::string image = Place("made-elsewhere.img", Compressed(Image()));
    EXPECT_EQ(Run(image), JobOutcome::Succeeded);
    EXPECT_EQ(Drive(), Image());
    EXPECT_EQ(ReadWholeFile(image), Compressed(Image()));
    EXPECT_TRUE(TemporaryFilesGone());
    ExpectIdleAfterwards();
}

// Images are told apart by content: a self-extracting program writes the
// disk it carries, a plain bzip2 stream is a compressed image, and a packed
// image longer than a disk gives its first disk with a warning.
struct PackedCase {
    const char* name;
    std::vector<std::uint8_t> (*content)();
    bool warned;
};

void PrintTo(const PackedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Repeats the program's last byte once, appends the compressed image, and closes with the image's
// start offset as four little-endian bytes. For a pattern of N bytes the offset is N + 1, the
// index the image's first byte lands on after the push_back.
std::vector<std::uint8_t> SelfExtractingProgram(const std::vector<std::uint8_t>& raw)
{
    // Longer than a disk, so by size alone the program could pass for a raw image.
    std::vector<std::uint8_t> program = VirtualDrive::Pattern(kBytesPerDisk + 100);
    const std::uint32_t offset = static_cast<std::uint32_t>(program.size() + 1);
    program.push_back(program.back());
    const std::vector<std::uint8_t> image = Compressed(raw);
    program.insert(program.end(), image.begin(), image.end());
    for (int shift = 0; shift < 32; shift += 8)
        program.push_back(static_cast<std::uint8_t>(offset >> shift));
    return program;
}

// A disk and a few sectors more: longer than the disk, and no format's size.
std::vector<std::uint8_t> DiskAndMore()
{
    std::vector<std::uint8_t> bytes = Image();
    // Adds 100 sectors to a full disk: 1,474,560 + 51,200 = 1,525,760 bytes, longer than one disk.
    const std::vector<std::uint8_t> more = VirtualDrive::Pattern(100 * DiskGeometry::kBytesPerSector);
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

std::vector<std::uint8_t> ProgramLargerThanADisk() { return SelfExtractingProgram(Image()); }
std::vector<std::uint8_t> PlainBzip2() { return Bzip2Compress(Image()); }
std::vector<std::uint8_t> CompressedDiskAndMore() { return Compressed(DiskAndMore()); }
std::vector<std::uint8_t> ProgramWithDiskAndMore() { return SelfExtractingProgram(DiskAndMore()); }

class PackedImage : public WriteJobTest, public testing::WithParamInterface<PackedCase> {};

TEST_P(PackedImage, WritesTheDiskItCarries)
{
    // Every case is named disk.exe, even the plain bzip2 stream, so the content and not the
    // extension must decide.
    EXPECT_EQ(Run(Place("disk.exe", GetParam().content())), JobOutcome::Succeeded);
    EXPECT_EQ(Drive(), Image());
    std::vector<std::string> messages;
    // Only cases whose unpacked content is longer than a disk expect the warning, and it must come
    // before the completion message.
    if (GetParam().warned)
        messages.push_back("Warning|The image holds more than one disk: only its first 2880 "
                           "sectors (1,474,560 bytes) are used.");
    messages.push_back("Done!|Image Writting Completed");
    EXPECT_EQ(context.messages, messages);
    EXPECT_TRUE(TemporaryFilesGone());
    ExpectIdleAfterwards();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackedImage,
    testing::Values(PackedCase{"selfExtractingProgramLargerThanADisk", ProgramLargerThanADisk, false},
                    PackedCase{"plainBzip2", PlainBzip2, false},
                    PackedCase{"compressedDiskAndMore", CompressedDiskAndMore, true},
                    PackedCase{"selfExtractingWithDiskAndMore", ProgramWithDiskAndMore, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A temporary directory that cannot be used is reported as such, with the
// reason; the image is never called corrupt.
TEST_F(WriteJobTest, UnusableTemporaryDirectoryIsNotACorruptImage)
{
    const std::string open = drive.PathFor("open");
    std::filesystem::create_directory(open);
    // perms::all makes the directory writable by every user, so TMPDIR points the job at a place
    // it must refuse to unpack into.
    std::filesystem::permissions(open, std::filesystem::perms::all);
    setenv("TMPDIR", open.c_str(), 1);
    EXPECT_EQ(Run(Place("disk.cim", Compressed(Image()))), JobOutcome::Failed);
    // The drive still holds only its pattern: the refusal comes before any sector is written.
    EXPECT_EQ(Drive(), VirtualDrive::Pattern(kBytesPerDisk));
    EXPECT_EQ(context.messages,
              std::vector<std::string>{"File Error|Unable to unpack the image: The temporary "
                                       "directory " + open + " is not safe to use: " + open +
                                       " can be changed by other users. Set TMPDIR to a "
                                       "directory of your own.\nThe image itself was not found "
                                       "damaged. Nothing was written to the disk."});
    ExpectIdleAfterwards();
}

TEST_F(WriteJobTest, RawImageLongerThanADiskGivesItsFirstSectors)
{
    std::vector<std::uint8_t> longer = Image();
    // 5000 bytes of 0x99 follow the disk, and only the first 2880 sectors may reach the drive.
    longer.insert(longer.end(), 5000, 0x99);
    EXPECT_EQ(Run(Place("long.img", longer)), JobOutcome::Succeeded);
    EXPECT_EQ(Drive(), Image());
}

struct RejectedCase {
    const char* name;
    std::vector<std::uint8_t> (*content)();  // null: no file
    const char* message;
};

void PrintTo(const RejectedCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::uint8_t> CorruptStream()
{
    std::vector<std::uint8_t> bytes = Compressed(Image());
    // Flips 60 bytes from offset 200 inside the compressed data, leaving the trailer at the end
    // intact, so the file still looks compressed but cannot be decompressed.
    for (std::size_t i = 200; i < 260; ++i)
        bytes[i] ^= 0x5A;
    return bytes;
}

std::vector<std::uint8_t> TruncatedStream()
{
    std::vector<std::uint8_t> stream = Bzip2Compress(Image());
    // The stream is cut to two thirds before the trailer is added, so the file looks compressed
    // but its stream ends early.
    stream.resize(stream.size() * 2 / 3);
    return WithCimTrailer(stream);
}

std::vector<std::uint8_t> NotBzip2WithTrailer()
{
    // Uncompressed bytes that end in the trailer are taken as compressed and fail to decompress.
    return WithCimTrailer(Image(kBytesPerDisk - 3));
}

std::vector<std::uint8_t> OnlyTheTrailer()
{
    // Nothing but the trailer: the compressed branch with an empty stream.
    return {'C', 'I', 'M'};
}

std::vector<std::uint8_t> RawOneByteShort()
{
    // Preparation passes this on as raw; the job then measures it against the disk and calls it
    // invalid.
    return Image(kBytesPerDisk - 1);
}

std::vector<std::uint8_t> UnpacksShorterThanADisk()
{
    // Decompresses cleanly but yields one 512-byte sector less than a disk, so the failure is the
    // size, not the stream.
    return Compressed(Image(kBytesPerDisk - 512));
}

class RejectedImage : public WriteJobTest, public testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedImage, LeavesTheFloppyUntouched)
{
    // A null content leaves missing.img uncreated, which gives the case of a file that cannot be
    // opened.
    std::string image = drive.PathFor("missing.img");
    if (GetParam().content != nullptr)
        image = Place("image.img", GetParam().content());
    EXPECT_EQ(Run(image), JobOutcome::Failed);
    EXPECT_EQ(Drive(), VirtualDrive::Pattern(kBytesPerDisk));
    ASSERT_EQ(context.messages.size(), 1u);
    // rfind at 0 checks only that the message starts with the expected text, so any reason after
    // it is allowed.
    EXPECT_EQ(context.messages[0].rfind(GetParam().message, 0), 0u) << context.messages[0];
    // No progress range was set, so the job stopped before writing began.
    EXPECT_EQ(context.IndexOf("SetProgressRange(0,2880)"), -1);
    ASSERT_FALSE(context.phases.empty());
    EXPECT_EQ(context.phases.front(), JobPhase::CheckingImage);
    // The write's end, which gives the Write button back, comes last.
    ExpectIdleAfterwards();
}

constexpr const char* kCorrupt = "Corrupt Compressed Image|Unable to decompress the Image file";
constexpr const char* kInvalid = "Invalide Image|Invalid Image File Please Make sure file is valid!!!";
constexpr const char* kUnopenable =
    "Unable to open|Invalid Image File Please Make sure file is valid!!!";

INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedImage,
    testing::Values(RejectedCase{"corruptStream", CorruptStream, kCorrupt},
                    RejectedCase{"truncatedStream", TruncatedStream, kCorrupt},
                    RejectedCase{"notBzip2WithTrailer", NotBzip2WithTrailer, kCorrupt},
                    RejectedCase{"onlyTheTrailer", OnlyTheTrailer, kCorrupt},
                    RejectedCase{"rawOneByteShort", RawOneByteShort, kInvalid},
                    RejectedCase{"unpacksShorterThanADisk", UnpacksShorterThanADisk, kInvalid},
                    RejectedCase{"missingFile", nullptr, kUnopenable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriteJobTest, CancelDuringUnpackingEndsBeforeTheFirstSector)
{
    // Clearing m_bRunning when the unpacking status is recorded acts as the user's Stop, and the
    // job must see it before the first sector.
    context.onRecord = [this](const std::string& line) {
        if (line == "SetStatus(Unpacking Image ...)")
            context.m_bRunning = 0;
    };
    EXPECT_EQ(Run(Place("disk.cim", Compressed(Image()))), JobOutcome::Cancelled);
    EXPECT_EQ(Drive(), VirtualDrive::Pattern(kBytesPerDisk));
    EXPECT_EQ(context.messages, std::vector<std::string>{"Stopped|Image Writting cancled by user"});
    ExpectIdleAfterwards();
}

TEST_F(WriteJobTest, CancelAfterTenTracksKeepsTheirSectors)
{
    context.onRecord = [this](const std::string& line) {
        // Progress 180 is reached after ten 18-sector tracks, so exactly those 180 sectors must
        // hold the image and the rest the pattern.
        if (line == "SetProgressPos(180)")
            context.m_bRunning = 0;
    };
    EXPECT_EQ(Run(Place("disk.img", Image())), JobOutcome::Cancelled);
    EXPECT_EQ(Drive(), DriveWithSectorsWritten(180));
    EXPECT_EQ(context.messages, std::vector<std::string>{"Stopped|Image Writting cancled by user"});
    ExpectIdleAfterwards();
}

// The drive refuses sector n: a child process whose file size limit ends
// the drive there runs the job, so the write of sector n fails with EFBIG.
TEST_F(WriteJobTest, FailureAtSectorNKeepsTheSectorsBeforeIt)
{
    constexpr int kFailingSector = 40;
    const std::string image = Place("disk.img", Image());
    // The size limit and the ignored signal are set only in the forked child, so the parent can
    // still read the drive afterwards.
    const pid_t child = fork();
    if (child == 0) {
        // Ignoring SIGXFSZ turns a write past the limit into an EFBIG error instead of a signal
        // that kills the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both 40 × kBytesPerSector bytes, so sectors 0 to 39 fit and the
        // write of sector 40 is refused.
        const rlimit limit = {kFailingSector * DiskGeometry::kBytesPerSector, kFailingSector * DiskGeometry::kBytesPerSector};
        setrlimit(RLIMIT_FSIZE, &limit);
        const JobOutcome outcome = Run(image);
        const bool reported = context.messages.size() == 1 &&
                              context.messages[0].rfind("Ooops!!! An Error|", 0) == 0;
        // The parent sees only the exit status, so the child folds all its checks into 0 or 1 and
        // leaves without running exit handlers.
        _exit(outcome == JobOutcome::Failed && reported && context.m_bRunning == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal fails here, not as a wrong exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the job reported the failure as the system's error";
    EXPECT_EQ(Drive(), DriveWithSectorsWritten(kFailingSector));
}

// A device that is no drive (it has no size to tell a disk's format by) is
// refused before the first sector.
TEST_F(WriteJobTest, DeviceThatIsNoDriveIsRefusedBeforeTheFirstSector)
{
    // Some systems lack /dev/full; there the test is skipped rather than failed.
    if (!FileExists("/dev/full"))
        GTEST_SKIP() << "/dev/full is not available";
    context.m_drive = DriveAtPath("/dev/full");
    EXPECT_EQ(Run(Place("disk.img", Image())), JobOutcome::Failed);
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0],
              "Ooops!!! An Error|Mirvel cannot tell the size of the disk in /dev/full: it is "
              "neither a drive nor a file standing in for one.\nNothing was written to the disk.");
    EXPECT_EQ(context.IndexOf("ShowMessage(Done!|Image Writting Completed)"), -1);
    ExpectIdleAfterwards();
}

TEST_F(WriteJobTest, DiskIsReadBackAfterTheWriteAndBeforeTheCompletion)
{
    Run(Place("disk.img", Image()));
    const std::vector<std::string> expectedInOrder = {
        "SetStatus(Writing Floppy [1440 KB 100%])",
        "SetStatus(Verifying Floppy [   0 KB   0%])",
        "SetStatus(Verifying Floppy [   9 KB   0%])",
        "SetStatus(Verifying Floppy [1440 KB 100%])",
        "ShowMessage(Done!|Image Writting Completed)",
    };
    // The read back runs after the last written sector and before the completion message;
    // Verifying starts at 0 KB and reaches 9 KB after the first track.
    int previous = -1;
    for (const std::string& line : expectedInOrder) {
        const int at = context.IndexOf(line);
        EXPECT_GT(at, previous) << line;
        previous = at;
    }
    // One completion hash is recorded for this verified success.
    EXPECT_EQ(context.completionHashes.size(), 1u);
}

TEST_F(WriteJobTest, WithoutVerifyNothingIsReadBack)
{
    // With m_bVerify cleared, no verifying status may appear and the write still completes.
    context.m_bVerify = 0;
    EXPECT_EQ(Run(Place("disk.img", Image())), JobOutcome::Succeeded);
    EXPECT_EQ(Drive(), Image());
    EXPECT_EQ(context.IndexOf("SetStatus(Verifying Floppy [   0 KB   0%])"), -1);
    EXPECT_EQ(context.messages, std::vector<std::string>{"Done!|Image Writting Completed"});
}

// What the disk holds is changed between the write and the read back, as a
// drive that does not keep what it accepted would change it.
struct LostSectorsCase {
    const char* name;
    std::vector<int> lost;
    std::string text;
};

void PrintTo(const LostSectorsCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteJobLostSectors : public WriteJobTest,
                            public testing::WithParamInterface<LostSectorsCase> {};

TEST_P(WriteJobLostSectors, AreNamedAndTheWriteFails)
{
    const std::string imagePath = Place("disk.img", Image());
    // At the first verifying status the whole disk is written, so changing the drive file then
    // makes the read back differ from the write.
    context.onRecord = [this](const std::string& line) {
        if (line != "SetStatus(Verifying Floppy [   0 KB   0%])")
            return;
        std::vector<std::uint8_t> disk = Drive();
        for (const int n : GetParam().lost)
            disk[static_cast<std::size_t>(n) * DiskGeometry::kBytesPerSector + 7] ^= 0x01;
        WriteWholeFile(drive.drivePath(), disk);
    };
    EXPECT_EQ(Run(imagePath), JobOutcome::Failed);
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].rfind("Verify Failed|" + GetParam().text, 0), 0u)
        << context.messages[0];
    EXPECT_EQ(context.IndexOf("ShowMessage(Done!|Image Writting Completed)"), -1);
    // A failed verify records no completion hash.
    EXPECT_TRUE(context.completionHashes.empty());
    ExpectIdleAfterwards();
}

// Sector 100 is 100 = 2 × 36 + 28 and 28 = 1 × 18 + 10, so cylinder 2, head 1, sector 11, with
// sectors counted from 1. Listing 2879 before 0 shows that the message names the lowest differing
// sector, not the first one listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteJobLostSectors,
    testing::Values(
        LostSectorsCase{"oneSector", {100},
                        "The disk does not hold the image: 1 of 2880 sectors differs from it, "
                        "sector 100 (cylinder 2, head 1, sector 11)."},
        LostSectorsCase{"firstAndLast", {2879, 0},
                        "The disk does not hold the image: 2 of 2880 sectors differ from it, "
                        "the first at sector 0 (cylinder 0, head 0, sector 1)."},
        LostSectorsCase{"wholeTrack", {36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
                                       50, 51, 52, 53},
                        "The disk does not hold the image: 18 of 2880 sectors differ from it, "
                        "the first at sector 36 (cylinder 1, head 0, sector 1)."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriteJobTest, CancelWhileVerifyingSaysTheDiskIsNotVerified)
{
    context.onRecord = [this](const std::string& line) {
        // 180 KB is 360 of 2880 sectors, 12.5% shown as 12%; by then the whole disk was written,
        // so the drive equals the image.
        if (line == "SetStatus(Verifying Floppy [ 180 KB  12%])")
            context.m_bRunning = 0;
    };
    EXPECT_EQ(Run(Place("disk.img", Image())), JobOutcome::Cancelled);
    EXPECT_EQ(Drive(), Image());
    EXPECT_EQ(context.messages,
              std::vector<std::string>{
                  "Stopped|Verifying cancelled by user: the disk was written but not verified."});
    ExpectIdleAfterwards();
}
}  // namespace
