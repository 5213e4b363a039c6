/*
 * Holds the main dialog's controls as one constant table in template order. MainDialogTemplate
 * hands out a view of that static array for the host to build the dialog from.
 */
#include "app/qt/dialog_template.h"

#include "jobs/control_ids.h"

namespace {

// Each row gives kind, number, caption, icon number, then x, y, width and height. The progress bar
// covers the same 14,137,163,12 rectangle as the frame before it. The status line spans 318 of the
// 320 units.
constexpr DialogControl kControls[] = {
    {ControlKind::SunkenStatus, kIdStatus, "Ready...", 0, 1, 175, 318, 10},
    {ControlKind::StaticFrame, 0, "", 0, 14, 137, 163, 12},
    {ControlKind::StaticText, 0, "Save Image as:", 0, 55, 13, 71, 8},
    {ControlKind::StaticText, 0, "Open Image File:", 0, 54, 80, 78, 8},
    {ControlKind::GroupBox, 0, "&Read", 0, 12, 6, 294, 60},
    {ControlKind::PushButton, kIdBrowseSave, "&Browse", 0, 245, 22, 50, 15},
    {ControlKind::Edit, kIdSavePath, "", 0, 54, 23, 180, 12},
    {ControlKind::CheckBox, kIdCompressed, "&Compressed", 0, 53, 38, 56, 8},
    {ControlKind::GroupBox, 0, "&Write", 0, 12, 72, 294, 60},
    {ControlKind::PushButton, kIdBrowseOpen, "&Browse", 0, 246, 90, 50, 15},
    {ControlKind::Edit, kIdOpenPath, "", 0, 54, 91, 180, 12},
    {ControlKind::DefaultPushButton, kIdOk, "&Done", 0, 188, 136, 50, 15},
    {ControlKind::ProgressBar, kIdProgress, "", 0, 14, 137, 163, 12},
    {ControlKind::ImageButton, kIdStart, "&Start", 0, 245, 43, 50, 15},
    {ControlKind::ImageButton, kIdWrite, "W&rite", 0, 246, 108, 50, 15},
    {ControlKind::StaticIcon, 0, "", 131, 22, 105, 20, 20},
    {ControlKind::StaticIcon, 0, "", 132, 21, 39, 20, 20},
    {ControlKind::DriveChooser, kIdDriveChooser, "Dri&ve:", 0, 7, 156, 146, 16},
    {ControlKind::ImageButton, kIdHomepage, "Homepage", 0, 247, 136, 58, 36},
};
}  // namespace

std::span<const DialogControl> MainDialogTemplate()
{
    // The span refers to static storage, so it stays valid for the program's whole run.
    return kControls;
}
