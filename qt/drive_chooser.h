// The drive the dialog works on, shown where the template has its credits
// line, with the drives the system has to choose from and "Other..." for any
// path (a regular file standing in for a drive included).  A choice takes
// effect at once and is remembered for the next start.
#pragma once

#include "dialog/drive_choice.h"
#include "qt/file_dialog.h"
#include "disk/drive_name.h"

#include <QWidget>
#include <string>

class QComboBox;

class CDriveChooser : public QWidget {
    Q_OBJECT
public:
    // Shows and changes `drive`, the dialog's setting, which must outlive
    // the chooser; askForPath answers "Other..." (tests replace it through
    // the dialog).
    CDriveChooser(const QString& label, QWidget* parent, DriveName& drive,
                  std::function<FileDialogAnswer(const FileDialogRequest&)> askForPath);

    QComboBox* Combo() const { return m_combo; }

    // Fills the list again (DriveChoiceItems): the system's drives, the
    // drive in use, "Other...".
    void Refresh();

signals:
    void DriveChosen(const QString& path);

private:
    void OnActivated(int index);
    void Choose(const QString& path);

    QComboBox* m_combo;
    DriveName& m_drive;
    std::function<FileDialogAnswer(const FileDialogRequest&)> m_askForPath;
};
