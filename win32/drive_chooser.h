// The drive chooser of the Win32 dialog: a drop-down list beside "Dri&ve:",
// where the Qt dialog has its chooser, with the drives Windows reports,
// the drive in use and "Other..." (dialog/drive_choice.h).  A choice takes
// effect at once and is remembered for the next start (dialog_settings.h);
// "Other..." asks for any path with the file dialog.
//
// A selection counts when the list closes on it or when it changes while
// the list is closed (arrow keys, typing); moving through the open list
// changes nothing.  The choice is acted on after the list's own message has
// returned, so that a file dialog never runs inside the list's handling.
#pragma once

#include "dialog/drive_choice.h"
#include "dialog/dialog_host.h"
#include "disk/drive_name.h"

#include <windows.h>

#include <functional>
#include <vector>

class CDriveChooser {
public:
    using PathAsker = std::function<FileChoice()>;
    using Poster = std::function<void(std::function<void()>)>;

    // Takes over the combo box: fills it, and from then on shows and
    // changes `drive` (the dialog's setting, which must outlive the
    // chooser), asks askForPath for "Other..." and hands its work to post
    // (the dialog's thread, later).
    void Attach(HWND combo, DriveName& drive, PathAsker askForPath, Poster post);

    HWND Handle() const { return m_combo; }

    // Fills the list again with the drive in use selected.
    void Refresh();

    // A notification (CBN_...) of the combo box, from the dialog's WM_COMMAND.
    void OnNotify(WORD notification);

private:
    void ActOnSelection();
    void Choose(const std::string& path);

    HWND m_combo = nullptr;
    DriveName* m_drive = nullptr;
    PathAsker m_askForPath;
    Poster m_post;
    std::vector<DriveChoiceItem> m_items;
    bool m_actionPending = false;
};
