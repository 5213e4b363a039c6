#include "disk/sector_backend.h"
#include "disk/sector_layer.h"

#include <cstdlib>

namespace {
std::string& DrivePathStorage()
{
    static std::string path = DefaultDrivePath();
    return path;
}
}  // namespace

int ReadSector(std::uint8_t* buffer, std::uint16_t cylinder, std::uint16_t sector,
               std::uint16_t head)
{
    return ActiveBackend().readSector(buffer, cylinder, sector, head);
}

int WriteSector(const std::uint8_t* buffer, std::uint16_t cylinder, std::uint16_t sector,
                std::uint16_t head)
{
    return ActiveBackend().writeSector(buffer, cylinder, sector, head);
}

int FlushDrive()
{
    return ActiveBackend().flush();
}

void ResetDrive()
{
    ActiveBackend().reset();
}

void ReleaseDrive()
{
    ActiveBackend().release();
}

void SetDrivePath(const std::string& path)
{
    ActiveBackend().release();
    DrivePathStorage() = path;
}

const std::string& DrivePath()
{
    return DrivePathStorage();
}

std::string ResolveDrivePath(const std::string& commandLineValue)
{
    if (!commandLineValue.empty())
        return commandLineValue;
    const char* fromEnvironment = std::getenv("MIRVEL_DRIVE");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0')
        return fromEnvironment;
    return DefaultDrivePath();
}
