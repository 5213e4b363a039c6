// The order of a rescue's reads on a drive of our own under a drive: the good part of the disk first, a track at a time; the failed
// tracks sector by sector only after the whole disk was tried; retries
// alternating direction, each bad track's retry after a read far away.

#include "disk/disk_format.h"
#include "disk/drive.h"
#include "disk/sector_backend.h"
#include "rescue/rescue_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {
struct Transfer {
    int first;
    int count;
};

std::vector<std::uint8_t> Content()
{
    std::vector<std::uint8_t> bytes(1474560);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 512);
    return bytes;
}

// A drive holding Content() whose reads fail where they touch a failing
// sector; every read is told to onTransfer (first sector, count).  It
// fails in units of `unit` sectors (aligned on the disk, as cache pages
// are) and tells how far a failed read got: the units before the first
// failing one arrive.  Unit 0 stands for a drive that moves and tells
// nothing of a failed read.  A drive of unit 1 names the sector and stops
// there, as a floppy controller does; the others go over the whole run, as
// a system that reads ahead through its cache does.  readsOver counts, by
// sector, the reads that went over it.
struct RecordingDrive {
    std::vector<std::uint8_t> disk = Content();
    std::set<int> failing;
    std::map<int, int> flaky;  // sector -> reads still to fail
    int unit = 0;
    std::vector<int> readsOver = std::vector<int>(2880, 0);
    std::function<void(int, int)> onTransfer;
    // What the drive knows of sectors beyond their reads (a flux image's
    // decoder): a note each, and for some failing ones their best bytes.
    std::map<int, std::string> notes;
    std::set<int> bestBytesKnown;

    void FailReadingAt(int n) { failing.insert(n); }
    bool Fails(int n) const
    {
        const auto f = flaky.find(n);
        return failing.count(n) != 0 || (f != flaky.end() && f->second > 0);
    }
    void GoOver(int n)
    {
        ++readsOver[static_cast<std::size_t>(n)];
        const auto f = flaky.find(n);
        if (f != flaky.end() && f->second > 0)
            --f->second;
    }
};
// The recording drive as a drive's backend.
class RecordingBackend : public SectorBackend {
public:
    explicit RecordingBackend(RecordingDrive& drive) : m_drive(drive) {}

    int ReadSectors(std::uint8_t* buffer, int first, int count, ReadShortfall* shortfall) override
    {
        int bad = first;
        while (bad < first + count && !m_drive.Fails(bad))
            ++bad;
        const bool fails = bad < first + count;
        const int wentOver = fails && m_drive.unit == 1 ? bad - first + 1 : count;
        for (int n = first; n < first + wentOver; ++n)
            m_drive.GoOver(n);
        int arrived = count;
        if (fails && m_drive.unit > 0) {
            const int unitStart = bad / m_drive.unit * m_drive.unit;
            arrived = std::max(0, unitStart - first);
            const int failingSectors = std::min(unitStart + m_drive.unit - (first + arrived),
                                                count - arrived);
            TellShortfall(shortfall, arrived, failingSectors);
        } else if (fails) {
            arrived = 0;
            TellShortfall(shortfall, 0, 0);
        }
        std::memcpy(buffer, m_drive.disk.data() + first * 512, static_cast<std::size_t>(arrived) * 512);
        if (m_drive.onTransfer)
            m_drive.onTransfer(first, count);
        return fails ? 1 : 0;
    }
    int WriteSectors(const std::uint8_t*, int, int) override { return 1; }
    int Flush() override { return 0; }
    void Reset() override {}
    void Release() override {}
    int Measure(DiskGeometry&, std::string&) override { return 1; }
    std::string LastErrorText() const override { return {}; }

    SectorFinding Examine(int n, std::uint8_t* buffer) override
    {
        const auto note = m_drive.notes.find(n);
        if (note == m_drive.notes.end())
            return {};
        const bool keep = buffer != nullptr && m_drive.bestBytesKnown.count(n) != 0;
        if (keep)
            std::memset(buffer, 0xAB, 512);
        return SectorFinding{note->second + (keep ? ", kept" : ""), keep};
    }

private:
    RecordingDrive& m_drive;
};

class RescueOnRecordingDrive : public ::testing::Test {
protected:
    RescueOnRecordingDrive() : map(2880)
    {
        drive.onTransfer = [this](int first, int count) { transfers.push_back({first, count}); };
    }

    RescueEnd Rescue(int retries, bool keepBestBytes = true)
    {
        Drive recording(DriveName{"recording drive", [this] {
            return std::make_unique<RecordingBackend>(drive);
        }});
        RescuePasses passes(
            recording, StandardFormat().geometry, map,
            [this](int n, const std::uint8_t* data) { std::memcpy(image.data() + n * 512, data, 512); },
            [this] {
                ++checkpoints;
                return true;
            },
            running, retries);
        passes.KeepBestBytes(keepBestBytes);
        const RescueEnd end = passes.Run();
        notes = passes.Notes();
        return end;
    }

    RecordingDrive drive;
    RescueMap map;
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(1474560, 0);
    std::vector<Transfer> transfers;
    std::atomic<int> running{1};
    int checkpoints = 0;
    SectorNotes notes;
};

TEST_F(RescueOnRecordingDrive, goodTracksFirstThenFailedTracksSectorBySectorThenRetriesAlternating)
{
    drive.FailReadingAt(40);    // track 2
    drive.FailReadingAt(2000);  // track 111
    ASSERT_EQ(Rescue(2), RescueEnd::Done);

    // Copying: one transfer per track, in order, every track once.
    ASSERT_GE(transfers.size(), 160u);
    for (int track = 0; track < 160; ++track) {
        EXPECT_EQ(transfers[track].first, track * 18);
        EXPECT_EQ(transfers[track].count, 18);
    }
    // Scraping: the 36 sectors of the two failed tracks, one by one, the
    // odd sectors of a track before the even ones.
    for (int i = 0; i < 36; ++i) {
        const Transfer& t = transfers[160 + i];
        const int inTrack = i % 18;
        const int offset = inTrack < 9 ? 2 * inTrack : 2 * (inTrack - 9) + 1;
        EXPECT_EQ(t.count, 1);
        EXPECT_EQ(t.first, (i < 18 ? 36 : 1998) + offset);
    }
    // Retry 1 backwards, retry 2 forwards; each bad track after a read on
    // the cylinder farthest from it.
    const std::vector<int> retries = {
        18,   2000,  // pass 1: far from cylinder 55 is cylinder 0 (head 1: sector 18), then 2000
        2844, 40,    // then far from cylinder 1 is cylinder 79 (head 0), then 40
        2844, 40,   18, 2000};  // pass 2 forwards
    std::vector<int> seen;
    for (std::size_t i = 196; i < transfers.size(); ++i)
        seen.push_back(transfers[i].first);
    EXPECT_EQ(seen, retries);

    EXPECT_EQ(map.SectorsIn(SectorState::Bad), (std::vector<int>{40, 2000}));
    EXPECT_EQ(map.Count(SectorState::Finished), 2878);
    EXPECT_EQ(map.Phase(), RescuePhase::Finished);
    std::vector<std::uint8_t> expected = Content();
    std::memset(expected.data() + 40 * 512, 0, 512);
    std::memset(expected.data() + 2000 * 512, 0, 512);
    EXPECT_EQ(image, expected);
    EXPECT_GE(checkpoints, 160);
}

TEST_F(RescueOnRecordingDrive, finishedSectorsAreNeverReadAgain)
{
    for (int n = 0; n < 2880; ++n)
        if (n < 30 || n > 40)
            map.SetState(n, SectorState::Finished);
    ASSERT_EQ(Rescue(3), RescueEnd::Done);
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(transfers[0].first, 30);  // the rest of track 1
    EXPECT_EQ(transfers[0].count, 6);
    EXPECT_EQ(transfers[1].first, 36);  // the start of track 2
    EXPECT_EQ(transfers[1].count, 5);
    EXPECT_TRUE(map.AllFinished());
}

TEST_F(RescueOnRecordingDrive, aClearedRunningFlagStopsBeforeTheNextReadAndSaves)
{
    int reads = 0;
    drive.onTransfer = [&](int, int) {
        if (++reads == 3)
            running = 0;
    };
    EXPECT_EQ(Rescue(3), RescueEnd::Cancelled);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(map.Count(SectorState::Finished), 54);
    EXPECT_EQ(map.Count(SectorState::NonTried), 2880 - 54);
    EXPECT_EQ(checkpoints, 4);  // after each track, and at the stop
}

TEST_F(RescueOnRecordingDrive, aDriveThatGivesNothingIsGivenUpAfterTheTrackPass)
{
    for (int n = 0; n < 2880; n += 18)
        drive.FailReadingAt(n);
    EXPECT_EQ(Rescue(3), RescueEnd::NothingRead);
    EXPECT_EQ(transfers.size(), 160u);
    EXPECT_EQ(map.Count(SectorState::NonTrimmed), 2880);
}
// A drive that tells where a failed read stopped spares the good part of
// a failing disk a second failure: the sectors before the failure are
// kept, a sector the drive named is bad at once and the copying goes on
// after it in the same track, where the drive has not been yet.  A unit
// the system failed as a whole, or a failure nobody placed, leaves the rest
// of the track for the sector-by-sector pass: the system went over all of
// it, and a second run over it would go over any other bad sector in it
// once more.  No retries here: what a row checks is the passes that read
// good sectors, and how often each bad sector was gone over.
TEST_F(RescueOnRecordingDrive, aFailedTrackReadKeepsWhatArrivedAndReadsNoBadSectorTwice)
{
    struct Row {
        const char* name;
        int unit;
        std::vector<int> bad;
        int track;                            // the damaged track
        std::vector<Transfer> trackTransfers;  // every read touching it, in order
        int readsOverEachBadSector;
    };
    const auto singles = [](std::vector<int> sectors) {
        std::vector<Transfer> reads;
        for (int n : sectors)
            reads.push_back({n, 1});
        return reads;
    };
    const auto after = [](std::vector<Transfer> first, const std::vector<Transfer>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    // Track 2 (sectors 36 to 53) in the scraping order from sector 40 on:
    // the odd sectors of the track (40, 42, ...), then the even ones.
    const std::vector<Transfer> scrapedFrom40 =
        singles({40, 42, 44, 46, 48, 50, 52, 41, 43, 45, 47, 49, 51, 53});
    const std::vector<Transfer> scrapedWhole =
        singles({36, 38, 40, 42, 44, 46, 48, 50, 52, 37, 39, 41, 43, 45, 47, 49, 51, 53});
    std::vector<int> wholeTrack;
    for (int n = 36; n < 54; ++n)
        wholeTrack.push_back(n);
    const std::vector<Row> rows = {
        {"namedSectorIsBadAndTheTrackGoesOnAfterIt", 1, {40}, 2, {{36, 18}, {41, 13}}, 1},
        {"namedSectorsInARowFailOnceEach", 1, {2000, 2001}, 111,
         {{1998, 18}, {2001, 15}, {2002, 14}}, 1},
        {"namedLastSectorEndsTheTrack", 1, {53}, 2, {{36, 18}}, 1},
        {"namedFirstSector", 1, {36}, 2, {{36, 18}, {37, 17}}, 1},
        {"failedUnitLeavesTheRestOfTheTrackToBeScraped", 8, {40}, 2,
         after({{36, 18}}, scrapedFrom40), 2},
        {"badSectorsInTwoUnitsAreGoneOverOnceEachBeforeScraping", 8, {40, 50}, 2,
         after({{36, 18}}, scrapedFrom40), 2},
        {"wholeBadTrackIsGoneOverOnceBeforeScraping", 8, wholeTrack, 2,
         after({{36, 18}}, scrapedWhole), 2},
        {"driveThatTellsNothingScrapesTheWholeTrack", 0, {40}, 2, after({{36, 18}}, scrapedWhole),
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        map = RescueMap(2880);
        image.assign(image.size(), 0);
        transfers.clear();
        drive.failing.clear();
        drive.readsOver.assign(2880, 0);
        drive.unit = row.unit;
        for (int n : row.bad)
            drive.FailReadingAt(n);
        ASSERT_EQ(Rescue(0), RescueEnd::Done);

        std::vector<Transfer> onTrack;
        for (const Transfer& t : transfers)
            if (t.first + t.count > row.track * 18 && t.first < (row.track + 1) * 18)
                onTrack.push_back(t);
        ASSERT_EQ(onTrack.size(), row.trackTransfers.size());
        for (std::size_t i = 0; i < onTrack.size(); ++i) {
            EXPECT_EQ(onTrack[i].first, row.trackTransfers[i].first) << "read " << i;
            EXPECT_EQ(onTrack[i].count, row.trackTransfers[i].count) << "read " << i;
        }
        for (int n : row.bad)
            EXPECT_EQ(drive.readsOver[static_cast<std::size_t>(n)], row.readsOverEachBadSector)
                << "sector " << n;
        EXPECT_EQ(map.SectorsIn(SectorState::Bad), row.bad);
        EXPECT_EQ(map.Count(SectorState::Finished), 2880 - static_cast<int>(row.bad.size()));
        std::vector<std::uint8_t> expected = Content();
        for (int n : row.bad)
            std::memset(expected.data() + n * 512, 0, 512);
        EXPECT_EQ(image, expected);
    }
}

// Moving the head away before a retry costs no damaged or weak sector a
// read: the far read goes to a sector already rescued that never failed.
// Sector 0 is bad, and the far read for sector 1990's track (cylinder 55,
// head 0) would go to it on cylinder 0; sector 2844, the first of
// cylinder 79, head 0, fails twice and then reads, and would be the far
// read for sector 40's track after that.
TEST_F(RescueOnRecordingDrive, theHeadMovesAwayOverSectorsThatNeverFailed)
{
    drive.FailReadingAt(0);
    drive.FailReadingAt(40);
    drive.FailReadingAt(1990);
    drive.flaky[2844] = 2;
    const int retries = 3;
    ASSERT_EQ(Rescue(retries), RescueEnd::Done);

    // The copying's read of the track, the scraping's of the sector, and
    // one a retry pass.
    for (int n : {0, 40, 1990})
        EXPECT_EQ(drive.readsOver[static_cast<std::size_t>(n)], 2 + retries) << "sector " << n;
    // The flaky sector read on the first retry and was not read again.
    EXPECT_EQ(drive.readsOver[2844], 3);
    EXPECT_EQ(map.SectorsIn(SectorState::Bad), (std::vector<int>{0, 40, 1990}));
    EXPECT_EQ(map.State(2844), SectorState::Finished);
    EXPECT_TRUE(std::equal(image.begin() + 2844 * 512, image.begin() + 2845 * 512,
                           Content().begin() + 2844 * 512));
    // Still, every bad track's retry follows a read on the far half: on
    // cylinder 0, head 0, the first sector that reads, and on cylinder 79,
    // head 0, the first that never failed.  Passes 1 and 3 go backwards.
    const std::size_t retriesFrom = 160 + 4 * 18;  // after the copying and the scraping
    const std::vector<int> retryReads = {
        1,    2844, 1,    1990, 2845, 40, 2845, 0,     // pass 1, 2844 still bad
        2845, 0,    2845, 40,   1,    1990,            // pass 2
        1,    1990, 2845, 40,   2845, 0};              // pass 3
    std::vector<int> seen;
    for (std::size_t i = retriesFrom; i < transfers.size(); ++i)
        seen.push_back(transfers[i].first);
    EXPECT_EQ(seen, retryReads);
}

// The map says what a stop would leave: right after a track read that
// failed at a named sector, the sectors before it are finished, it is
// bad, and those after it are still untried.
TEST_F(RescueOnRecordingDrive, aStopRightAfterAFailedTrackReadLeavesTheRestUntried)
{
    drive.unit = 1;
    drive.FailReadingAt(40);
    drive.onTransfer = [this](int first, int count) {
        transfers.push_back({first, count});
        if (first == 36)
            running = 0;
    };
    EXPECT_EQ(Rescue(3), RescueEnd::Cancelled);
    for (int n = 36; n < 54; ++n) {
        const SectorState expected = n < 40    ? SectorState::Finished
                                     : n == 40 ? SectorState::Bad
                                               : SectorState::NonTried;
        EXPECT_EQ(map.State(n), expected) << "sector " << n;
    }
    const std::vector<std::uint8_t> disk = Content();
    EXPECT_TRUE(std::equal(image.begin() + 36 * 512, image.begin() + 40 * 512, disk.begin() + 36 * 512));
}
}  // namespace

// A drive that knows why sectors failed and the best bytes of some: the
// rescue keeps those bytes in the image (unless told not to), the sectors
// stay bad in the map, and every note reaches the report's list, for good
// sectors too.
TEST_F(RescueOnRecordingDrive, keepsTheBestBytesADriveKnowsAndItsNotes)
{
    struct Case {
        bool keep;
        std::uint8_t byteOf40;
        const char* noteOf40;
    };
    for (const Case c : {Case{true, 0xAB, "CRC error, kept"}, Case{false, 0x00, "CRC error"}}) {
        map = RescueMap(2880);
        image.assign(image.size(), 0);
        drive = RecordingDrive{};
        drive.FailReadingAt(40);
        drive.FailReadingAt(41);
        drive.notes = {{40, "CRC error"}, {41, "not found"}, {7, "revolutions disagree"}};
        drive.bestBytesKnown = {40};
        EXPECT_EQ(Rescue(1, c.keep), RescueEnd::Done);
        EXPECT_EQ(map.State(40), SectorState::Bad);
        EXPECT_EQ(map.State(41), SectorState::Bad);
        EXPECT_EQ(image[40 * 512], c.byteOf40);
        EXPECT_EQ(image[41 * 512 + 9], 0);
        EXPECT_EQ(notes.at(40).text, c.noteOf40);
        EXPECT_EQ(notes.at(40).bytesKept, c.keep);
        EXPECT_EQ(notes.at(41).text, "not found");
        EXPECT_FALSE(notes.at(41).bytesKept);
        EXPECT_EQ(notes.at(7).text, "revolutions disagree");
        EXPECT_EQ(notes.size(), 3u);
    }
}
