// The write job's first step: the chosen image is checked and, when packed
// (a compressed image, a self-extracting program, a plain bzip2 stream),
// unpacked into the job's directory, with the status and busy pattern the
// user sees meanwhile.
#pragma once

#include "disk/disk_format.h"
#include "image/temp_image.h"
#include "jobs/job_context.h"

#include <string>

// Results of PrepareImageForWrite.
enum ImageCheckResult : int {
    kImageUnpackFailed = 0,  // packed, but the stream cannot be unpacked
    kImageUnpacked = 1,      // packed, unpacked into the job's temporary raw image
    kImageCannotOpen = 2,    // the file cannot be opened or read
    kImageTooShort = 3,      // not packed and shorter than any disk
    kImageRaw = 4,           // not packed and at least as long as the smallest disk
    kImageNoWorkSpace = 5,   // packed, but the temporary directory cannot take the disk
};

// The warning shown when an image is longer than the disk it is written to
// and of no known format's size: "The image holds more than one disk: only
// its first 2880 sectors (1,474,560 bytes) are used."
std::string LongerThanADiskText(const DiskGeometry& disk);
// The warning shown when an image unpacked to a file held more than
// UnpackLimit() bytes (image/disk_unpacker.h).
std::string LongerThanAnyDiskText();
inline constexpr const char* kWarningCaption = "Warning";
inline constexpr const char* kPreparingStatus = "Preparing to write...";

// Checks the image at `path` before a write and unpacks a packed one into
// the job's directory, replacing `path` by the unpacked image's path on
// kImageUnpacked.  At most UnpackLimit() bytes are unpacked; the write job
// measures the image against the disk in the drive.  On kImageNoWorkSpace and
// kImageCannotOpen, failure holds the system's reason.  Shows "Checking
// Image", then for a packed image the busy pattern with "Unpacking Image
// ..." and "Preparing to write...".
int PrepareImageForWrite(CJobContext& context, std::string& path, CJobTempDir& workDir,
                         std::string& failure);
