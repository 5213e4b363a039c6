#include "disk/disk_format.h"
#include "disk/drive_option.h"
#include "disk/sector_backend.h"
#include "disk/sector_layer.h"


namespace {
// The system's bare reason ("No such file or directory") says nothing of
// which drive; the backend's own sentences name it already.
std::string FailureNamingTheDrive(const std::string& reason)
{
    const std::string drive = DriveDisplayName(DrivePath());
    if (reason.find(drive) != std::string::npos)
        return reason;
    return "The drive " + drive + " cannot be used: " + reason;
}
}  // namespace

const DiskFormat* FindDiskFormat(DiskInDrive& disk)
{
    disk = DiskInDrive{};
    UseDiskGeometry(StandardFormat().geometry);  // writes out and drops what the layer holds
    DiskGeometry geometry = StandardFormat().geometry;
    std::string refusal;
    if (BackendInUse().measure(geometry, refusal) != 0) {
        disk.failure = refusal.empty() ? FailureNamingTheDrive(LastErrorText()) : refusal;
        return nullptr;
    }
    const DiskFormat* format = FormatOfGeometry(geometry);
    if (format == nullptr) {
        disk.failure = "The disk in the drive " + DrivePath() + " has " + GeometryText(geometry) +
                       ", which is none of the formats Mirvel reads and writes (" +
                       KnownFormatNames() + ").";
        return nullptr;
    }
    UseDiskGeometry(geometry);
    disk.format = format;
    return format;
}
