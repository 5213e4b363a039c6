// The rescue job: reads a damaged disk into an image as far as it can be
// read, keeping a GNU ddrescue map beside the image, and resumes from such
// a map (rescue/rescue_passes.h says how the disk is read).
//
// The image is always a whole disk, unreadable sectors zeros.  A raw image
// is updated in place; a compressed or self-extracting one is worked on as
// a raw image beside it (IMAGE.part) and packed at the end of every run,
// cancelled or not, after which the working file goes.  The map always
// describes the image beside it: the working file while it exists, else
// the image.
#pragma once

#include "jobs/job_context.h"
#include "jobs/job_outcome.h"
#include "disk/disk_format.h"
#include "image/disk_hashes.h"
#include "rescue/rescue_map.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The sectors a plain read got from the disk in the drive before it
// stopped at one it could not read: sectors 0 .. sectors.size() / 512 - 1
// of a disk of `geometry`, handed on to a rescue that goes on from there.
struct RescueSeed {
    DiskGeometry geometry;
    std::vector<std::uint8_t> sectors;
};

struct RescueRequest {
    std::string mapPath;      // empty: the image's path + ".map"
    int retries = 3;          // retry passes over the bad sectors
    // Zeros for every bad sector, even where the drive knows its best bytes
    // (Drive::Examine); by default those bytes are kept in the image.
    bool zeroBad = false;
    std::string commandLine;  // for the map's header
    // Watches the map while the job runs (a dialog's disk picture); called
    // on the job's thread.  May be null.
    RescueMapListener* listener = nullptr;
    // A new rescue that starts with these sectors rescued: the image and
    // its map are made with them before the drive is touched, so nothing
    // of them is lost when the rescue goes no further.  Only for a rescue
    // that starts afresh (RescueStartsAfresh); an image or a map that is
    // already there is refused.
    std::optional<RescueSeed> seed;
    // How the caller names a map kept elsewhere ("--map"), for the advice
    // when the image exists without one; empty where a map cannot be named.
    std::string mapOption = "--map";
};

struct RescueResult {
    JobOutcome outcome = JobOutcome::Failed;
    // The image and map are whole but some sectors could not be read.
    bool sectorsUnreadable = false;
    std::string report;  // the end report, when the rescue ran
    // When the rescue ran: the disk's format, the disk as the image holds
    // it (sectors not rescued are zeros), its hashes, and how many of its
    // sectors are not rescued.  For a host that catalogues the disk.
    const DiskFormat* format = nullptr;
    std::vector<std::uint8_t> disk;
    DiskHashes hashes;
    int sectorsNotRescued = 0;
};

// Runs the job on the calling thread for the image at
// context.m_strSavePath (its kind follows m_bCompressed and
// m_bSelfExtract).  Failures are shown through the context ("File Error",
// "Rescue"); the report is returned, not shown.  Opens the drive
// context.m_drive names once the image and map are ready, from the disk in
// it then, and releases it at its end.
RescueResult RunRescueJob(CJobContext& context, const RescueRequest& request);

// The map of a rescue into imagePath unless another is named: beside the
// image, its name + ".map".
std::string RescueMapPathOf(const std::string& imagePath);

// The working raw image of a packed image.
std::string RescueWorkingPath(const std::string& imagePath);

// True when a rescue into imagePath, its map beside it, would start
// afresh: neither the image, nor its working file, nor the map exists.
bool RescueStartsAfresh(const std::string& imagePath);
