// The logic of the rescue window, toolkit-free: a picture of the disk that
// follows a running rescue (through CRescueFeed) or shows a map that
// already exists, a status line, and at the end the report with Resume
// and Close.  A front end hosts it: it makes the window, runs a timer that
// calls Tick, shows the texts and buttons this class gives, and tells it
// when the job ends.
//
// The report is made from the map file and the image as they are on disk
// once the job has ended, so the picture, the report and the file agree.
#pragma once

#include "dialog/rescue_feed.h"
#include "controls/disk_map.h"
#include "disk/disk_format.h"
#include "rescue/rescue_map.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CRescueDlgLogic {
public:
    enum class Mode {
        Empty,     // nothing shown yet
        Watching,  // a rescue is running
        Ended,     // a rescue ran; its report is shown
        Viewing,   // an existing image and map, opened to look at
    };

    // The picture is given a disk's shape (every cell not tried) through
    // ShapeSink, then its cells through CellSink; both are called on the
    // window's thread, from Open, Start, Tick and Ended.
    using ShapeSink = std::function<void(const DiskShape& shape)>;
    using CellSink = CRescueFeed::CellSink;

    CRescueDlgLogic(ShapeSink shape, CellSink cells)
        : m_shapeSink(std::move(shape)), m_sink(std::move(cells))
    {
    }

    // Opens an image of any kind and its map to look at.  An empty mapPath
    // means the image's path + ".map".  Returns false, with a reason naming
    // the file, when either cannot be read or they do not belong together
    // (another disk size); what was shown stays.
    bool Open(const std::string& imagePath, const std::string& mapPath, std::string& error);

    // A rescue of a disk of `geometry` into imagePath starts, its map at
    // mapPath, from `start` (what an existing map holds, else nothing
    // tried).  Returns the listener to give the job; it lives until the
    // next Start, StartLive or Open, which must wait until the job that
    // holds it has ended.
    RescueMapListener& Start(const std::string& imagePath, const std::string& mapPath,
                             const DiskGeometry& geometry, const RescueMap& start);

    // A rescue into imagePath starts whose disk the job will tell
    // (RescueMapListener::MapBegins): the picture takes its shape then.
    // The listener lives until the next Start, StartLive or Open, which
    // must wait until the job that holds it has ended.
    RescueMapListener& StartLive(const std::string& imagePath, const std::string& mapPath);

    // Brings the picture up to date with the running rescue.  Call from a
    // timer on the window's thread; cheap when nothing changed.
    void Tick();

    // The rescue ended.  `complete`: every pass ran (not cancelled, not
    // failed).  `report` is the job's own (with the time it took and the
    // map's path); empty when it had none, and the report is then made from
    // the map.
    void Ended(bool complete, const std::string& report);

    Mode GetMode() const { return m_mode; }
    DiskShape Shape() const;
    const std::string& ImagePath() const { return m_imagePath; }
    const std::string& MapPath() const { return m_mapPath; }

    // "Rescue - disk.img", "Rescue map - disk.img".
    std::string Title() const;
    // While watching: the phase, the sector, the sectors rescued and bad.
    // Otherwise the counts of the map shown.
    std::string StatusText() const;
    // After a rescue or for a map opened: the report and the map's path.
    const std::string& ReportText() const { return m_report; }

    // Resume is offered when the rescue or the map shown has sectors left
    // and no rescue runs.
    bool CanResume() const;

    // The file a sector belongs to, where the image's FAT12 file system
    // could be read ("/DOCS/LETTER.TXT", "boot sector"), else "".
    std::string OwnerOf(int sector) const;

private:
    void Begin(const DiskGeometry& geometry);
    void LoadOwners(const std::vector<std::uint8_t>& image, const std::vector<bool>& unreadable);
    void ShowMap(const RescueMap& map, bool over);
    // Reads the map file and the image as they are now; false when either
    // cannot be read.
    bool ReadBack(RescueMap& map, std::vector<std::uint8_t>& image, std::string& error) const;

    ShapeSink m_shapeSink;
    CellSink m_sink;
    Mode m_mode = Mode::Empty;
    std::string m_imagePath;
    std::string m_mapPath;
    std::optional<DiskGeometry> m_geometry;
    std::unique_ptr<CRescueFeed> m_feed;
    std::vector<std::string> m_owners;
    std::string m_report;
    int m_rescued = 0;
    int m_left = 0;
};
