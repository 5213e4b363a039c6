// The listing of the files on a disk image, for `mirvel-cli files`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line per file and directory: date and time, size (or <DIR>), the
// full path with long names, and "DAMAGED" after a file or directory that
// holds unreadable sectors; then a line of totals.  `unreadable` has one
// flag per sector (all false when there is no map).  Returns false, with a
// reason, when the image holds no FAT12 file system.
bool FileListingText(const std::vector<std::uint8_t>& image, const std::vector<bool>& unreadable,
                     std::string& text, std::string& error);
