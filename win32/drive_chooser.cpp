/*
 * Keeps a combo box in step with the dialog's drive. Attach stores the combo, the drive, the file
 * asker and the poster, then fills the list. A notification that counts as a choice is posted to
 * run later. ActOnSelection then reads the selected entry and asks for a path when the entry has
 * none. Choose makes that path the drive, remembers it and refills the list.
 */
#include "win32/drive_chooser.h"

#include "win32/dialog_settings.h"

void CDriveChooser::Attach(HWND combo, DriveName& drive, PathAsker askForPath, Poster post)
{
    m_combo = combo;
    m_drive = &drive;
    m_askForPath = std::move(askForPath);
    m_post = std::move(post);
    Refresh();
}

void CDriveChooser::Refresh()
{
    m_items = DriveChoiceItems(ListFloppyDrives(), m_drive->path);
    SendMessageA(m_combo, CB_RESETCONTENT, 0, 0);
    for (const DriveChoiceItem& item : m_items)
        SendMessageA(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
    SendMessageA(m_combo, CB_SETCURSEL, static_cast<WPARAM>(DriveChoiceIndex(m_items, m_drive->path)), 0);
}

void CDriveChooser::OnNotify(WORD notification)
{
    const bool listOpen = SendMessageA(m_combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
    const bool chosen = notification == CBN_SELENDOK || (notification == CBN_SELCHANGE && !listOpen);
    // Cancelling the open list puts the selection back on the drive in use.
    if (notification == CBN_SELENDCANCEL) {
        SendMessageA(m_combo, CB_SETCURSEL, static_cast<WPARAM>(DriveChoiceIndex(m_items, m_drive->path)), 0);
        return;
    }
    // m_actionPending lets only one posted action wait at a time; a second notification before it
    // runs adds none.
    if (!chosen || m_actionPending)
        return;
    m_actionPending = true;
    m_post([this] {
        m_actionPending = false;
        ActOnSelection();
    });
}

void CDriveChooser::ActOnSelection()
{
    const LRESULT index = SendMessageA(m_combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative CB_ERR when nothing is selected.
    if (index < 0 || static_cast<std::size_t>(index) >= m_items.size())
        return;
    std::string path = m_items[static_cast<std::size_t>(index)].path;
    if (path == m_drive->path)
        return;
    if (path.empty())
        path = m_askForPath().path;
    // An empty path here means the file dialog was cancelled, so the selection returns to the
    // drive in use.
    if (path.empty()) {
        SendMessageA(m_combo, CB_SETCURSEL, static_cast<WPARAM>(DriveChoiceIndex(m_items, m_drive->path)), 0);
        return;
    }
    Choose(path);
}

// A drive letter typed into the file dialog stands for its volume.
void CDriveChooser::Choose(const std::string& path)
{
    *m_drive = DriveAtPath(PlatformDrivePath(path));
    RememberDrivePath(m_drive->path);
    Refresh();
}
