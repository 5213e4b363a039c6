// The check after a write: the whole disk read back from the medium itself
// and compared with the image it was written from.  A drive can accept a
// sector and not keep it (a worn disk, a dirty head, a drive that lies), so
// a write is complete only when what the disk gives back is the image.
#pragma once

#include "disk/disk_format.h"
#include "disk/drive.h"
#include "jobs/job_context.h"

#include <cstdio>
#include <string>

enum class VerifyResult {
    Same,       // every sector read back equals the image's
    Differs,    // sectors differ from the image or could not be read back
    Cancelled,  // m_bRunning was cleared before the last track was compared
    Failed,     // the drive could not be set to read the medium, or the image could not be read
};

struct VerifyReport {
    VerifyResult result = VerifyResult::Failed;
    DiskGeometry geometry = StandardFormat().geometry;  // of the disk read back
    int firstDifferent = -1;  // sector number of the first sector that differs
    int different = 0;        // sectors that differ, unreadable ones included
    int unreadable = 0;       // sectors that could not be read back
    std::string sha256;       // of the disk read back, when Same
    std::string failure;      // why, when Failed
};

// Reads every sector of the disk in `drive` back, in the drive's geometry,
// after Drive::ReadFromMedium and compares each with
// the same sector of `image`, which is read again from its start.  Shows
// "Verifying Floppy [...]", the progress position and the title after every
// track, and tests m_bRunning before every track.  A sector that cannot be
// read back counts as differing; reading goes on with the next one.
VerifyReport VerifyDisk(CJobContext& context, Drive& drive, std::FILE* image);

// What a person is told when the disk does not hold the image: the first
// differing sector by number and address, and how many differ.
std::string VerifyDifferenceText(const VerifyReport& report);
