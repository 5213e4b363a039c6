// The drive chooser's logic, shared by the dialog hosts: the list a person
// chooses from.  The hosts show the list, run the file dialog for
// "Other..." and keep the choice in the platform's settings.
#pragma once

#include "disk/drive_list.h"

#include <string>
#include <vector>

inline constexpr const char* kOtherDriveText = "Other...";
// The file dialog that "Other..." opens: any existing path, or a flux
// image by its name.
inline constexpr const char* kOtherDriveFilter =
    "Floppy drive or disk image (*)|*|Flux image (*.scp)|*.scp||";

struct DriveChoiceItem {
    std::string text;  // "A: (floppy drive)", "/dev/fd0 (floppy drive)", a path, "Other..."
    std::string path;  // the drive's path; empty for "Other..."
};

// The list: the system's drives, each with what it is; the drive in use
// first when it is none of them (a file standing in for a drive, a device
// the system did not list); "Other..." last.
std::vector<DriveChoiceItem> DriveChoiceItems(const std::vector<DriveEntry>& drives,
                                              const std::string& current);

// The position of the item of that path; -1 when there is none.
int DriveChoiceIndex(const std::vector<DriveChoiceItem>& items, const std::string& path);
