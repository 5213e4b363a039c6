// The main dialog's four commands: the two Browse commands, Start and Write.
#include "app/qt/diskimage_dlg.h"

#include "controls/qt/image_button.h"
#include "jobs/control_ids.h"
#include "jobs/read_job.h"
#include "jobs/save_kind.h"
#include "jobs/write_job.h"

#include <system_error>

namespace {
constexpr const char* kSaveFilter =
    "Image file (*.img)|*.img|Compressed Image (*.cim)|*.cim|Self Extracting Image (*.exe)|*.exe|";
constexpr const char* kOpenFilter = "Image file (*.img)|*.img|Compressed Image (*.cim)|*.cim||";
}  // namespace

void CDiskImageDlg::SetBrowseControlsEnabled(bool on)
{
    for (int id : {kIdOpenPath, kIdSavePath, kIdBrowseOpen, kIdBrowseSave})
        GetDlgItem(id)->setEnabled(on);
}

// Runs the file dialog with the Browse controls disabled; a cancelled dialog
// gives an empty path, which clears the earlier choice.
QString CDiskImageDlg::AskForPath(const char* filter)
{
    SetBrowseControlsEnabled(false);
    return m_fileDialogRunner(FileDialogRequest{filter, "img", this});
}

void CDiskImageDlg::OnBrowseSave()
{
    const QString path = AskForPath(kSaveFilter);
    m_strSavePath = path.toStdString();
    ApplySaveExtensionRule(*this, m_strSavePath);
    UpdateData(false);
    SetBrowseControlsEnabled(true);
}

void CDiskImageDlg::OnBrowseOpen()
{
    const QString path = AskForPath(kOpenFilter);
    m_strOpenPath = path.toStdString();
    UpdateData(false);
    SetBrowseControlsEnabled(true);
}

void CDiskImageDlg::OnStart()
{
    UpdateData(true);
    OnJobButton(JobKind::Read, m_strSavePath);
}

void CDiskImageDlg::OnWrite()
{
    OnJobButton(JobKind::Write, m_strOpenPath);
}

// An empty path only shows a message; while a job is alive (also after an
// earlier Cancel) a click asks it to stop and starts nothing; otherwise the
// click launches the kind's job.
void CDiskImageDlg::OnJobButton(JobKind kind, const std::string& path)
{
    if (path.empty()) {
        ShowMessage("Please Select a path first!", "Error");
        return;
    }
    if (m_bRunning != 0 || m_jobAlive) {
        m_bRunning = 0;
        return;
    }
    LaunchJob(kind);
}

// Disables the kind's lock set, makes its button "Cancel", raises the
// running flag and starts the worker.  A worker that cannot start restores
// the dialog at once.
void CDiskImageDlg::LaunchJob(JobKind kind)
{
    for (int id : LockSetOf(kind))
        if (id != (kind == JobKind::Read ? kIdStart : kIdWrite))
            GetDlgItem(id)->setEnabled(false);
    SetJobButton(kind, JobButtonState::Busy);
    m_bRunning = 1;
    m_jobAlive = true;
    try {
        m_worker = std::thread([this, kind] {
            if (kind == JobKind::Read)
                ReadDiskThreadProc(this);
            else
                WriteDiskThreadProc(this);
            QMetaObject::invokeMethod(this, &CDiskImageDlg::OnJobFinished, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        m_jobAlive = false;
        RestoreAfterJob(kind);
    }
}

void CDiskImageDlg::OnJobFinished()
{
    m_worker.join();
    m_jobAlive = false;
    emit jobFinished();
    if (m_pendingClose) {
        const int result = *m_pendingClose;
        m_pendingClose.reset();
        QDialog::done(result);
    }
}

// Closing while a job runs asks the job to stop and closes once it has
// ended, so the dialog never goes away under its worker.
void CDiskImageDlg::done(int result)
{
    if (m_jobAlive) {
        m_bRunning = 0;
        m_pendingClose = result;
        return;
    }
    QDialog::done(result);
}
