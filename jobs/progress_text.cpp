#include "jobs/progress_text.h"

#include "disk/geometry.h"

#include <cstdio>

namespace {
int KilobytesDone(int sectorsDone)
{
    return sectorsDone * kBytesPerSector / 1024;
}

int PercentDone(int sectorsDone)
{
    return sectorsDone * 100 / kSectorsPerDisk;
}

std::string FloppyStatusText(const char* verb, int sectorsDone)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s Floppy [%4d KB %3d%%]", verb, KilobytesDone(sectorsDone),
                  PercentDone(sectorsDone));
    return text;
}
}  // namespace

std::string ReadingStatusText(int sectorsDone)
{
    return FloppyStatusText("Reading", sectorsDone);
}

std::string WritingStatusText(int sectorsDone)
{
    return FloppyStatusText("Writing", sectorsDone);
}

std::string VerifyingStatusText(int sectorsDone)
{
    return FloppyStatusText("Verifying", sectorsDone);
}

std::string ProgressTitleText(int sectorsDone)
{
    char text[128];
    std::snprintf(text, sizeof text, "Mirvel %3d%%", PercentDone(sectorsDone));
    return text;
}
