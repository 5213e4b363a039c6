#include "disk/drive.h"

#include "disk/backend_scp.h"
#include "disk/drive_option.h"

// Every transfer passes through the drive's track buffer on its way to its
// backend.

namespace {
// A flux image is a drive of its own kind, wherever its path comes from
// (the drive option, a dialog's "Other..."); its content is looked at only
// now, when the job opens the drive, never before.
std::unique_ptr<SectorBackend> BackendOf(const DriveName& name)
{
    if (name.openBackend)
        return name.openBackend();
    if (IsFluxImagePath(name.path))
        return FluxImageBackend(name.path);
    return PlatformBackend(name.path);
}

// The system's bare reason ("No such file or directory") says nothing of
// which drive; the backend's own sentences name it already.
std::string FailureNamingTheDrive(const std::string& path, const std::string& reason)
{
    const std::string drive = DriveDisplayName(path);
    if (reason.find(drive) != std::string::npos)
        return reason;
    return "The drive " + drive + " cannot be used: " + reason;
}
}  // namespace

DriveName DriveAtPath(const std::string& path)
{
    return DriveName{path, {}};
}

Drive::Drive(const DriveName& name) : m_path(name.path), m_backend(BackendOf(name))
{
    m_trackBuffer.SetEnabled(*m_backend, name.trackTransfers);
    m_backend->AskPermissionAs(name.permission);
}

Drive::~Drive()
{
    Release();
}

void Drive::UseGeometry(const DiskGeometry& geometry)
{
    m_trackBuffer.UseGeometry(*m_backend, geometry);
    m_backend->UseGeometry(geometry);
    m_geometry = geometry;
}

const DiskFormat* Drive::FindFormat(DiskInDrive& disk)
{
    disk = DiskInDrive{};
    UseGeometry(StandardFormat().geometry);  // writes out and drops what the drive holds
    DiskGeometry geometry = StandardFormat().geometry;
    std::string refusal;
    if (m_backend->Measure(geometry, refusal) != 0) {
        disk.failure = refusal.empty() ? FailureNamingTheDrive(m_path, LastErrorText()) : refusal;
        return nullptr;
    }
    const DiskFormat* format = FormatOfGeometry(geometry);
    if (format == nullptr) {
        disk.failure = "The disk in the drive " + m_path + " has " + GeometryText(geometry) +
                       ", which is none of the formats Mirvel reads and writes (" +
                       KnownFormatNames() + ").";
        return nullptr;
    }
    UseGeometry(geometry);
    disk.format = format;
    return format;
}

int Drive::ReadSector(std::uint8_t* buffer, int n)
{
    if (m_trackBuffer.Read(*m_backend, buffer, n) != 0)
        return 1;
    ResetAfterTrack(n);
    return 0;
}

int Drive::WriteSector(const std::uint8_t* buffer, int n)
{
    if (m_trackBuffer.Write(*m_backend, buffer, n) != 0)
        return 1;
    ResetAfterTrack(n);
    return 0;
}

// The BIOS services want the drive reset after every transfer that worked.
// The drive moves a track per transfer, so that is once per track: a reset
// inside a track would throw away the rest of the track read ahead.
void Drive::ResetAfterTrack(int n)
{
    const int perTrack = m_geometry.SectorsPerTrack();
    if (m_backend->ResetsAfterEveryTrack() && n % perTrack == perTrack - 1)
        ResetDrive();
}

int Drive::ReadSectorRun(std::uint8_t* buffer, int first, int count, ReadShortfall& shortfall)
{
    shortfall = ReadShortfall{};
    return m_backend->ReadSectors(buffer, first, count, &shortfall);
}

int Drive::ReadSectorFromMedium(std::uint8_t* buffer, int n)
{
    return m_backend->ReadFromMedium(buffer, n);
}

bool Drive::TakesFormat(const DiskFormat& format)
{
    return m_backend->TakesFormat(format);
}

SectorFinding Drive::Examine(int n, std::uint8_t* buffer)
{
    return m_backend->Examine(n, buffer);
}

int Drive::Flush()
{
    return m_trackBuffer.Flush(*m_backend);
}

int Drive::ReadFromMedium()
{
    if (m_trackBuffer.Flush(*m_backend) != 0)
        return 1;
    return m_backend->ReadUncached();
}

void Drive::ResetDrive()
{
    m_trackBuffer.Reset(*m_backend);
}

void Drive::Release()
{
    m_trackBuffer.Release(*m_backend);
}

std::string Drive::LastErrorText() const
{
    return m_backend->LastErrorText();
}

std::unique_ptr<Drive> OpenDrive(const DriveName& name, DiskInDrive& disk, DriveStart start)
{
    auto drive = std::make_unique<Drive>(name);
    if (start == DriveStart::AfterReset)
        drive->ResetDrive();
    if (drive->FindFormat(disk) == nullptr)
        return nullptr;
    return drive;
}

std::unique_ptr<Drive> OpenDriveToWrite(const DriveName& name, DiskInDrive& disk,
                                        const DiskFormat* imageFormat)
{
    auto drive = std::make_unique<Drive>(name);
    if (imageFormat != nullptr)
        drive->TakesFormat(*imageFormat);
    if (drive->FindFormat(disk) == nullptr)
        return nullptr;
    return drive;
}
