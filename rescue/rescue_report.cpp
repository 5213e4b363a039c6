/*
 * Builds the text report of a rescue or of a loaded map. It starts with a sectors-and-bytes line
 * and lists the runs of sectors not rescued, split into unreadable and not tried when untried
 * sectors remain. Then come the notes the drive left on sectors it read, and what a FAT12 reading
 * of the image says of its files. UnreadableSectors and NotTriedSectors turn the map into
 * per-sector flags, shared by the run listing and the file system check. RescueReportText and
 * MapReportText differ only in the duration text and the notes they hand to ReportText.
 */
#include "rescue/rescue_report.h"

#include "rescue/fat12_volume.h"

#include <algorithm>
#include <cstdio>

namespace {
std::string Thousands(long long value)
{
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits remains: for 1474560 (7 digits) that is
        // before indexes 1 and 4, giving 1,474,560.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string DurationText(double seconds)
{
    // Rounds to the nearest second first: 124.6 becomes 125, shown as "2 min 5 s". Under 60 it
    // stays in seconds.
    const long long whole = static_cast<long long>(seconds + 0.5);
    if (whole < 60)
        return std::to_string(whole) + " s";
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

std::string SectorLine(const DiskGeometry& geometry, int n, const SectorNotes& notes)
{
    const CHSAddress at = geometry.ToCHS(n);
    // A note the drive left on this sector is appended after a colon; with none, the line ends at
    // the address.
    const auto note = notes.find(n);
    return "  sector " + std::to_string(n) + " (cylinder " + std::to_string(at.cylinder) + ", head " +
           std::to_string(at.head) + ", sector " + std::to_string(at.sector) + ")" +
           (note != notes.end() ? ": " + note->second.text : std::string()) + "\n";
}

bool AnyNoteIn(const SectorNotes& notes, int first, int last)
{
    // notes is ordered by sector, so the first note at or after first tells, without scanning,
    // whether any lies in first..last.
    const auto note = notes.lower_bound(first);
    return note != notes.end() && note->first <= last;
}

std::string PlaceText(const DiskGeometry& geometry, int n)
{
    const CHSAddress at = geometry.ToCHS(n);
    return "cylinder " + std::to_string(at.cylinder) + ", head " + std::to_string(at.head) +
           ", sector " + std::to_string(at.sector);
}

// A run of sectors not rescued: one line per sector, but a run of a whole
// track or more (the part a stopped rescue never reached) in one line,
// unless the drive said something of one of them.
std::string RunLines(const DiskGeometry& geometry, int first, int last, const SectorNotes& notes)
{
    // A run shorter than a track, e.g. 5 sectors at 18 per track, is listed sector by sector. A
    // run of 18 or more with no note collapses to one line.
    if (last - first + 1 < geometry.SectorsPerTrack() || AnyNoteIn(notes, first, last)) {
        std::string lines;
        for (int n = first; n <= last; ++n)
            lines += SectorLine(geometry, n, notes);
        return lines;
    }
    return "  sectors " + std::to_string(first) + " to " + std::to_string(last) + " (" +
           PlaceText(geometry, first) + " to " + PlaceText(geometry, last) + ")\n";
}

std::string HitText(bool hit)
{
    return hit ? "hit" : "readable";
}

// How many of the file's sectors are flagged in `flags` (and, where
// `unless` is not empty, not flagged there).
int CountFlagged(const FatFile& file, const std::vector<bool>& flags, const std::vector<bool>& unless)
{
    return static_cast<int>(std::count_if(file.sectors.begin(), file.sectors.end(), [&](int n) {
        const auto at = static_cast<std::size_t>(n);
        // A sector number outside the flag vectors counts as not flagged, and an empty unless
        // excludes nothing.
        return n >= 0 && at < flags.size() && flags[at] && !(at < unless.size() && unless[at]);
    }));
}

// A file's sectors without data: those whose reads failed, and those never
// tried.
struct SectorsMissing {
    int unreadable = 0;
    int notTried = 0;
};

SectorsMissing MissingOf(const FatFile& file, const std::vector<bool>& unreadable,
                         const std::vector<bool>& notTried)
{
    // Unreadable excludes not-tried sectors, so a sector never tried is counted once, as not
    // tried, even though the unreadable flags also mark it.
    return {CountFlagged(file, unreadable, notTried), CountFlagged(file, notTried, {})};
}

std::string ChainBreakText(const FatFile& file)
{
    switch (file.chainBreak) {
    case ChainBreak::FatLost: return "its place in the FAT is lost";
    case ChainBreak::Broken: return "its chain in the FAT is broken";
    case ChainBreak::Shared: return "its chain runs into the clusters of " + file.sharedWith;
    case ChainBreak::None: break;
    }
    return "";
}

// "(2 of 59 sectors unreadable, 6 not tried)"; empty when none is missing.
std::string MissingText(const FatFile& file, const SectorsMissing& missing)
{
    // The " of N sectors " part follows only the first count; a second count stands bare after it.
    const std::string of = " of " + std::to_string(file.sectors.size()) + " sectors ";
    if (missing.unreadable > 0 && missing.notTried > 0)
        return std::to_string(missing.unreadable) + of + "unreadable, " +
               std::to_string(missing.notTried) + " not tried";
    if (missing.unreadable > 0)
        return std::to_string(missing.unreadable) + of + "unreadable";
    if (missing.notTried > 0)
        return std::to_string(missing.notTried) + of + "not tried";
    return "";
}

std::string DamagedFileLine(const FatFile& file, const SectorsMissing& missing)
{
    std::string line = "  damaged " + std::string(file.directory ? "directory " : "file ") + file.path;
    const std::string counts = MissingText(file, missing);
    if (!counts.empty())
        line += " (" + counts;
    // When both counts and a chain break exist, they share one parenthesis, joined by "; ".
    if (file.chainBreak != ChainBreak::None)
        line += (counts.empty() ? " (" : "; ") + ChainBreakText(file);
    return line + ")\n";
}

// A file not damaged but not read in full: a resumed rescue may read it.
std::string WaitingFileLine(const FatFile& file, const SectorsMissing& missing)
{
    return "  not read yet: " + std::string(file.directory ? "directory " : "file ") + file.path +
           " (" + MissingText(file, missing) + ")\n";
}

// Damaged only for sectors never tried: no read of it failed.
bool OnlyWaiting(const FatFile& file, const SectorsMissing& missing)
{
    return missing.unreadable == 0 && missing.notTried > 0 && file.chainBreak == ChainBreak::None;
}

std::string RepeatLine(const FatFile& file)
{
    // Any repeat other than Loop is worded as a second path to the same directory.
    if (file.repeat == DirectoryRepeat::Loop)
        return "  directory " + file.path + " loops back to " + file.repeatOf +
               ": its files are listed there, once\n";
    return "  directory " + file.path + " is a second path to " + file.repeatOf +
           ": its files are listed there, once\n";
}

std::string DamageCountLine(int damaged, std::size_t lost)
{
    if (damaged == 0 && lost == 0)
        return "  no file or directory is damaged\n";
    std::string line = "  damage in all: " + std::to_string(damaged) +
                       (damaged == 1 ? " file or directory" : " files or directories");
    // lost is the number of sentences LostFromView gave, each a damaged part of the file system
    // that hides files.
    if (lost > 0)
        line += ", " + std::to_string(lost) +
                (lost == 1 ? " damaged part of the file system that hides files"
                           : " damaged parts of the file system that hide files");
    return line + "\n";
}

std::string WaitingCountLine(int waiting)
{
    // Empty when no file waits, so a report with no such file gets no line.
    if (waiting == 0)
        return "";
    return "  not read yet, for sectors not tried: " + std::to_string(waiting) +
           (waiting == 1 ? " file or directory\n" : " files or directories\n");
}

bool AnyFlagged(const std::vector<bool>& flags)
{
    return std::find(flags.begin(), flags.end(), true) != flags.end();
}
}  // namespace

std::vector<bool> UnreadableSectors(const RescueMap& map)
{
    // Every state but Finished counts as unreadable, untried sectors included; NotTriedSectors
    // lets callers tell those apart.
    std::vector<bool> unreadable(static_cast<std::size_t>(map.Sectors()));
    for (int n = 0; n < map.Sectors(); ++n)
        unreadable[static_cast<std::size_t>(n)] = map.State(n) != SectorState::Finished;
    return unreadable;
}

std::vector<bool> NotTriedSectors(const RescueMap& map)
{
    std::vector<bool> notTried(static_cast<std::size_t>(map.Sectors()));
    for (int n = 0; n < map.Sectors(); ++n)
        notTried[static_cast<std::size_t>(n)] = map.State(n) == SectorState::NonTried;
    return notTried;
}

std::string FileSystemDamageText(const std::vector<std::uint8_t>& image,
                                 const std::vector<bool>& unreadable)
{
    // With no not-tried flags, every missing sector is reported as unreadable and no file is
    // listed as waiting.
    return FileSystemDamageText(image, unreadable, {});
}

std::string FileSystemDamageText(const std::vector<std::uint8_t>& image,
                                 const std::vector<bool>& unreadable,
                                 const std::vector<bool>& notTried)
{
    Fat12Volume volume;
    std::string reason;
    // A volume that cannot be read yields one line with the reason and nothing more.
    if (!volume.Read(image, unreadable, reason))
        return "No FAT12 file system: " + reason + ".\n";
    std::string text = "FAT12 file system:\n";
    text += "  boot sector: " + HitText(volume.BootSectorHit());
    text += volume.LayoutAssumed() ? ", the standard layout of this disk size is assumed\n" : "\n";
    for (int k = 0; k < volume.FatCopies(); ++k) {
        text += "  FAT copy " + std::to_string(k + 1) + ": " + HitText(volume.FatCopyHit(k));
        // "read through the other copy" is added only when this copy was hit, no FAT sector is
        // lost in every copy, and another copy exists.
        if (volume.FatCopyHit(k) && volume.FatSectorsLost() == 0 && volume.FatCopies() > 1)
            text += ", read through the other copy";
        text += "\n";
    }
    if (volume.FatSectorsLost() > 0)
        text += "  FAT sectors unreadable in every copy: " + std::to_string(volume.FatSectorsLost()) +
                "\n";
    text += "  root directory: " + HitText(volume.RootDirectoryHit()) + "\n";
    for (const std::string& sentence : volume.LostFromView())
        text += "  " + sentence + "\n";
    int damaged = 0;
    int waiting = 0;
    for (const FatFile& file : volume.Files()) {
        const SectorsMissing missing = MissingOf(file, unreadable, notTried);
        // A damaged file whose missing sectors were all never tried, and whose chain is whole, is
        // listed and counted as waiting, not as damaged.
        if (file.damaged && OnlyWaiting(file, missing)) {
            text += WaitingFileLine(file, missing);
            ++waiting;
        } else if (file.damaged) {
            text += DamagedFileLine(file, missing);
            ++damaged;
        }
        // A repeated directory gets its own line whether or not it is damaged.
        if (file.repeat != DirectoryRepeat::None)
            text += RepeatLine(file);
    }
    text += DamageCountLine(damaged, volume.LostFromView().size());
    text += WaitingCountLine(waiting);
    // The reader counts free space without data, whether its reads failed
    // or were never tried.
    const std::string missingKind = AnyFlagged(notTried) ? "sectors not rescued (unreadable or not tried)"
                                                          : "unreadable sectors";
    // Where files are lost from view, a sector of theirs is in no file found.
    if (volume.UnreadableFreeSectors() > 0)
        text += "  " + missingKind +
                (volume.LostFromView().empty() ? " in no file (free space): "
                                               : " in no file found (free space, or files lost from "
                                                 "view): ") +
                std::to_string(volume.UnreadableFreeSectors()) + "\n";
    return text;
}

namespace {
// The lines of the sectors flagged in `flags` and not in `unless` (which
// may be empty), runs of a track or more in one line.
std::string RunsText(const DiskGeometry& geometry, const std::vector<bool>& flags,
                     const std::vector<bool>& unless, const SectorNotes& notes = {})
{
    const auto listed = [&](int n) {
        const auto at = static_cast<std::size_t>(n);
        // unless may be shorter or empty; past its end, nothing is excluded.
        return flags[at] && !(at < unless.size() && unless[at]);
    };
    std::string text;
    const int sectors = static_cast<int>(flags.size());
    for (int n = 0; n < sectors; ++n) {
        if (!listed(n))
            continue;
        // Extends the run over consecutive listed sectors; n then jumps to its end. Listed sectors
        // 40 to 43 give one RunLines call for 40 to 43.
        int last = n;
        while (last + 1 < sectors && listed(last + 1))
            ++last;
        text += RunLines(geometry, n, last, notes);
        n = last;
    }
    return text;
}

// The notes on sectors that were read, one line each; empty when none.
std::string ReadSectorNotesText(const RescueMap& map, const DiskGeometry& geometry,
                                const SectorNotes& notes)
{
    std::string lines;
    // Only notes on sectors now Finished are gathered here; a note whose sector lies outside the
    // map is skipped.
    for (const auto& [n, note] : notes)
        if (n >= 0 && n < map.Sectors() && map.State(n) == SectorState::Finished)
            lines += SectorLine(geometry, n, notes);
    return lines.empty() ? lines : "Notes on sectors read:\n" + lines;
}

bool AnyBytesKept(const SectorNotes& notes)
{
    for (const auto& entry : notes)
        if (entry.second.bytesKept)
            return true;
    return false;
}

// The report; `took` is " in 2 min 5 s" or empty.
std::string ReportText(const RescueMap& map, const DiskGeometry& geometry, const std::string& took,
                       const std::vector<std::uint8_t>& image, const SectorNotes& notes)
{
    const int rescued = map.Count(SectorState::Finished);
    // E.g. 2,870 of 2,880 sectors gives "1,469,440 of 1,474,560 bytes".
    std::string text = "Rescued " + Thousands(rescued) + " of " + Thousands(map.Sectors()) +
                       " sectors (" + Thousands(static_cast<long long>(rescued) * RescueMap::kSectorBytes) +
                       " of " + Thousands(map.Bytes()) + " bytes)" + took + ".\n";
    const std::vector<bool> unreadable = UnreadableSectors(map);
    const std::vector<bool> notTried = NotTriedSectors(map);
    // Everything not Finished is missing: untried, non-trimmed, non-scraped and bad sectors alike.
    const int missing = map.Sectors() - rescued;
    const std::string readNotes = ReadSectorNotesText(map, geometry, notes);
    // A full rescue ends with the read notes; no file system check is added.
    if (missing == 0)
        return text + "Every sector was read.\n" + readNotes;
    const int untried = map.Count(SectorState::NonTried);
    text += std::to_string(missing) + (missing == 1 ? " sector is" : " sectors are") +
            (AnyBytesKept(notes) ? " not rescued (zeros in the image, but for the bytes kept as said):"
                                 : " not rescued (zeros in the image):");
    // With nothing left untried, every missing sector goes in one list, with the drive's notes.
    if (untried == 0)
        return text + "\n" + RunsText(geometry, unreadable, {}, notes) + readNotes +
               FileSystemDamageText(image, unreadable, notTried);
    // A stopped rescue: what failed apart from what it never reached.
    text += " " + std::to_string(missing - untried) + " unreadable, " + std::to_string(untried) +
            " not tried (the rescue stopped before them)\n";
    // The Unreadable heading appears only when some missing sector was tried; 12 missing and 12
    // untried leave only the Not tried list.
    if (missing > untried)
        text += "Unreadable:\n" + RunsText(geometry, unreadable, notTried, notes);
    // Not-tried runs get no notes, so each run of a track or more collapses into one line.
    text += "Not tried:\n" + RunsText(geometry, notTried, {});
    return text + readNotes + FileSystemDamageText(image, unreadable, notTried);
}
}  // namespace

std::string RescueReportText(const RescueMap& map, const DiskGeometry& geometry, double seconds,
                             const std::vector<std::uint8_t>& image, const SectorNotes& notes)
{
    // The duration is rounded to whole seconds: 125.3 gives " in 2 min 5 s".
    return ReportText(map, geometry, " in " + DurationText(seconds), image, notes);
}

std::string MapReportText(const RescueMap& map, const DiskGeometry& geometry,
                          const std::vector<std::uint8_t>& image)
{
    // A map read from a file has no duration and no drive notes, so both are passed empty.
    return ReportText(map, geometry, "", image, {});
}
