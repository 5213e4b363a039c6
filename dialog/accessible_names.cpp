/*
 * Gives control numbers and icon resource numbers their accessible names, through a scan of a
 * fixed table and through a switch.
 */
#include "dialog/accessible_names.h"

#include "dialog/control_ids.h"
#include "dialog/dialog_template.h"

namespace {
struct NamedControl {
    int id;
    const char* name;
};

// Controls absent from this table get nullptr, as does any unknown number.
constexpr NamedControl kNames[] = {
    {kIdBrowseSave, "Browse for the image to save"},
    {kIdSavePath, "Save image as"},
    {kIdCompressed, "Compressed"},
    {kIdBrowseOpen, "Browse for the image to write"},
    {kIdOpenPath, "Open image file"},
    {kIdStatus, "Status"},
    {kIdProgress, "Progress"},
    {kIdDriveChooser, "Drive"},
};
}  // namespace

const char* AccessibleNameOf(int controlId)
{
    for (const NamedControl& control : kNames)
        if (control.id == controlId)
            return control.name;
    return nullptr;
}

// The static icons show which way the data go in each group.
const char* AccessibleIconName(unsigned iconId)
{
    // ResourceNumber must yield a constant here, since case labels require one.
    switch (iconId) {
    case ResourceNumber(DialogIcon::FileToDisk):
        return "From the image file to the disk";
    case ResourceNumber(DialogIcon::DiskToFile):
        return "From the disk to the image file";
    default:
        return nullptr;
    }
}
