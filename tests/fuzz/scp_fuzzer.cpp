// Any bytes as a flux image named as the drive (read --drive DISK.scp):
// the drive opened, its format found from the flux or refused, and the
// sectors of its first tracks read and examined.  Besides the sanitizers'
// findings, the properties below end the run: every refusal and failure
// says why in text fit for a terminal, a sector's note is text too, and
// nothing is left in the scratch directory.

#include "disk/drive.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/terminal_safety.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {
constexpr int kTracksRead = 2;

void CheckText(const std::string& text, const char* what)
{
    if (text.empty() || !TerminalSafetyFault(text).empty())
        PropertyFailed(what);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteScratchFile("disk.scp", data, size);
    {
        DiskInDrive disk;
        const auto drive = OpenDrive(DriveAtPath(path), disk, DriveStart::AfterReset);
        if (drive == nullptr) {
            CheckText(disk.failure, "a refused flux image has no reason, or one unfit for a terminal");
        } else {
            const DiskGeometry& geometry = disk.format->geometry;
            const int sectors = std::min(geometry.TotalSectors(), kTracksRead * geometry.SectorsPerTrack());
            std::uint8_t sector[DiskGeometry::kBytesPerSector];
            for (int n = 0; n < sectors; ++n) {
                if (drive->ReadSector(sector, n) != 0)
                    CheckText(drive->LastErrorText(), "a failed sector has no reason, or one unfit for a terminal");
                const SectorFinding finding = drive->Examine(n, sector);
                if (!finding.note.empty())
                    CheckText(finding.note, "a sector's note is unfit for a terminal");
            }
        }
    }
    if (HasFilesBesides("disk.scp"))
        PropertyFailed("reading a flux image left a file behind");
    return 0;
}
