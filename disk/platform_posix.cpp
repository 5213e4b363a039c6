// Platform selection on POSIX systems: there is one backend, so g_bWin9x
// stays zero.
#include "disk/sector_backend.h"
#include "disk/sector_layer.h"

extern const SectorBackend kPosixBackend;

int g_bWin9x = 0;

void DetectPlatform()
{
    g_bWin9x = 0;
}

const SectorBackend& ActiveBackend()
{
    return kPosixBackend;
}

const char* DefaultDrivePath()
{
    return "/dev/fd0";
}

const char* DefaultDriveName()
{
    return "/dev/fd0";
}

std::string PlatformDrivePath(const std::string& name)
{
    return name;
}
