// Platform selection on Windows: the Windows 9x family reaches the drive
// through the BIOS, the NT family through the raw volume.
#include "disk/sector_backend.h"
#include "disk/sector_layer.h"

#include <windows.h>

extern const SectorBackend kWin9xBackend;
extern const SectorBackend kNtBackend;

namespace {
constexpr const char* kVolumePrefix = "\\\\.\\";

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsWin9xFamily()
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;  // 148 bytes
    GetVersionExA(&info);
    return info.dwPlatformId != VER_PLATFORM_WIN32_NT;
}
}  // namespace

int g_bWin9x = IsWin9xFamily() ? 1 : 0;

void DetectPlatform()
{
    g_bWin9x = IsWin9xFamily() ? 1 : 0;
}

const SectorBackend& ActiveBackend()
{
    return g_bWin9x != 0 ? kWin9xBackend : kNtBackend;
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
