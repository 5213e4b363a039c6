/*
 * Runs the rescue window through its modes. Open loads an image and its map to view. Start or
 * StartLive makes a CRescueFeed whose listener the job fills, and Tick drains that feed into the
 * picture. Ended finishes the feed, then rebuilds the counts, the sector owners and the report
 * from the files on disk. Shapes and cells go out through the two sinks given at construction.
 * Begin is the callback that gives the picture its shape once a drain brings the disk's geometry.
 */
#include "dialog/rescue_dlg_logic.h"

#include "jobs/rescue_job.h"
#include "rescue/disk_image_loader.h"
#include "rescue/fat12_volume.h"
#include "rescue/map_file.h"
#include "rescue/rescue_report.h"

namespace {
// Cuts after the last "/" or "\"; a path with neither is its own name.
std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Trimming and Scraping share one text, and only Retrying shows its pass number: pass 2 gives
// "Retry pass 2".
std::string PhaseText(RescuePhase phase, int pass)
{
    switch (phase) {
    case RescuePhase::Copying: return "Reading whole tracks";
    case RescuePhase::Trimming:
    case RescuePhase::Scraping: return "Reading the failed tracks sector by sector";
    case RescuePhase::Retrying: return "Retry pass " + std::to_string(pass);
    case RescuePhase::Finished: return "Finishing";
    }
    return "";
}

// Rescued 2870 of 2880 with 10 left gives "2870 of 2880 sectors rescued, 10 not". A `left` of 0,
// as StatusText passes while watching, drops the tail.
std::string CountsText(int rescued, int sectors, int left)
{
    std::string text = std::to_string(rescued) + " of " + std::to_string(sectors) + " sectors rescued";
    if (left > 0)
        text += ", " + std::to_string(left) + " not";
    return text;
}
}  // namespace

// Returns a default shape until a geometry is known, as after StartLive and before Begin.
DiskShape CRescueDlgLogic::Shape() const
{
    if (!m_geometry)
        return {};
    return {m_geometry->Cylinders(), m_geometry->Heads(), m_geometry->SectorsPerTrack()};
}

bool CRescueDlgLogic::Open(const std::string& imagePath, const std::string& mapPath, std::string& error)
{
    std::vector<std::uint8_t> image;
    if (!LoadDiskImage(imagePath, image, error))
        return false;
    // The format is found from the byte count alone, so the image's size decides the sector count
    // the map is read against.
    const DiskFormat* format = FormatOfSize(static_cast<long long>(image.size()));
    if (format == nullptr) {
        error = "The image " + imagePath + " holds no disk of a known format.";
        return false;
    }
    const std::string map = mapPath.empty() ? RescueMapPathOf(imagePath) : mapPath;
    RescueMap states(format->geometry.TotalSectors());
    // Any result other than Read or Missing returns false and keeps the error that ReadMapFile
    // set.
    switch (ReadMapFile(map, states, error)) {
    case MapReadResult::Read: break;
    case MapReadResult::Missing:
        error = "There is no map " + map + " beside the image.";
        return false;
    default: return false;
    }
    // Members change only here, after both files were read, so a failed Open leaves the earlier
    // picture and texts in place.
    m_feed.reset();
    m_mode = Mode::Viewing;
    m_imagePath = imagePath;
    m_mapPath = map;
    m_geometry = format->geometry;
    // The shape goes out before any cell, so the picture is sized before ShowMap paints each
    // sector.
    m_shapeSink(Shape());
    LoadOwners(image, UnreadableSectors(states));
    // A bad sector shows as unreadable only when the map's recorded phase is Finished.
    ShowMap(states, states.Phase() == RescuePhase::Finished);
    m_report = MapReportText(states, *m_geometry, image) + "Map: " + m_mapPath + "\n";
    return true;
}

// The geometry is already known, so the shape and the feed's starting states are painted at once.
// Owners and report from an earlier run are cleared.
RescueMapListener& CRescueDlgLogic::Start(const std::string& imagePath, const std::string& mapPath,
                                        const DiskGeometry& geometry, const RescueMap& start)
{
    m_mode = Mode::Watching;
    m_imagePath = imagePath;
    m_mapPath = mapPath.empty() ? RescueMapPathOf(imagePath) : mapPath;
    m_geometry = geometry;
    m_owners.clear();
    m_report.clear();
    m_feed = std::make_unique<CRescueFeed>(start, geometry.SectorsPerTrack());
    m_shapeSink(Shape());
    m_feed->PaintAll(m_sink);
    return *m_feed;
}

// No shape is sent here. It comes from Begin, when a Tick or Ended drains the job's MapBegins.
RescueMapListener& CRescueDlgLogic::StartLive(const std::string& imagePath, const std::string& mapPath)
{
    m_mode = Mode::Watching;
    m_imagePath = imagePath;
    m_mapPath = mapPath.empty() ? RescueMapPathOf(imagePath) : mapPath;
    m_geometry.reset();
    m_owners.clear();
    m_report.clear();
    m_feed = std::make_unique<CRescueFeed>();
    return *m_feed;
}

void CRescueDlgLogic::Begin(const DiskGeometry& geometry)
{
    m_geometry = geometry;
    m_shapeSink(Shape());
}

// Does nothing outside Watching, so a timer that goes on after the end is harmless.
void CRescueDlgLogic::Tick()
{
    if (m_mode == Mode::Watching && m_feed)
        m_feed->Drain(m_sink, [this](const DiskGeometry& geometry) { Begin(geometry); });
}

// Ignored unless watching. Finish drains the last queued changes first, which may still bring the
// geometry through Begin.
void CRescueDlgLogic::Ended(bool complete, const std::string& report)
{
    if (m_mode != Mode::Watching || !m_feed)
        return;
    m_feed->Finish(complete, m_sink, [this](const DiskGeometry& geometry) { Begin(geometry); });
    m_mode = Mode::Ended;
    if (!m_geometry) {
        // The job ended before it knew the disk (no disk, a map that does
        // not fit): nothing was read or changed.
        m_rescued = 0;
        m_left = 0;
        m_report = report + "The rescue did not begin; " + m_imagePath + " and " + m_mapPath +
                   " are as they were.\n";
        return;
    }
    // The map is sized from the geometry before ReadMapFile fills it.
    RescueMap map(m_geometry->TotalSectors());
    std::vector<std::uint8_t> image;
    std::string error;
    if (!ReadBack(map, image, error)) {
        // Nothing was saved (the drive could not be read at all), or the
        // files went: say so rather than show a picture of nothing.
        m_rescued = m_feed->Count(SectorState::Finished);
        m_left = m_geometry->TotalSectors() - m_rescued;
        m_report = report + error + "\n";
        return;
    }
    LoadOwners(image, UnreadableSectors(map));
    // Bad sectors show as unreadable only when `complete`; after a cancel they show as failed,
    // waiting for a resume.
    ShowMap(map, complete);
    // The job's own report names the map when it saved one.
    m_report = report.empty() ? MapReportText(map, *m_geometry, image) + "Map: " + m_mapPath + "\n"
                              : report;
}

// Checks in order: the image loads, its size equals the geometry's byte count, then the map reads.
// An image replaced or resized since the job wrote it fails the size check. A map read that fails
// without text gets a missing-map message.
bool CRescueDlgLogic::ReadBack(RescueMap& map, std::vector<std::uint8_t>& image, std::string& error) const
{
    if (!LoadDiskImage(m_imagePath, image, error))
        return false;
    if (static_cast<long long>(image.size()) != m_geometry->TotalBytes()) {
        error = "The image " + m_imagePath + " no longer holds the disk rescued.";
        return false;
    }
    if (ReadMapFile(m_mapPath, map, error) != MapReadResult::Read) {
        if (error.empty())
            error = "There is no map " + m_mapPath + ".";
        return false;
    }
    return true;
}

// Sets the counts that StatusText and CanResume use, then sends every sector's cell. m_left counts
// every sector not Finished, untried and bad alike.
void CRescueDlgLogic::ShowMap(const RescueMap& map, bool over)
{
    m_rescued = map.Count(SectorState::Finished);
    m_left = map.Sectors() - m_rescued;
    for (int n = 0; n < map.Sectors(); ++n)
        m_sink(n, CellStateOf(map.State(n), over));
}

// One owner slot per sector. The slots stay all empty when the FAT12 volume cannot be read.
// Otherwise sector 0 is the boot sector, and each file's sectors take its path: a later file
// overwrites an earlier claim, and numbers outside the map are skipped.
void CRescueDlgLogic::LoadOwners(const std::vector<std::uint8_t>& image,
                               const std::vector<bool>& unreadable)
{
    m_owners.assign(unreadable.size(), std::string());
    Fat12Volume volume;
    std::string reason;
    if (!volume.Read(image, unreadable, reason))
        return;
    if (!m_owners.empty())
        m_owners[0] = "boot sector";
    for (const FatFile& file : volume.Files())
        for (const int n : file.sectors)
            if (n >= 0 && static_cast<std::size_t>(n) < m_owners.size())
                m_owners[static_cast<std::size_t>(n)] = file.path;
}

// Returns empty for a negative or out-of-range sector, and for every sector when no owners were
// loaded.
std::string CRescueDlgLogic::OwnerOf(int sector) const
{
    if (sector < 0 || static_cast<std::size_t>(sector) >= m_owners.size())
        return {};
    return m_owners[static_cast<std::size_t>(sector)];
}

// Viewing gives "Rescue map - disk.img"; every other mode, Empty included, gives "Rescue -
// disk.img".
std::string CRescueDlgLogic::Title() const
{
    const std::string name = FileNameOf(m_imagePath);
    return m_mode == Mode::Viewing ? "Rescue map - " + name : "Rescue - " + name;
}

// Before a geometry is known: "Starting the rescue" while watching, else empty. While watching,
// the counts come live from the feed, e.g. "Reading whole tracks, sector 36: 36 of 2880 sectors
// rescued, 4 bad". Otherwise the counts stored by ShowMap or Ended are used.
std::string CRescueDlgLogic::StatusText() const
{
    if (!m_geometry)
        return m_mode == Mode::Watching ? "Starting the rescue" : "";
    const int sectors = m_geometry->TotalSectors();
    if (m_mode == Mode::Watching && m_feed) {
        const int rescued = m_feed->Count(SectorState::Finished);
        return PhaseText(m_feed->Phase(), m_feed->Pass()) + ", sector " +
               std::to_string(m_feed->Sector()) + ": " + CountsText(rescued, sectors, 0) + ", " +
               std::to_string(m_feed->Count(SectorState::Bad)) + " bad";
    }
    return CountsText(m_rescued, sectors, m_left);
}

// Watching and Empty never offer Resume, and neither does a map whose every sector is finished
// (m_left 0).
bool CRescueDlgLogic::CanResume() const
{
    return (m_mode == Mode::Ended || m_mode == Mode::Viewing) && m_geometry && m_left > 0;
}
