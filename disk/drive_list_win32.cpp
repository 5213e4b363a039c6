// The drive list on Windows: the drive letters the system reports as
// removable, kept when they are floppy drives or removable disks of a
// floppy's size.  Every question asked of a volume opens it without access
// rights, so that listing never reads a disk, never needs administrator
// rights and never spins up an empty drive for long.
#include "disk/drive_list.h"

#include "disk/disk_format.h"
#include "disk/drive_name.h"

#include <windows.h>
#include <winioctl.h>

#include <optional>

namespace {
constexpr const char* kFloppyDeviceStem = "\\Device\\Floppy";
// More than any drive reports; the call fails when they do not fit.
constexpr int kMaxMediaTypes = 32;

std::string LetterName(char letter)
{
    return std::string(1, letter) + ":";
}

// True when the letter names a floppy controller's drive or a USB floppy
// drive, both of which Windows calls \Device\FloppyN.
bool IsFloppyDevice(char letter)
{
    char target[MAX_PATH] = {};
    if (QueryDosDeviceA(LetterName(letter).c_str(), target, sizeof target) == 0)
        return false;
    return std::string(target).rfind(kFloppyDeviceStem, 0) == 0;
}

// The 5.25-, 3.5- and 8-inch diskette types; the rest are Unknown,
// RemovableMedia and FixedMedia.
bool IsDisketteType(MEDIA_TYPE type)
{
    return type != Unknown && type != RemovableMedia && type != FixedMedia;
}

// The volume opened for queries only; INVALID_HANDLE_VALUE when it cannot be.
HANDLE OpenForQueries(char letter)
{
    return CreateFileA(PlatformDrivePath(LetterName(letter)).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

// True when the drive takes diskettes, by the media types it supports
// (which a drive reports with or without a disk in it).
bool SupportsDiskettes(HANDLE volume)
{
    DISK_GEOMETRY types[kMaxMediaTypes] = {};
    DWORD returned = 0;
    if (!DeviceIoControl(volume, IOCTL_STORAGE_GET_MEDIA_TYPES, nullptr, 0, types, sizeof types,
                         &returned, nullptr))
        return false;
    for (DWORD i = 0; i < returned / sizeof(DISK_GEOMETRY); ++i)
        if (IsDisketteType(types[i].MediaType))
            return true;
    return false;
}

// The size in bytes of the medium in the drive; nothing when there is none
// or the system does not say.
std::optional<long long> MediumBytes(HANDLE volume)
{
    DISK_GEOMETRY geometry{};
    DWORD returned = 0;
    if (DeviceIoControl(volume, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &geometry, sizeof geometry,
                        &returned, nullptr))
        return geometry.Cylinders.QuadPart * geometry.TracksPerCylinder * geometry.SectorsPerTrack *
               geometry.BytesPerSector;
    GET_LENGTH_INFORMATION length{};
    if (DeviceIoControl(volume, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length,
                        &returned, nullptr))
        return length.Length.QuadPart;
    return std::nullopt;
}

// What a removable drive letter is, when it is one to list.
std::optional<std::string> DescriptionOf(char letter)
{
    // A and B are the PC's floppy drive letters; on the Windows 9x family
    // they are all there is to go by.
    if (letter == 'A' || letter == 'B' || IsFloppyDevice(letter))
        return "floppy drive";
    HANDLE volume = OpenForQueries(letter);
    if (volume == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::string> description;
    if (SupportsDiskettes(volume)) {
        description = "floppy drive";
    } else if (const std::optional<long long> bytes = MediumBytes(volume)) {
        if (const DiskFormat* format = FormatOfSize(*bytes))
            description = std::string("removable ") + format->name + " disk";
    }
    CloseHandle(volume);
    return description;
}
}  // namespace

std::vector<DriveEntry> ListFloppyDrives()
{
    std::vector<DriveEntry> drives;
    const DWORD letters = GetLogicalDrives();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if ((letters & (1u << (letter - 'A'))) == 0)
            continue;
        const std::string root = LetterName(letter) + "\\";
        if (GetDriveTypeA(root.c_str()) != DRIVE_REMOVABLE)
            continue;
        if (const std::optional<std::string> description = DescriptionOf(letter))
            drives.push_back({PlatformDrivePath(LetterName(letter)), *description});
    }
    return drives;
}
