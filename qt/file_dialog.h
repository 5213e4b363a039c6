// The file dialogs of the two Browse commands and of "Other..." in the
// drive list, behind a seam so that tests can answer them: the toolkit's
// file dialog in its save form, or in its open form for a file that must
// exist.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

struct FileDialogRequest {
    // Entries separated by "|", pairs of description and pattern, as in
    // "Image file (*.img)|*.img|Compressed Image (*.cim)|*.cim||".
    QString filter;
    QString defaultSuffix;  // without its dot, e.g. "img"
    QWidget* owner = nullptr;
    bool mustExist = false;  // the open form: only an existing file is accepted
    QString startDirectory = {};  // empty: the toolkit's choice
    QString proposedName = {};    // the file name chosen as the dialog opens; empty for none
};

struct FileDialogAnswer {
    // A bare path answers as if the first filter were still chosen.
    FileDialogAnswer(QString chosenPath = {}, int chosenFilter = -1)
        : path(std::move(chosenPath)), filterIndex(chosenFilter)
    {
    }
    QString path;          // empty when the dialog was cancelled
    int filterIndex = -1;  // the filter entry chosen last (0-based), -1 unknown
};

// Runs the dialog and returns the person's choice.
using FileDialogRunner = std::function<FileDialogAnswer(const FileDialogRequest&)>;

// The toolkit's own file dialog: the save form, or the open form when the
// request asks for an existing file.
FileDialogAnswer RunToolkitFileDialog(const FileDialogRequest& request);

