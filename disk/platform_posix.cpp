// Platform selection on POSIX systems: one backend, on a file descriptor.
#include "disk/drive_name.h"
#include "disk/platform_backends.h"

std::unique_ptr<SectorBackend> PlatformBackend(const std::string& path)
{
    return OpenPosixBackend(path);
}

bool IsWin9xPlatform()
{
    return false;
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
