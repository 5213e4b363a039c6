// What names a drive before it is opened: a small value that a front end
// keeps as its setting and hands to a job, which opens the drive itself
// when it starts (disk/drive.h).  Today a path (a device such as /dev/fd0
// or \\.\A:, or a regular file standing in for a drive); a drive reached
// another way (a drive model in tests, later a descriptor handed over, a
// device port, a flux file) brings the backend that opens it.
#pragma once

#include "disk/permission_request.h"
#include "disk/sector_backend.h"

#include <functional>
#include <memory>
#include <string>

struct DriveName {
    // The drive's path, also how messages name it.
    std::string path;
    // Makes the backend that reaches this drive; empty for the platform's
    // backend on `path`, or the flux image's where `path` names one
    // (disk/backend_scp.h).
    std::function<std::unique_ptr<SectorBackend>()> openBackend;
    // Off, the drive moves every sector in a transfer of its own instead of
    // whole tracks (disk/track_buffer.h).  For measurements.
    bool trackTransfers = true;
    // How the drive asks for rights the system did not give it; a job
    // fills it in for itself (jobs/drive_for_job.h).
    PermissionRequest permission{};
};

// A drive named by its path, reached through the platform's backend.
DriveName DriveAtPath(const std::string& path);

// The platform's backend for the drive at `path`: on Windows the BIOS
// services on the 9x family, the raw volume on the NT family; the file
// descriptor backend on POSIX systems.  Nothing is opened yet.
std::unique_ptr<SectorBackend> PlatformBackend(const std::string& path);

// True where the platform reaches drives through the Windows 9x BIOS
// services; false on the NT family and on POSIX systems.
bool IsWin9xPlatform();

// The platform's floppy drive.
const char* DefaultDrivePath();

// The platform's floppy drive as a person names it ("A:" on Windows), for
// help texts.
const char* DefaultDriveName();

// The device path of a drive as a person names it.  On Windows a drive
// letter with its colon ("B:", "b:") stands for the raw volume "\\.\B:";
// every other name, and every name on POSIX systems, is kept as it is.
std::string PlatformDrivePath(const std::string& name);
