#include "qt/file_dialog.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

namespace {
// One entry of the toolkit's filter: the description with its patterns in
// parentheses, separated by spaces.  The shared filter separates a pattern
// list by ";", as Windows does; Qt would take "*.img;*.ima" for one pattern
// that no file matches.
QString ToolkitFilterEntry(const QString& description, const QString& patterns)
{
    QString spaced = patterns;
    spaced.replace(';', ' ');
    const QString shown = "(" + patterns + ")";
    if (description.contains(shown))
        return QString(description).replace(shown, "(" + spaced + ")");
    return description + " (" + spaced + ")";
}

QStringList ToolkitFilterEntries(const QString& barSeparatedFilter)
{
    const QStringList parts = barSeparatedFilter.split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        entries << ToolkitFilterEntry(parts[i], parts[i + 1]);
    }
    return entries;
}

// "*.cim" of "Compressed Image (*.cim)" gives "cim"; empty for no single
// extension.
QString SuffixOfEntry(const QString& entry)
{
    const int open = entry.lastIndexOf("(*.");
    const int close = entry.lastIndexOf(')');
    if (open < 0 || close < open + 3)
        return {};
    const QString suffix = entry.mid(open + 3, close - open - 3);
    return suffix.contains(QRegularExpression("[*?. ;]")) ? QString() : suffix;
}
}  // namespace

FileDialogAnswer RunToolkitFileDialog(const FileDialogRequest& request)
{
    const QStringList entries = ToolkitFilterEntries(request.filter);
    QFileDialog dialog(request.owner, QString(), request.startDirectory);
    dialog.setAcceptMode(request.mustExist ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Device nodes count as "system" files; a drive is one.
    if (request.mustExist)
        dialog.setFilter(dialog.filter() | QDir::System);
    dialog.setNameFilters(entries);
    if (!request.proposedName.isEmpty())
        dialog.selectFile(request.proposedName);
    if (!request.mustExist) {
        dialog.setDefaultSuffix(request.defaultSuffix);
        // A bare name takes the extension of the filter chosen, not always
        // the first one's.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &request](const QString& entry) {
                             const QString suffix = SuffixOfEntry(entry);
                             dialog.setDefaultSuffix(suffix.isEmpty() ? request.defaultSuffix : suffix);
                         });
    }
    // Choosing an existing name asks nothing here: the dialog logic asks
    // before a read replaces the file, whichever way its name was chosen.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().constFirst(), int(entries.indexOf(dialog.selectedNameFilter()))};
}
