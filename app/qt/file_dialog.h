// The file dialogs of the two Browse commands, behind a seam so that tests
// can answer them.  Both are the save form of the toolkit's file dialog.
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
};

// Runs the dialog and returns the chosen path; empty when it was cancelled.
using FileDialogRunner = std::function<QString(const FileDialogRequest&)>;

// The toolkit's own save dialog.
QString RunSaveFileDialog(const FileDialogRequest& request);

// "A (*.a)|*.a|B (*.b)|*.b|" in the toolkit's form, "A (*.a);;B (*.b)".
QString ToolkitFilterOf(const QString& barSeparatedFilter);
