// The rescue window's logic: the picture follows a rescue running on
// another thread, a map that exists opens to look at, and the picture and
// report at the end are those of the files on disk.

#include "dialog/rescue_feed.h"
#include "dialog/rescue_launch.h"
#include "dialog/rescue_dlg_logic.h"
#include "rescue/map_file.h"
#include "tests/support/fat_test_disk.h"
#include "tests/support/terminal_safety.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
// 2880 = 80 cylinders × 2 heads × 18 sectors, the same disk as kHighDensity.
constexpr int kSectors = 2880;
const DiskGeometry kHighDensity(80, 2, 18);

// The picture as the window sets it.
struct Picture {
    DiskShape shape;
    std::vector<CellState> cells;
    // Counts the calls to the shape sink, so a test can tell whether the window ever set a
    // picture.
    int shapes = 0;

    // The sink captures this, so the Picture must outlive it. Each new shape resizes the cells to
    // the shape's sector count and resets all of them to NotTried, so cells painted under an
    // earlier shape are lost.
    CRescueDlgLogic::ShapeSink ShapeSink()
    {
        return [this](const DiskShape& s) {
            shape = s;
            cells.assign(static_cast<std::size_t>(s.Sectors()), CellState::NotTried);
            ++shapes;
        };
    }
    CRescueFeed::CellSink CellSink()
    {
        // at() makes a sector outside the current shape throw instead of writing past the cells. A
        // cell sent before any shape was set throws for the same reason.
        return [this](int sector, CellState state) { cells.at(static_cast<std::size_t>(sector)) = state; };
    }
    CellState At(int sector) const { return cells.at(static_cast<std::size_t>(sector)); }
};

TEST(RescueFeed, CellStatesFollowTheMap)
{
    // In these cases only Bad depends on whether the rescue is over. It shows as Failed while it
    // can still be retried and as Unreadable once over. NonTrimmed stays Failed and Finished stays
    // Read either way.
    struct {
        SectorState state;
        bool over;
        CellState cell;
    } const cases[] = {
        {SectorState::NonTried, false, CellState::NotTried},
        {SectorState::Finished, false, CellState::Read},
        {SectorState::NonTrimmed, false, CellState::Failed},
        {SectorState::NonScraped, false, CellState::Failed},
        {SectorState::Bad, false, CellState::Failed},
        {SectorState::Bad, true, CellState::Unreadable},
        {SectorState::NonTrimmed, true, CellState::Failed},
        {SectorState::Finished, true, CellState::Read},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellStateOf(c.state, c.over), c.cell) << static_cast<char>(c.state) << c.over;
}

TEST(RescueFeed, ChangesFromTheJobsThreadReachThePictureWhenDrained)
{
    // The feed listens to the map, with 18 sectors per track. Changes the job makes on its own
    // thread reach the picture only when Drain paints them through the sink on this thread.
    RescueMap map(kSectors);
    CRescueFeed feed(map, 18);
    map.SetListener(&feed);
    Picture picture;
    // The shape is set by hand here, because this feed was built with its map and announces no
    // shape itself.
    picture.ShapeSink()({80, 2, 18});
    // Every track ends Finished except track 7, sectors 126 to 143, which ends NonTrimmed. A
    // scraping pass then marks sector 126 Bad and leaves the position there.
    std::thread job([&] {
        for (int track = 0; track < 160; ++track) {
            map.SetPosition(RescuePhase::Copying, 1, track * 18);
            for (int n = track * 18; n < (track + 1) * 18; ++n)
                map.SetState(n, track == 7 ? SectorState::NonTrimmed : SectorState::Finished);
        }
        map.SetPosition(RescuePhase::Scraping, 1, 7 * 18);
        map.SetState(7 * 18, SectorState::Bad);
    });
    job.join();
    // The listener is detached after the join, so nothing reaches the feed while it drains.
    map.SetListener(nullptr);
    feed.Drain(picture.CellSink());
    EXPECT_EQ(picture.At(0), CellState::Read);
    EXPECT_EQ(picture.At(2879), CellState::Read);
    EXPECT_EQ(picture.At(7 * 18 + 1), CellState::Failed);
    // The scraping pass is at the bad sector: shown where the drive is.
    EXPECT_EQ(picture.At(7 * 18), CellState::Reading);
    // Only track 7 is unfinished, so 2880 − 18 = 2862 sectors are counted Finished.
    EXPECT_EQ(feed.Count(SectorState::Finished), kSectors - 18);
    EXPECT_EQ(feed.Phase(), RescuePhase::Scraping);
    EXPECT_EQ(feed.Sector(), 7 * 18);

    // Finish(true) ends the rescue. The Reading mark at the drive's position goes, the Bad sector
    // shows as Unreadable, and the NonTrimmed ones stay Failed.
    feed.Finish(true, picture.CellSink());
    EXPECT_EQ(picture.At(7 * 18), CellState::Unreadable);
    EXPECT_EQ(picture.At(7 * 18 + 1), CellState::Failed);
}

TEST(RescueFeed, ThePassOverTracksShowsTheRunBeingRead)
{
    // Sector 40 is set before the feed exists and with no listener attached, so only PaintAll,
    // which paints the whole map, shows it.
    RescueMap map(kSectors);
    map.SetState(40, SectorState::Finished);  // from a map resumed
    CRescueFeed feed(map, 18);
    Picture picture;
    picture.ShapeSink()({80, 2, 18});
    feed.PaintAll(picture.CellSink());
    EXPECT_EQ(picture.At(40), CellState::Read);

    // A Copying position at 36 marks a run as Reading toward the track's end at 53. The run stops
    // before sector 40, which is already read, so only 36 to 39 show as Reading.
    feed.PositionChanged(RescuePhase::Copying, 1, 36);
    feed.Drain(picture.CellSink());
    for (int n = 36; n < 40; ++n)
        EXPECT_EQ(picture.At(n), CellState::Reading) << n;
    EXPECT_EQ(picture.At(40), CellState::Read);  // the run stops at a sector already read
    EXPECT_EQ(picture.At(35), CellState::NotTried);

    // Once 36 to 39 have failed, a position at 41 marks 41 to 53, the rest of the track, since 54
    // = 3 × 18 starts the next track.
    for (int n = 36; n < 40; ++n)
        feed.SectorChanged(n, SectorState::NonTrimmed);
    feed.PositionChanged(RescuePhase::Copying, 1, 41);
    feed.Drain(picture.CellSink());
    for (int n = 36; n < 40; ++n)
        EXPECT_EQ(picture.At(n), CellState::Failed) << n;
    for (int n = 41; n < 54; ++n)
        EXPECT_EQ(picture.At(n), CellState::Reading) << n;
    EXPECT_EQ(picture.At(54), CellState::NotTried);

    // A Retrying position at 37 shows that sector as Reading and puts the earlier copying run back
    // to NotTried, as sector 41 shows.
    feed.SectorChanged(37, SectorState::Bad);
    feed.PositionChanged(RescuePhase::Retrying, 2, 37);
    feed.Drain(picture.CellSink());
    EXPECT_EQ(picture.At(37), CellState::Reading);
    EXPECT_EQ(picture.At(41), CellState::NotTried);

    // Cancelled: the bad sector waits for the resumed rescue.
    feed.Finish(false, picture.CellSink());
    // Finish(false) leaves the Bad sector Failed rather than Unreadable.
    EXPECT_EQ(picture.At(37), CellState::Failed);
}

TEST(RescueFeed, TheJobTellsTheDiskBeforeItsFirstChange)
{
    const DiskGeometry dmf(80, 2, 21);
    RescueMap map(dmf.TotalSectors());
    map.SetState(5, SectorState::Finished);  // from a map resumed
    // A default-built feed has no map, so Sectors() is 0. Drain then calls neither the begin
    // callback nor the sink until the job announces its disk.
    CRescueFeed feed;
    EXPECT_EQ(feed.Sectors(), 0);
    Picture picture;
    std::vector<DiskGeometry> begun;
    const auto begin = [&](const DiskGeometry& geometry) {
        begun.push_back(geometry);
        picture.ShapeSink()({geometry.Cylinders(), geometry.Heads(), geometry.SectorsPerTrack()});
    };
    feed.Drain(picture.CellSink(), begin);
    EXPECT_TRUE(begun.empty());
    std::thread job([&] {
        map.SetListener(&feed);
        // The job announces its map and geometry before its first position or change, on its own
        // thread. 80 × 2 × 21 = 3360 sectors.
        feed.MapBegins(map, dmf);
        map.SetPosition(RescuePhase::Copying, 1, 21);
        map.SetState(3359, SectorState::NonTrimmed);
        map.SetListener(nullptr);
    });
    job.join();
    // Drain calls the begin callback once with the geometry before painting, so the cells are
    // sized for 3360 sectors first. Sector 5, already Finished in the announced map, shows as
    // Read. The run from 21 ends at 41, the last sector of that track, so 42 stays NotTried.
    feed.Drain(picture.CellSink(), begin);
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0], dmf);
    EXPECT_EQ(feed.Sectors(), 3360);
    EXPECT_EQ(picture.At(5), CellState::Read);
    EXPECT_EQ(picture.At(3359), CellState::Failed);
    EXPECT_EQ(picture.At(21), CellState::Reading);
    EXPECT_EQ(picture.At(41), CellState::Reading);  // the run ends with the track
    EXPECT_EQ(picture.At(42), CellState::NotTried);
}

// Each test gets its own VirtualDrive, an image path and a map path beside it. m_window's sinks
// point into m_picture, and members are built in declaration order, so m_picture must stay
// declared before m_window.
class RescueWindowFiles : public ::testing::Test {
protected:
    VirtualDrive m_fixture;
    std::string m_image = m_fixture.PathFor("disk.img");
    std::string m_map = m_image + ".map";
    Picture m_picture;
    CRescueDlgLogic m_window{m_picture.ShapeSink(), m_picture.CellSink()};

    void WriteMap(const RescueMap& map)
    {
        std::string error;
        // The write asserts inside this helper, so a failed write stops the test with the error
        // text shown.
        ASSERT_TRUE(WriteMapFile(m_map, map, {"mirvel-cli read --rescue disk.img", "2026-12-17 09:00:00"},
                                 error))
            << error;
    }

    // Builds a map with every sector Finished except the listed ones, which are Bad. The position
    // is set to the given phase, pass 1, sector 0. The phase decides how the Bad sectors show when
    // the map is opened: Unreadable after Finished, Failed after Retrying.
    static RescueMap MapWithBad(std::initializer_list<int> bad, RescuePhase phase)
    {
        RescueMap map(kSectors);
        for (int n = 0; n < kSectors; ++n)
            map.SetState(n, SectorState::Finished);
        for (const int n : bad)
            map.SetState(n, SectorState::Bad);
        map.SetPosition(phase, 1, 0);
        return map;
    }
};

TEST_F(RescueWindowFiles, AnExistingMapOpensWithItsPictureReportAndFiles)
{
    WriteWholeFile(m_image, FatTestDisk());
    WriteMap(MapWithBad({34, 1000}, RescuePhase::Finished));
    std::string error;
    // The map path is left empty, and the window opens the map beside the image, at image +
    // ".map".
    ASSERT_TRUE(m_window.Open(m_image, "", error)) << error;
    EXPECT_EQ(m_window.GetMode(), CRescueDlgLogic::Mode::Viewing);
    EXPECT_EQ(m_picture.shape, (DiskShape{80, 2, 18}));
    EXPECT_EQ(m_picture.At(34), CellState::Unreadable);
    EXPECT_EQ(m_picture.At(1000), CellState::Unreadable);
    EXPECT_EQ(m_picture.At(33), CellState::Read);
    // OwnerOf names the file in the image that holds a sector, or "boot sector" for sector 0. It
    // gives "" for sector 1000, which no file holds.
    EXPECT_EQ(m_window.OwnerOf(33), "/README.TXT");
    EXPECT_EQ(m_window.OwnerOf(34), "/README.TXT");
    EXPECT_EQ(m_window.OwnerOf(0), "boot sector");
    EXPECT_EQ(m_window.OwnerOf(1000), "");
    EXPECT_EQ(m_window.Title(), "Rescue map - disk.img");
    // 2880 − 2 Bad = 2878 rescued.
    EXPECT_EQ(m_window.StatusText(), "2878 of 2880 sectors rescued, 2 not");
    const std::string& report = m_window.ReportText();
    EXPECT_NE(report.find("Rescued 2,878 of 2,880 sectors"), std::string::npos) << report;
    // Sector 34 = 1 × 18 + 16, so it is on head 1 of cylinder 0, and the sector within the track,
    // counted from 1, is 17.
    EXPECT_NE(report.find("sector 34 (cylinder 0, head 1, sector 17)"), std::string::npos) << report;
    EXPECT_NE(report.find("damaged file /README.TXT"), std::string::npos) << report;
    EXPECT_NE(report.find("Map: " + m_map), std::string::npos) << report;
    // Resuming is offered because a map of the disk exists.
    EXPECT_TRUE(m_window.CanResume());
}

TEST_F(RescueWindowFiles, AHostileNameReachesTheTooltipAndTheReportAsTheListingShowsIt)
{
    FatTestVolume disk;
    disk.Chain(2, 1);
    // The file's long name is made of escape-coded characters. The tooltip and the report must
    // show each one spelled out as in the expected text, and TerminalSafetyFault must find nothing
    // to flag in the report.
    disk.AddLongNamed(FatTestVolume::kRoot, u"\x1b]0;owned\x07\n\x202E.txt", "OWNED   TXT", 0x20, 2, 100);
    WriteWholeFile(m_image, disk.Bytes());
    WriteMap(MapWithBad({FatTestVolume::SectorOf(2)}, RescuePhase::Finished));
    std::string error;
    ASSERT_TRUE(m_window.Open(m_image, "", error)) << error;
    const std::string shown = "/\\x1b]0;owned\\x07\\x0a\\u202e.txt";
    EXPECT_EQ(m_window.OwnerOf(FatTestVolume::SectorOf(2)), shown);
    EXPECT_NE(m_window.ReportText().find("damaged file " + shown + " (1 of 1 sectors unreadable)"),
              std::string::npos)
        << m_window.ReportText();
    EXPECT_EQ(TerminalSafetyFault(m_window.ReportText()), "");
}

TEST_F(RescueWindowFiles, AMapLeftUnfinishedShowsItsBadSectorsAsWaiting)
{
    WriteWholeFile(m_image, FatTestDisk());
    // A Retrying map is unfinished, so its Bad sector shows as Failed, waiting for a resumed
    // rescue. Here the map path is given explicitly.
    WriteMap(MapWithBad({500}, RescuePhase::Retrying));
    std::string error;
    ASSERT_TRUE(m_window.Open(m_image, m_map, error)) << error;
    EXPECT_EQ(m_picture.At(500), CellState::Failed);
}

TEST_F(RescueWindowFiles, WhatDoesNotBelongTogetherIsRefusedAndNothingChanges)
{
    WriteWholeFile(m_image, FatTestDisk());
    std::string error;
    // Three refusals follow: no map beside the image, a 1440-sector map beside a 2880-sector
    // image, and a missing image, which the error must name. After all three the window is still
    // Empty, has set no shape and offers no resume.
    EXPECT_FALSE(m_window.Open(m_image, "", error));
    EXPECT_NE(error.find("no map"), std::string::npos) << error;

    // A map of a 720 KB disk beside a 1.44 MB image.
    RescueMap small(1440);
    std::string ignored;
    ASSERT_TRUE(WriteMapFile(m_map, small, {"x", "2026-12-17 09:00:00"}, ignored));
    error.clear();
    EXPECT_FALSE(m_window.Open(m_image, "", error));
    EXPECT_FALSE(error.empty());

    error.clear();
    EXPECT_FALSE(m_window.Open(m_fixture.PathFor("missing.img"), m_map, error));
    EXPECT_NE(error.find("missing.img"), std::string::npos) << error;

    EXPECT_EQ(m_window.GetMode(), CRescueDlgLogic::Mode::Empty);
    EXPECT_EQ(m_picture.shapes, 0);
    EXPECT_FALSE(m_window.CanResume());
}

TEST_F(RescueWindowFiles, TheEndShowsTheFilesOnDiskAndTheJobsReport)
{
    RescueMap start(kSectors);
    // Start returns the listener the job should report to. While the rescue runs, the mode is
    // Watching and no resume is offered. Tick drains into the picture, so the first track shows as
    // Read, 18 shows as Reading, and the status counts 18 rescued.
    RescueMapListener& listener = m_window.Start(m_image, "", kHighDensity, start);
    EXPECT_EQ(m_window.GetMode(), CRescueDlgLogic::Mode::Watching);
    EXPECT_EQ(m_window.Title(), "Rescue - disk.img");
    EXPECT_FALSE(m_window.CanResume());
    listener.PositionChanged(RescuePhase::Copying, 1, 0);
    for (int n = 0; n < 18; ++n)
        listener.SectorChanged(n, SectorState::Finished);
    listener.PositionChanged(RescuePhase::Copying, 1, 18);
    m_window.Tick();
    EXPECT_EQ(m_picture.At(0), CellState::Read);
    EXPECT_EQ(m_picture.At(18), CellState::Reading);
    EXPECT_EQ(m_window.StatusText(), "Reading whole tracks, sector 18: 18 of 2880 sectors rescued, 0 bad");

    // The job saved more than it told (its last track): the files win.
    WriteWholeFile(m_image, FatTestDisk());
    WriteMap(MapWithBad({33}, RescuePhase::Finished));
    const std::string jobReport = "Rescued 2,879 of 2,880 sectors in 1 min 2 s.\nMap: " + m_map + "\n";
    // Ended(true, ...) repaints from the files on disk. Sector 18 shows as Read although the job
    // never reported it, and 33 shows as Unreadable. The report is the job's text unchanged.
    m_window.Ended(true, jobReport);
    EXPECT_EQ(m_window.GetMode(), CRescueDlgLogic::Mode::Ended);
    EXPECT_EQ(m_picture.At(18), CellState::Read);
    EXPECT_EQ(m_picture.At(33), CellState::Unreadable);
    EXPECT_EQ(m_window.OwnerOf(33), "/README.TXT");
    EXPECT_EQ(m_window.ReportText(), jobReport);
    EXPECT_TRUE(m_window.CanResume());
}

TEST_F(RescueWindowFiles, ALiveRescueTakesTheShapeTheJobTells)
{
    // StartLive has no geometry, so a Tick sets no shape until the job calls MapBegins, and the
    // status only says the rescue is starting.
    RescueMapListener& listener = m_window.StartLive(m_image, "");
    m_window.Tick();
    EXPECT_EQ(m_picture.shapes, 0);
    EXPECT_EQ(m_window.StatusText(), "Starting the rescue");
    RescueMap map(1440);  // a 720 KB disk
    // 1440 = 80 × 2 × 9. After the announcement, one Tick sets the shape and shows sector 0 as
    // Reading.
    listener.MapBegins(map, DiskGeometry(80, 2, 9));
    listener.PositionChanged(RescuePhase::Copying, 1, 0);
    m_window.Tick();
    EXPECT_EQ(m_picture.shape, (DiskShape{80, 2, 9}));
    EXPECT_EQ(m_picture.At(0), CellState::Reading);
    EXPECT_EQ(m_window.StatusText(), "Reading whole tracks, sector 0: 0 of 1440 sectors rescued, 0 bad");
}

TEST_F(RescueWindowFiles, ARescueThatNeverBeganChangedNothing)
{
    // The job ended before MapBegins. The report says the image and its map are unchanged, no
    // shape was ever set, and no resume is offered.
    m_window.StartLive(m_image, "");
    m_window.Ended(false, "");
    EXPECT_EQ(m_window.GetMode(), CRescueDlgLogic::Mode::Ended);
    EXPECT_EQ(m_window.ReportText(),
              "The rescue did not begin; " + m_image + " and " + m_map + " are as they were.\n");
    EXPECT_FALSE(m_window.CanResume());
    EXPECT_EQ(m_picture.shapes, 0);
}

TEST_F(RescueWindowFiles, ARescueThatSavedNothingSaysSo)
{
    // Here Start was given a geometry and a map, yet the job ended having reported nothing. The
    // report still names the image, and resuming is offered.
    RescueMap start(kSectors);
    m_window.Start(m_image, "", kHighDensity, start);
    m_window.Ended(false, "");
    EXPECT_EQ(m_window.GetMode(), CRescueDlgLogic::Mode::Ended);
    EXPECT_NE(m_window.ReportText().find("disk.img"), std::string::npos) << m_window.ReportText();
    EXPECT_TRUE(m_window.CanResume());
}
}  // namespace

namespace {
TEST(RescueLaunch, AMapBesideTheImageIsAnnouncedBeforeTheRescueGoesOnFromIt)
{
    VirtualDrive fixture;
    const std::string image = fixture.PathFor("old disk.img");
    // The map path is the image path plus ".map". The notice stays empty until a file exists
    // there, and a two-byte file is enough. The notice then names the map and says only sectors
    // not yet rescued are read.
    EXPECT_EQ(RescueMapPathOf(image), image + ".map");
    EXPECT_EQ(ResumeNotice(image), "");
    WriteWholeFile(image + ".map", {'#', '\n'});
    const std::string notice = ResumeNotice(image);
    EXPECT_NE(notice.find(image + ".map"), std::string::npos) << notice;
    EXPECT_NE(notice.find("only the sectors not yet rescued are read"), std::string::npos) << notice;
}
}  // namespace
