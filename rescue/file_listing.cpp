/*
 * Builds the text of a file listing from a disk image. MakeFileListing first reads the image and
 * its per-sector unreadable flags as a FAT12 volume and gives up with that reader's error when
 * this fails. It then writes one line per entry through EntryLine and keeps running totals. It
 * ends with a totals line and one "Damage:" line for each sentence from LostFromView.
 */
#include "rescue/file_listing.h"

#include "rescue/fat12_volume.h"

#include <cstdio>

namespace {
std::string EntryLine(const FatFile& file)
{
    char size[24];
    if (file.directory)
        std::snprintf(size, sizeof size, "%10s", "<DIR>");
    else
        std::snprintf(size, sizeof size, "%10lu", static_cast<unsigned long>(file.size));
    // The size field is right-aligned in ten columns, so a 512-byte file shows as "       512" and
    // a directory as "     <DIR>".
    std::string line = FatDateTimeText(file.date, file.time) + "  " + size + "  " + file.path;
    if (file.damaged)
        line += "  DAMAGED";
    if (file.repeat == DirectoryRepeat::Loop)
        line += "  LOOPS BACK TO " + file.repeatOf;
    if (file.repeat == DirectoryRepeat::SecondPath)
        line += "  SAME AS " + file.repeatOf;
    return line + "\n";
}

// "; 2 loops" and the like, or nothing for none.
std::string CountText(int count, const char* one, const char* many)
{
    // For example, a count of 2 with "loop" and "loops" gives "; 2 loops", and 0 gives "". Damage
    // uses the same word for one and for many.
    return count > 0 ? "; " + std::to_string(count) + " " + (count == 1 ? one : many) : "";
}
}  // namespace

bool MakeFileListing(const std::vector<std::uint8_t>& image, const std::vector<bool>& unreadable,
                     FileListing& listing, std::string& error)
{
    Fat12Volume volume;
    if (!volume.Read(image, unreadable, error))
        return false;
    int files = 0;
    int directories = 0;
    int damaged = 0;
    int loops = 0;
    int secondPaths = 0;
    long long bytes = 0;
    listing.text.clear();
    for (const FatFile& file : volume.Files()) {
        listing.text += EntryLine(file);
        const bool repeat = file.repeat != DirectoryRepeat::None;
        files += file.directory ? 0 : 1;
        // An entry marked Loop or SecondPath still gets its line but is left out of the directory
        // count.
        directories += file.directory && !repeat ? 1 : 0;
        damaged += file.damaged ? 1 : 0;
        loops += file.repeat == DirectoryRepeat::Loop ? 1 : 0;
        secondPaths += file.repeat == DirectoryRepeat::SecondPath ? 1 : 0;
        // The byte total is a long long, so a disk full of files cannot overflow an int sum.
        bytes += file.directory ? 0 : file.size;
    }
    const int lost = static_cast<int>(volume.LostFromView().size());
    listing.text += std::to_string(files) + " files, " + std::to_string(directories) + " directories, " +
                    std::to_string(bytes) + " bytes" + CountText(damaged, "damaged", "damaged") +
                    CountText(loops, "loop", "loops") +
                    CountText(secondPaths, "second path", "second paths") +
                    CountText(lost, "damaged part hides files", "damaged parts hide files") + "\n";
    for (const std::string& sentence : volume.LostFromView())
        listing.text += "Damage: " + sentence + "\n";
    // This is true exactly when at least one "Damage:" line was written above.
    listing.filesLost = lost > 0;
    return true;
}
