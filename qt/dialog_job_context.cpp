// The main dialog as the jobs' context.  Each operation may come from a
// job's worker thread; it is handed to the dialog's thread and returns once
// it has taken effect there.
#include "qt/diskimage_dlg.h"

#include "dialog/control_ids.h"
#include "dialog/dialog_template.h"
#include "qt/drive_chooser.h"
#include "qt/controls/image_button.h"
#include "qt/controls/shaded_progress_ctrl.h"

#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <QWindow>
#include <future>

template <typename F>
void CDiskImageDlg::OnGuiThread(F&& f)
{
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

void CDiskImageDlg::SetStatus(const std::string& text)
{
    OnGuiThread([this, text] { m_commands.SetStatusText(text); });
}

void CDiskImageDlg::SetTitle(const std::string& text)
{
    OnGuiThread([this, text] { setWindowTitle(QString::fromStdString(text)); });
}

void CDiskImageDlg::SetProgressRange(int low, int high)
{
    OnGuiThread([this, low, high] { m_progress->setRange(low, high); });
}

void CDiskImageDlg::SetProgressPos(int position)
{
    OnGuiThread([this, position] { m_progress->setValue(position); });
}

void CDiskImageDlg::SetBusy(bool on)
{
    OnGuiThread([this, on] { m_progress->SetIndeterminate(on ? 1 : 0); });
}

void CDiskImageDlg::ShowMessage(const std::string& text, const std::string& caption)
{
    OnGuiThread([this, text, caption] {
        ShowBoxOnGuiThread(QString::fromStdString(text), QString::fromStdString(caption), {});
    });
}

void CDiskImageDlg::ShowCompletion(const std::string& text, const std::string& caption,
                                   const std::string& sha256)
{
    OnGuiThread([this, text, caption, sha256] {
        ShowBoxOnGuiThread(QString::fromStdString(text), QString::fromStdString(caption),
                           QString::fromStdString(DiskHashLine(sha256)));
    });
}

// A box owned by the dialog; detail, when not empty, stands below the text
// and can be selected with the mouse and copied (Ctrl+C copies the whole
// box, as in every message box).  The keyboard stays with the OK button.
void CDiskImageDlg::ShowBoxOnGuiThread(const QString& text, const QString& caption,
                                       const QString& detail)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, this);
    if (!detail.isEmpty()) {
        box.setInformativeText(detail);
        if (auto* label = box.findChild<QLabel*>("qt_msgbox_informativelabel"))
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    box.exec();
    // Not every window system hands the keyboard back to the owner.
    if (isVisible())
        activateWindow();
}

bool CDiskImageDlg::OfferRescue(const std::string& text, const std::string& caption)
{
    bool yes = false;
    OnGuiThread([this, &text, &caption, &yes] { yes = AskYesNo(text, caption); });
    return yes;
}

void CDiskImageDlg::EnableControl(int controlId, bool on)
{
    OnGuiThread([this, controlId, on] {
        if (QWidget* control = GetDlgItem(controlId))
            control->setEnabled(on);
        m_commands.OnControlEnabled(controlId, on);
    });
}

void CDiskImageDlg::SetJobButton(JobKind kind, JobButtonState state)
{
    OnGuiThread([this, kind, state] {
        CImageButton* button = kind == JobKind::Read ? m_btnStart : m_btnWrite;
        const bool busy = state == JobButtonState::Busy;
        button->setText(busy ? kBusyCaption : IdleCaption(kind));
        const ImageButtonLook& look = *ImageButtonLookOf(kind == JobKind::Read ? kIdStart : kIdWrite);
        button->LoadIconPair(ResourceNumber(busy ? look.busyIcon : look.idleIcon), IB_OUT_GRAY);
        // The drive stays as it is from the launch until the worker has
        // ended (OnJobEnded).
        if (busy)
            m_driveChooser->setEnabled(false);
    });
}

void CDiskImageDlg::ShowSystemError(const std::string& text)
{
    ShowOwnerlessOnGuiThread(QString::fromStdString(text), kSystemErrorCaption);
}

// A message that belongs to no window.  The job that asked for it waits
// until it is dismissed.  The dialog runs application-modal, so the box is
// application-modal too: a box that is not would be blocked by the dialog
// and could never be answered.  It stays above the dialog (its transient
// parent) so that a window manager cannot hide it behind, and takes the
// keyboard, so that Enter or Escape answer it.
void CDiskImageDlg::ShowOwnerlessOnGuiThread(const QString& text, const QString& caption)
{
    auto dismissed = std::make_shared<std::promise<void>>();
    std::future<void> waitForDismissal = dismissed->get_future();
    const bool fromWorker = QThread::currentThread() != thread();
    QMetaObject::invokeMethod(
        this,
        [this, text, caption, dismissed] {
            auto* box = new QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::ApplicationModal);
            box->setEscapeButton(QMessageBox::Ok);
            // The dialog takes the keyboard back, as from a box it owned.
            QObject::connect(box, &QMessageBox::finished, this, [this, dismissed] {
                if (isVisible())
                    activateWindow();
                dismissed->set_value();
            });
            box->winId();
            if (QWindow* dialogWindow = windowHandle())
                box->windowHandle()->setTransientParent(dialogWindow);
            box->show();
            box->raise();
            box->activateWindow();
        },
        Qt::QueuedConnection);
    if (fromWorker)
        waitForDismissal.wait();
}
