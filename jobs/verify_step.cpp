/*
 * Reads a written disk back and compares each sector with the image file from its start, counting
 * differing and unreadable sectors and hashing what was read. VerifyDisk fills a VerifyReport, and
 * VerifyDifferenceText words a mismatching report for the user.
 */
#include "jobs/verify_step.h"

#include "image/disk_hashes.h"
#include "jobs/disk_steps.h"
#include "jobs/progress_text.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {
constexpr int kBytesPerSector = DiskGeometry::kBytesPerSector;

// Returns false with report.failure set when the image stops delivering.
bool ReadImageSector(std::FILE* image, std::uint8_t* sector, VerifyReport& report)
{
    // Cleared so that a short read which sets no errno, as at end of file, is reported as EIO.
    errno = 0;
    if (std::fread(sector, 1, kBytesPerSector, image) == kBytesPerSector)
        return true;
    report.failure = std::string("Unable to read the image file again: ") +
                     std::strerror(errno != 0 ? errno : EIO);
    return false;
}

void CountDifference(VerifyReport& report, int n)
{
    // Only the first difference sets firstDifferent, because different is still 0 then; later ones
    // just add to the count.
    if (report.different == 0)
        report.firstDifferent = n;
    ++report.different;
}

VerifyReport Failed(VerifyReport report, const std::string& failure)
{
    report.result = VerifyResult::Failed;
    report.failure = failure;
    return report;
}
}  // namespace

VerifyReport VerifyDisk(CJobContext& context, Drive& drive, std::FILE* image)
{
    const DiskGeometry& geometry = drive.Geometry();
    VerifyReport report;
    report.geometry = geometry;
    const int total = geometry.TotalSectors();
    const int perTrack = geometry.SectorsPerTrack();
    context.SetStatus(VerifyingStatusText(0, total));
    // The drive is set to read the medium before any sector is read; if that fails, nothing is
    // compared.
    if (drive.ReadFromMedium() != 0)
        return Failed(report, drive.LastErrorText());
    if (std::fseek(image, 0, SEEK_SET) != 0)
        return Failed(report, std::string("Unable to read the image file again: ") +
                                  std::strerror(errno));
    DiskHasher hasher;
    std::uint8_t expected[kBytesPerSector];
    std::uint8_t found[kBytesPerSector];
    for (int n = 0; n < total; ++n) {
        // Cancellation is tested only at a track's start: with 18 sectors per track, at n = 0, 18,
        // 36 and so on.
        if (n % perTrack == 0 && context.m_bRunning == 0) {
            report.result = VerifyResult::Cancelled;
            return report;
        }
        if (!ReadImageSector(image, expected, report))
            return Failed(report, report.failure);
        // An unreadable sector counts both as unreadable and as different, and is left out of the
        // hash.
        if (drive.ReadSector(found, n) != 0) {
            ++report.unreadable;
            CountDifference(report, n);
        } else {
            hasher.Add(found, kBytesPerSector);
            if (std::memcmp(found, expected, kBytesPerSector) != 0)
                CountDifference(report, n);
        }
        if ((n + 1) % perTrack == 0)
            ReportTrackDone(context, VerifyingStatusText(n + 1, total), n + 1, total);
    }
    // Only a Same result keeps the hash: then no sector was unreadable, so every sector went into
    // it.
    report.result = report.different == 0 ? VerifyResult::Same : VerifyResult::Differs;
    if (report.result == VerifyResult::Same)
        report.sha256 = hasher.Finish().sha256;
    return report;
}

std::string VerifyDifferenceText(const VerifyReport& report)
{
    const std::string first = SectorText(report.geometry, report.firstDifferent);
    const std::string total = std::to_string(report.geometry.TotalSectors());
    std::string text = "The disk does not hold the image: ";
    if (report.different == 1)
        text += "1 of " + total + " sectors differs from it, " + first +
                ".";
    else
        text += std::to_string(report.different) + " of " + total +
                " sectors differ from it, the first at " + first + ".";
    // unreadable never exceeds different, so equality means every differing sector was unreadable;
    // 3 of 3 gives "None of them could be read back."
    if (report.unreadable == report.different)
        text += report.unreadable == 1 ? " It could not be read back." : " None of them could be read back.";
    else if (report.unreadable > 0)
        text += " " + std::to_string(report.unreadable) + " of them could not be read back.";
    text += "\nThe disk may be worn or the drive faulty: write the image again, or onto another disk.";
    return text;
}
