/*
 * Runs the toolkit's save-form file dialog for a request, after turning the bar-separated filter
 * into the toolkit's ";;"-joined form.
 */
#include "app/qt/file_dialog.h"

#include <QFileDialog>
#include <QStringList>

QString ToolkitFilterOf(const QString& barSeparatedFilter)
{
    const QStringList parts = barSeparatedFilter.split('|');
    QStringList entries;
    // Parts are read two by two. An empty description ends the list, and a lone trailing part is
    // dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        const QString pattern = parts[i + 1];
        // The bracketed pattern is added only when it is missing, so "Image file (*.img)" stays
        // unchanged.
        entries << (parts[i].contains("(" + pattern + ")") ? parts[i]
                                                           : parts[i] + " (" + pattern + ")");
    }
    return entries.join(";;");
}

QString RunSaveFileDialog(const FileDialogRequest& request)
{
    QFileDialog dialog(request.owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ToolkitFilterOf(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Choosing an existing file asks nothing: the Write group picks the image
    // to open through this same form.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // A cancel, or an accept with no file selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
