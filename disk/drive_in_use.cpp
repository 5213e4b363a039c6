#include "disk/drive_in_use.h"

#include "disk/drive_option.h"

// The drive is named by DriveDisplayName, as every backend's busy message is.
std::string DriveInUseText(const std::string& drivePath)
{
    return "The drive " + DriveDisplayName(drivePath) +
           " is in use by another program (another Mirvel job, perhaps). Try again when it "
           "has finished.";
}
