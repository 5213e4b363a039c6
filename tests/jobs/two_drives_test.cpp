// Two drives in one process: two read jobs, each on a drive of its own,
// run in two threads at the same time, a transfer of one after a transfer
// of the other, each job taking the next before it has handed out the
// sectors of the last.  Each image is exactly its own disk and each job's
// messages are its own.  Drives that shared anything (a backend, a track
// buffer, a geometry, a last error) would mix the disks' sectors, sizes or
// errors.

#include "jobs/read_job.h"
#include "sim/drive_model.h"
#include "tests/support/recording_context.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr long k720KBytes = 737280;
constexpr long k1440KBytes = 1474560;
constexpr int kFirstBadSector = 700;   // of the first drive: cylinder 38, head 1, sector 8
constexpr int kSecondBadSector = 100;  // of the second drive: cylinder 2, head 1, sector 11
constexpr int kTransfersInStep = 6;    // both jobs are at these transfers at the same time

// Makes two jobs take their first transfers in turns: at its k-th transfer
// a job waits until the other has reached its k-th transfer too, or has
// ended.
class Lockstep {
public:
    // Called by job `who` (0 or 1) at its transfer number `round`.
    void Arrive(int who, int round)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_reached[who] = round;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_reached[1 - who] >= round || m_ended[1 - who]; });
        if (!m_ended[1 - who])
            ++m_together[who];
    }

    void End(int who)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended[who] = true;
        m_changed.notify_all();
    }

    // The transfers of job `who` at which the other job was running too.
    int Together(int who) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_together[who];
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_reached[2] = {0, 0};
    bool m_ended[2] = {false, false};
    int m_together[2] = {0, 0};
};

// Makes the drive of job `who` keep step with the other job's: it waits in
// the middle of its transfers, once the sectors are moved and before the
// drive has taken them.
void KeepStep(DriveModel& model, Lockstep& lockstep, int who)
{
    auto transfers = std::make_shared<int>(0);
    model.onTransfer = [&lockstep, who, transfers](int, int) {
        if (++*transfers <= kTransfersInStep)
            lockstep.Arrive(who, *transfers);
    };
}

std::vector<std::uint8_t> Xored(std::vector<std::uint8_t> bytes, std::uint8_t mask)
{
    for (std::uint8_t& byte : bytes)
        byte ^= mask;
    return bytes;
}

std::vector<std::uint8_t> FirstSectors(const std::vector<std::uint8_t>& bytes, int count)
{
    return {bytes.begin(), bytes.begin() + long{count} * 512};
}

// The read's closing message after a drive stopped at its bad sector.
std::string StoppedText(const std::string& where, int total, const std::string& image)
{
    return "Ooops!!! An Error|The modelled disk has a bad " + where +
           ": it cannot be read.\nReading stopped at " + where + ". The image " + image +
           " is incomplete: it holds the first " + where.substr(7, where.find(' ', 7) - 7) +
           " of " + std::to_string(total) + " sectors.";
}

TEST(TwoDrives, TwoReadsAtOnceEachGiveTheirOwnDisk)
{
    // A 720 KB disk whose sector 700 does not read, and a 1.44 MB disk of
    // other bytes whose sector 100 does not read, each in a drive model.
    VirtualDrive directory;
    const std::vector<std::uint8_t> firstDisk = VirtualDrive::Pattern(k720KBytes);
    const std::vector<std::uint8_t> secondDisk = Xored(VirtualDrive::Pattern(k1440KBytes), 0x5A);
    DriveModel firstModel(DriveMechanics::BuiltIn(), firstDisk);
    DriveModel secondModel(DriveMechanics::BuiltIn(), secondDisk);
    firstModel.FailReadingAt(kFirstBadSector);
    secondModel.FailReadingAt(kSecondBadSector);
    Lockstep lockstep;
    KeepStep(firstModel, lockstep, 0);
    KeepStep(secondModel, lockstep, 1);

    RecordingContext first;
    first.m_drive = ModelDrive(firstModel, directory.PathFor("first-drive"));
    first.m_strSavePath = directory.PathFor("first.img");
    RecordingContext second;
    second.m_drive = ModelDrive(secondModel, directory.PathFor("second-drive"));
    second.m_strSavePath = directory.PathFor("second.img");
    first.Launch(JobKind::Read);
    second.Launch(JobKind::Read);

    JobOutcome outcomes[2] = {JobOutcome::Succeeded, JobOutcome::Succeeded};
    RecordingContext* contexts[2] = {&first, &second};
    std::vector<std::thread> jobs;
    for (int who = 0; who < 2; ++who)
        jobs.emplace_back([&, who] {
            outcomes[who] = RunReadJob(*contexts[who]);
            lockstep.End(who);
        });
    for (std::thread& job : jobs)
        job.join();

    EXPECT_EQ(lockstep.Together(0), kTransfersInStep) << "the jobs did not run at the same time";
    EXPECT_EQ(lockstep.Together(1), kTransfersInStep) << "the jobs did not run at the same time";

    EXPECT_EQ(outcomes[0], JobOutcome::Failed);
    EXPECT_EQ(ReadWholeFile(first.m_strSavePath), FirstSectors(firstDisk, kFirstBadSector));
    ASSERT_EQ(first.messages.size(), 1u);
    EXPECT_EQ(first.messages[0].rfind(
                  StoppedText("sector 700 (cylinder 38, head 1, sector 8)", 1440, first.m_strSavePath), 0),
              0u)
        << first.messages[0];

    EXPECT_EQ(outcomes[1], JobOutcome::Failed);
    EXPECT_EQ(ReadWholeFile(second.m_strSavePath), FirstSectors(secondDisk, kSecondBadSector));
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_EQ(second.messages[0].rfind(
                  StoppedText("sector 100 (cylinder 2, head 1, sector 11)", 2880, second.m_strSavePath), 0),
              0u)
        << second.messages[0];
}
}  // namespace
