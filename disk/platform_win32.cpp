// Platform selection on Windows: the Windows 9x family reaches the drive
// through the BIOS, the NT family through the raw volume.  The family is
// asked each time a drive is opened.
#include "disk/drive_name.h"
#include "disk/platform_backends.h"

#include <windows.h>

namespace {
constexpr const char* kVolumePrefix = "\\\\.\\";

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}  // namespace

bool IsWin9xPlatform()
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;  // 148 bytes
    GetVersionExA(&info);
    return info.dwPlatformId != VER_PLATFORM_WIN32_NT;
}

std::unique_ptr<SectorBackend> PlatformBackend(const std::string& path)
{
    return IsWin9xPlatform() ? OpenWin9xBackend(path) : OpenNtBackend(path);
}

const char* DefaultDrivePath()
{
    return "\\\\.\\A:";
}

const char* DefaultDriveName()
{
    return "A:";
}

std::string PlatformDrivePath(const std::string& name)
{
    const bool isDriveLetter = name.size() == 2 && name[1] == ':' && IsDriveLetter(name[0]);
    if (!isDriveLetter)
        return name;
    const char letter = static_cast<char>(name[0] & ~0x20);  // upper case
    return kVolumePrefix + std::string(1, letter) + ":";
}
