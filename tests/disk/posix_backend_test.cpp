/*
 * Tests Drive over a file standing in for a drive: reads and writes land at sector n × 512, writes
 * wait until Flush, the descriptor keeps the disk it opened until ResetDrive, each Drive keeps its
 * own error text, a read-only file is read but never changed, and flock locks held by Drive and by
 * another holder decide what may run. Each test makes its own VirtualDrive, whose bytes follow
 * VirtualDrive::Pattern.
 */
#include "disk/drive.h"
#include "tests/support/standard_disk.h"
#include "tests/support/drive_lock_probe.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Sector = std::array<std::uint8_t, 512>;

Sector Filled(std::uint8_t value)
{
    Sector sector;
    sector.fill(value);
    return sector;
}

// Relies on the pattern's bytes not depending on its length: the last 512 bytes of a pattern n + 1
// sectors long are what sector n holds.
std::vector<std::uint8_t> ExpectedSector(int n)
{
    const auto pattern = VirtualDrive::Pattern(long{n + 1} * 512);
    return {pattern.end() - 512, pattern.end()};
}

int ReadNumbered(Drive& drive, Sector& buffer, int n)
{
    return drive.ReadSector(buffer.data(), n);
}

TEST(PosixBackend, ReadsEachAddressFromItsOffset)
{
    VirtualDrive drive;
    Drive opened(drive.Name());
    // First sector, end of the first track, first of head 1, first of cylinder 1, one in the
    // middle and the last of 2880.
    for (int n : {0, 17, 18, 36, 1439, 2879}) {
        Sector buffer = Filled(0);
        ASSERT_EQ(ReadNumbered(opened, buffer, n), 0) << n;
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), ExpectedSector(n).begin())) << n;
    }
}

TEST(PosixBackend, WriteLandsAtTheSectorsOffsetAndIsFlushed)
{
    VirtualDrive drive;
    Drive opened(drive.Name());
    const Sector data = Filled(0xA5);
    // Last sector first; the file is compared only after Flush, which gives 0 on success.
    ASSERT_EQ(opened.WriteSector(data.data(), 2879), 0);
    ASSERT_EQ(opened.WriteSector(data.data(), 0), 0);
    EXPECT_EQ(opened.Flush(), 0);

    std::vector<std::uint8_t> expected = VirtualDrive::Pattern(kBytesPerDisk);
    std::fill_n(expected.begin(), 512, 0xA5);
    std::fill_n(expected.end() - 512, 512, 0xA5);
    EXPECT_EQ(ReadWholeFile(drive.drivePath()), expected);
}

TEST(PosixBackend, ReadPastTheEndOfTheDriveFailsAndSaysSo)
{
    // 40 sectors, so 39 is the last and 40 lies just past the end.
    VirtualDrive drive(40 * 512);
    Drive opened(drive.Name());
    Sector buffer = Filled(0x5A);
    EXPECT_EQ(ReadNumbered(opened, buffer, 39), 0);
    buffer.fill(0x5A);
    // 1 means failure; sector 40 is cylinder 1, head 0, sector 5 in the 18-sector layout the
    // message uses.
    EXPECT_EQ(ReadNumbered(opened, buffer, 40), 1);
    EXPECT_EQ(buffer, Filled(0x5A)) << "a failed read must leave the buffer alone";
    EXPECT_EQ(opened.LastErrorText(),
              "Only 0 of 512 bytes of sector 40 (cylinder 1, head 0, sector 5) could be read: the "
              "drive ends there.");
}

TEST(PosixBackend, MissingDriveFailsWithTheSystemsText)
{
    VirtualDrive drive;
    Drive opened(DriveAtPath(drive.PathFor("no-such-drive")));
    Sector buffer = Filled(0x11);
    EXPECT_EQ(ReadNumbered(opened, buffer, 0), 1);
    EXPECT_EQ(buffer, Filled(0x11));
    // The write waits for the rest of its track; flushing sends it.
    EXPECT_EQ(opened.WriteSector(buffer.data(), 0), 0);
    // The deferred write fails only here, with the system's text for a missing file.
    EXPECT_EQ(opened.Flush(), 1);
    EXPECT_EQ(opened.LastErrorText(), std::strerror(ENOENT));
}

TEST(PosixBackend, DescriptorStaysOpenUntilResetDrive)
{
    VirtualDrive drive;
    Drive opened(drive.Name());
    Sector before = Filled(0);
    ASSERT_EQ(ReadNumbered(opened, before, 0), 0);

    // A new disk: a different file now stands at the drive's path.
    const std::string replacement = drive.PathFor("new-disk.bin");
    WriteWholeFile(replacement, std::vector<std::uint8_t>(kBytesPerDisk, 0x77));
    // rename replaces the entry at the path; the descriptor Drive already holds still refers to
    // the old file.
    std::filesystem::rename(replacement, drive.drivePath());

    Sector stillOld = Filled(0);
    ASSERT_EQ(ReadNumbered(opened, stillOld, 0), 0);
    EXPECT_EQ(stillOld, before);

    // ResetDrive makes the next read open the path again and find the new file.
    opened.ResetDrive();
    Sector fresh = Filled(0);
    ASSERT_EQ(ReadNumbered(opened, fresh, 0), 0);
    EXPECT_EQ(fresh, Filled(0x77));
}

// Each drive keeps its own last error: a failure of one drive is no text of
// another's, and a drive that has not failed has none.
TEST(PosixBackend, LastErrorIsTheDrivesOwn)
{
    VirtualDrive drive(40 * 512);
    Drive failing(drive.Name());
    Drive other(drive.Name());
    Sector buffer = Filled(0);
    ASSERT_EQ(ReadNumbered(failing, buffer, 40), 1);
    ASSERT_EQ(ReadNumbered(other, buffer, 0), 0);
    EXPECT_FALSE(failing.LastErrorText().empty());
    EXPECT_EQ(other.LastErrorText(), "");
}

// Runs `scenario` where write permission really is refused: as an ordinary
// user directly, as root in a child that has dropped to "nobody" (root could
// write to any file).  Returns the scenario's result.
int RunWithoutWritePermission(const std::function<int()>& scenario)
{
    // An ordinary user is already refused by the file's mode, so the scenario runs in this
    // process.
    if (geteuid() != 0)
        return scenario();
    const pid_t child = fork();
    if (child == 0) {
        // Group first: once setuid has dropped root, setgid would be refused. Exit code 100 tells
        // a failed drop from the scenario's own codes.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(100);
        // _exit runs no atexit handlers and flushes no stdio buffers, so the forked copy of the
        // test framework does not finish a second time.
        _exit(scenario());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 101 stands for a child that did not exit normally, such as one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(PosixBackend, WriteProtectedDriveIsReadButNeverWritten)
{
    VirtualDrive drive;
    // 0755 lets the user nobody reach the file, and 0444 makes it read-only for all.
    chmod(std::filesystem::path(drive.drivePath()).parent_path().c_str(), 0755);
    chmod(drive.drivePath().c_str(), 0444);

    const int result = RunWithoutWritePermission([&drive] {
        Drive opened(drive.Name());
        Sector buffer = Filled(0);
        if (ReadNumbered(opened, buffer, 18) != 0 ||
            !std::equal(buffer.begin(), buffer.end(), ExpectedSector(18).begin()))
            return 1;
        const Sector data = Filled(0xEE);
        // The write is accepted and held; the refusal comes only at Flush, which gives 1.
        if (opened.WriteSector(data.data(), 0) != 0 || opened.Flush() != 1)
            return 2;
        // The system's text, then the right that is missing.
        const std::string text = opened.LastErrorText();
        if (text.rfind(std::strerror(EACCES), 0) != 0 ||
            text.find("needs the right to write " + drive.drivePath()) == std::string::npos)
            return 3;
        // The failed write must leave the drive readable.
        if (ReadNumbered(opened, buffer, 0) != 0)
            return 4;
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadWholeFile(drive.drivePath()), VirtualDrive::Pattern(kBytesPerDisk));
}

// Another program holding the drive with `operation`, for as long as it lives.
class OtherHolder {
public:
    // An operation of 0 opens nothing, so nobody else holds the drive; LOCK_NB makes a lock that
    // cannot be had fail at once instead of waiting.
    OtherHolder(const std::string& path, int operation)
        : m_fd(operation == 0 ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd >= 0 && flock(m_fd, operation | LOCK_NB) != 0)
            ADD_FAILURE() << "the holder could not lock the drive";
    }
    // Closing the descriptor drops its flock lock.
    ~OtherHolder()
    {
        if (m_fd >= 0)
            close(m_fd);
    }

private:
    int m_fd;
};

struct BusyDriveCase {
    const char* name;
    int otherLock;  // 0: nobody else holds the drive
    bool readWorks;
    bool writeWorks;
};

class PosixBackendOnABusyDrive : public testing::TestWithParam<BusyDriveCase> {};

TEST_P(PosixBackendOnABusyDrive, AnotherProgramsLockDecidesWhatMayRun)
{
    const BusyDriveCase& c = GetParam();
    VirtualDrive drive;
    const std::string inUse = "The drive " + drive.drivePath() +
                              " is in use by another program (another Mirvel job, perhaps). "
                              "Try again when it has finished.";
    // The holder locks before Drive opens and lives to the end of the test, so every transfer
    // below meets its lock.
    OtherHolder holder(drive.drivePath(), c.otherLock);
    Drive opened(drive.Name());

    Sector buffer = Filled(0x3C);
    EXPECT_EQ(ReadNumbered(opened, buffer, 18), c.readWorks ? 0 : 1);
    if (!c.readWorks) {
        EXPECT_EQ(buffer, Filled(0x3C));
        EXPECT_EQ(opened.LastErrorText(), inUse);
    }
    const Sector data = Filled(0xE1);
    // The sector waits for the rest of its track; flushing sends it.
    const bool written = opened.WriteSector(data.data(), 0) == 0 && opened.Flush() == 0;
    EXPECT_EQ(written, c.writeWorks);
    opened.Release();
    if (!c.writeWorks) {
        EXPECT_EQ(opened.LastErrorText(), inUse);
        EXPECT_EQ(ReadWholeFile(drive.drivePath()), VirtualDrive::Pattern(kBytesPerDisk));
    }
}

// A shared lock still lets Drive read, since readers share, but not write; an exclusive lock stops
// both.
INSTANTIATE_TEST_SUITE_P(
    Holders, PosixBackendOnABusyDrive,
    testing::Values(BusyDriveCase{"nobodyElse", 0, true, true},
                    BusyDriveCase{"anotherReader", LOCK_SH, true, false},
                    BusyDriveCase{"anotherWriter", LOCK_EX, false, false}),
    [](const testing::TestParamInfo<BusyDriveCase>& info) { return info.param.name; });

TEST(PosixBackend, TransfersHoldTheDriveUntilItIsReleased)
{
    VirtualDrive drive;
    Drive opened(drive.Name());
    Sector buffer = Filled(0);
    ASSERT_EQ(ReadNumbered(opened, buffer, 0), 0);
    // OthersCanLock tries the lock as another holder: after a read Drive holds a shared lock, so a
    // shared lock can still be had and an exclusive one cannot.
    EXPECT_TRUE(OthersCanLock(drive.drivePath(), LOCK_SH)) << "readers share the drive";
    EXPECT_FALSE(OthersCanLock(drive.drivePath(), LOCK_EX)) << "nobody writes while we read";

    // Writing after reading in one process reopens the drive for itself.
    ASSERT_EQ(opened.WriteSector(buffer.data(), 0), 0);
    ASSERT_EQ(opened.Flush(), 0);
    // Now Drive holds the drive exclusively, so not even a shared lock can be had.
    EXPECT_FALSE(OthersCanLock(drive.drivePath(), LOCK_SH)) << "nobody reads while we write";

    opened.Release();
    // After Release no lock of Drive's is left.
    EXPECT_TRUE(OthersCanLock(drive.drivePath(), LOCK_EX));
}
}  // namespace
