// The listing of the files on a disk image, for `mirvel-cli files`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FileListing {
    // One line per file and directory: date and time, size (or <DIR>), the
    // full path with long names (shown names, rescue/shown_name.h), and
    // "DAMAGED" after a file or directory that holds unreadable sectors or
    // whose chain breaks; "LOOPS BACK TO PATH" or "SAME AS PATH" after an
    // entry that leads to a directory listed at PATH.  Then a line of
    // totals, and a line "Damage: ..." for each unreadable part of the file
    // system that hides files.
    std::string text;
    // Files are lost from view (there are "Damage:" lines): the listing is
    // not all the disk holds.
    bool filesLost = false;
};

// Lists the files of `image`; `unreadable` has one flag per sector (all
// false when there is no map).  Returns false, with a reason, when the
// image holds no FAT12 file system.
bool MakeFileListing(const std::vector<std::uint8_t>& image, const std::vector<bool>& unreadable,
                     FileListing& listing, std::string& error);
