// The main dialog as the host of the shared dialog logic: its file dialogs,
// data exchange, focus, the hand-over to its thread and its end.
#include "qt/diskimage_dlg.h"

#include "qt/dialog_settings.h"
#include "qt/drive_chooser.h"
#include "qt/rescue_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

FileChoice CDiskImageDlg::RunFileDialog(const FileChoiceRequest& request)
{
    const FileDialogAnswer answer = m_fileDialogRunner(
        FileDialogRequest{.filter = QString::fromStdString(request.filter),
                          .defaultSuffix = QString::fromStdString(request.defaultExtension),
                          .owner = this,
                          .mustExist = request.purpose == FileChoicePurpose::ExistingImage,
                          .startDirectory = QString::fromStdString(request.startFolder),
                          .proposedName = QString::fromStdString(request.proposedName)});
    return {answer.path.toStdString(), answer.filterIndex};
}

DialogControlValues CDiskImageDlg::ReadControlValues() const
{
    return {m_editSavePath->text().toStdString(), m_editOpenPath->text().toStdString(),
            m_checkCompressed->isChecked(), m_status->text().toStdString(),
            m_checkVerifyAfterWrite->isChecked()};
}

void CDiskImageDlg::ShowControlValues(const DialogControlValues& values)
{
    m_editSavePath->setText(QString::fromStdString(values.savePath));
    m_editOpenPath->setText(QString::fromStdString(values.openPath));
    m_checkCompressed->setChecked(values.compressed);
    m_status->setText(QString::fromStdString(values.status));
    m_checkVerifyAfterWrite->setChecked(values.verifyAfterWrite);
}

void CDiskImageDlg::RememberVerifyAfterWrite(bool on)
{
    ::RememberVerifyAfterWrite(on);
}

// Made at its first use, and kept for the next.
CRescueDlg& CDiskImageDlg::RescueDlg()
{
    if (m_rescueDlg != nullptr)
        return *m_rescueDlg;
    m_rescueDlg = new CRescueDlg(this);
    connect(m_rescueDlg, &CRescueDlg::stopRequested, this, [this] { m_commands.OnStopRescue(); });
    connect(m_rescueDlg, &CRescueDlg::resumeRequested, this,
            [this](const QString& image, const QString&) { m_commands.OnResumeRescue(image.toStdString()); });
    // Not every window system hands the keyboard back to the dialog when
    // the window goes.
    connect(m_rescueDlg, &QDialog::finished, this, [this] {
        if (isVisible())
            activateWindow();
    });
    return *m_rescueDlg;
}

RescueMapListener& CDiskImageDlg::OpenRescueWindow(const std::string& imagePath,
                                                   const std::string& mapPath)
{
    CRescueDlg& window = RescueDlg();
    RescueMapListener& listener = window.StartLive(imagePath, mapPath);
    window.show();
    window.raise();
    window.activateWindow();
    window.CloseButton()->setFocus(Qt::OtherFocusReason);
    return listener;
}

// Shown beside the dialog, which keeps the keyboard for its question.
void CDiskImageDlg::ShowRescueMap(const std::string& imagePath, const std::string& mapPath)
{
    std::string error;
    CRescueDlg& window = RescueDlg();
    if (!window.OpenMap(imagePath, mapPath, error))
        return;
    window.show();
}

// A window the person closed during the rescue stays closed; one still
// open takes the keyboard, its report in view, on Resume where the rescue
// can go on and else on Close (Stop, which had it, reads Close now).
void CDiskImageDlg::ShowRescueEnded(bool complete, const std::string& report)
{
    if (m_rescueDlg == nullptr)
        return;
    m_rescueDlg->Ended(complete, report);
    if (m_rescueDlg->isVisible()) {
        m_rescueDlg->raise();
        m_rescueDlg->activateWindow();
        QPushButton* resume = m_rescueDlg->ResumeButton();
        (resume->isEnabled() ? resume : m_rescueDlg->CloseButton())->setFocus(Qt::OtherFocusReason);
    }
}

// A warning with No as the default and Escape button: Enter, Space and
// Escape on the box as it opens all answer No.
bool CDiskImageDlg::AskYesNo(const std::string& text, const std::string& caption)
{
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    const int answer = box.exec();
    // Not every window system hands the keyboard back to the owner.
    if (isVisible())
        activateWindow();
    return answer == QMessageBox::Yes;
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
