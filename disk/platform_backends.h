// The platform backends, one file each, for the platform's own choice
// (PlatformBackend, disk/drive_name.h) and for tests that must reach one
// directly.  Each is defined only where its file is built: the POSIX one
// on POSIX systems, the NT and Windows 9x ones on Windows.  Nothing is
// opened until the first transfer.
#pragma once

#include "disk/sector_backend.h"

#include <memory>
#include <string>

// The drive at `path` through one file descriptor.
std::unique_ptr<SectorBackend> OpenPosixBackend(const std::string& path);

// The raw volume at `path` (\\.\A:) through one handle.
std::unique_ptr<SectorBackend> OpenNtBackend(const std::string& path);

// Drive A: through the BIOS disk services (INT 13h) of Windows 9x; `path`
// only names it in messages.
std::unique_ptr<SectorBackend> OpenWin9xBackend(const std::string& path);
