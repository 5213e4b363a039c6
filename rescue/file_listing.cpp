#include "rescue/file_listing.h"

#include "rescue/fat12_volume.h"

#include <cstdio>

bool FileListingText(const std::vector<std::uint8_t>& image, const std::vector<bool>& unreadable,
                     std::string& text, std::string& error)
{
    Fat12Volume volume;
    if (!volume.Read(image, unreadable, error))
        return false;
    int files = 0;
    int directories = 0;
    int damaged = 0;
    long long bytes = 0;
    text.clear();
    for (const FatFile& file : volume.Files()) {
        char size[24];
        if (file.directory)
            std::snprintf(size, sizeof size, "%10s", "<DIR>");
        else
            std::snprintf(size, sizeof size, "%10lu", static_cast<unsigned long>(file.size));
        text += FatDateTimeText(file.date, file.time) + "  " + size + "  " + file.path;
        text += file.damaged ? "  DAMAGED\n" : "\n";
        files += file.directory ? 0 : 1;
        directories += file.directory ? 1 : 0;
        damaged += file.damaged ? 1 : 0;
        bytes += file.directory ? 0 : file.size;
    }
    text += std::to_string(files) + " files, " + std::to_string(directories) + " directories, " +
            std::to_string(bytes) + " bytes";
    text += damaged > 0 ? "; " + std::to_string(damaged) + " damaged\n" : "\n";
    return true;
}
