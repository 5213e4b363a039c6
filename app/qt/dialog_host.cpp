// The main dialog as the host of the shared dialog logic: its file dialogs,
// data exchange, focus, the hand-over to its thread and its end.
#include "app/qt/diskimage_dlg.h"

#include "app/qt/drive_chooser.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

FileChoice CDiskImageDlg::RunFileDialog(const FileChoiceRequest& request)
{
    const FileDialogAnswer answer = m_fileDialogRunner(
        FileDialogRequest{.filter = QString::fromStdString(request.filter),
                          .defaultSuffix = QString::fromStdString(request.defaultExtension),
                          .owner = this});
    return {answer.path.toStdString(), answer.filterIndex};
}

DialogControlValues CDiskImageDlg::ReadControlValues() const
{
    return {m_editSavePath->text().toStdString(), m_editOpenPath->text().toStdString(),
            m_checkCompressed->isChecked(), m_status->text().toStdString()};
}

void CDiskImageDlg::ShowControlValues(const DialogControlValues& values)
{
    m_editSavePath->setText(QString::fromStdString(values.savePath));
    m_editOpenPath->setText(QString::fromStdString(values.openPath));
    m_checkCompressed->setChecked(values.compressed);
    m_status->setText(QString::fromStdString(values.status));
}

// Also takes the keyboard back to the dialog: without a window manager
// nothing else does so after a file dialog has closed.
void CDiskImageDlg::FocusControl(int controlId)
{
    if (isVisible())
        activateWindow();
    if (QWidget* control = GetDlgItem(controlId))
        control->setFocus(Qt::OtherFocusReason);
}

void CDiskImageDlg::PostToDialogThread(std::function<void()> task)
{
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void CDiskImageDlg::EndDialog(int result)
{
    QDialog::done(result);
}

void CDiskImageDlg::OnJobEnded()
{
    m_driveChooser->setEnabled(true);
    emit jobFinished();
}

// Escape, the close box and "&Done" all arrive here.
void CDiskImageDlg::done(int result)
{
    if (m_commands.RequestClose(result))
        QDialog::done(result);
}
