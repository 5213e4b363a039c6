// A disk job's time with the drive.  The job starts from the disk that is in
// the drive now: a handle that an earlier job of the same process left open
// may belong to a disk that has since been changed, and the kernel answers a
// descriptor held across a change with I/O errors or the old disk's blocks.
// And the job leaves nothing open when it ends, so that an idle program
// never keeps the drive locked.
#pragma once

#include "disk/sector_layer.h"

class DriveSession {
public:
    DriveSession() { ReleaseDrive(); }
    ~DriveSession() { ReleaseDrive(); }
    DriveSession(const DriveSession&) = delete;
    DriveSession& operator=(const DriveSession&) = delete;
};
