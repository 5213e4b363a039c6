/*
 * Builds the drive chooser's list and finds a path's place in it. Drives are compared by display
 * name, so two spellings of one drive count as the same.
 */
#include "dialog/drive_choice.h"

#include "disk/drive_option.h"

namespace {
// Two names of one drive: "\\\\.\\a:" and "\\\\.\\A:" on Windows.
bool SameDrive(const std::string& a, const std::string& b)
{
    return DriveDisplayName(a) == DriveDisplayName(b);
}
}  // namespace

std::vector<DriveChoiceItem> DriveChoiceItems(const std::vector<DriveEntry>& drives,
                                              const std::string& current)
{
    std::vector<DriveChoiceItem> items;
    bool currentListed = false;
    for (const DriveEntry& drive : drives) {
        items.push_back({DriveDisplayName(drive.path) + " (" + drive.description + ")", drive.path});
        currentListed |= SameDrive(drive.path, current);
    }
    // An unlisted current drive goes first, showing only its display name.
    if (!currentListed)
        items.insert(items.begin(), {DriveDisplayName(current), current});
    items.push_back({kOtherDriveText, {}});
    return items;
}

int DriveChoiceIndex(const std::vector<DriveChoiceItem>& items, const std::string& path)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].path.empty() == path.empty() && SameDrive(items[i].path, path))
            return static_cast<int>(i);
    return -1;
}
