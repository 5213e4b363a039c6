#include "app/dialog_commands.h"

#include "app/dialog_template.h"
#include "app/file_choice.h"
#include "disk/drive_option.h"
#include "disk/sector_layer.h"
#include "jobs/control_ids.h"
#include "jobs/read_job.h"
#include "jobs/save_kind.h"
#include "jobs/write_job.h"

#include <system_error>

std::string ConfirmWriteText(const std::string& imagePath, const std::string& drivePath)
{
    return "Write the image\n" + imagePath + "\nonto the disk in drive " +
           DriveDisplayName(drivePath) + "?\n\nEverything on that disk will be replaced.";
}

CDialogCommands::CDialogCommands(CDialogHost& host) : m_host(host) {}

CDialogCommands::~CDialogCommands()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CDialogCommands::UpdateData(bool saveAndValidate)
{
    if (!saveAndValidate) {
        m_host.ShowControlValues({m_host.m_strSavePath, m_host.m_strOpenPath,
                                  m_host.m_bCompressed != 0, m_strStatus, m_host.m_bVerify != 0});
        return;
    }
    const DialogControlValues values = m_host.ReadControlValues();
    m_strStatus = values.status;
    // The edits are disabled while a job lives, so nothing is lost by
    // leaving the inputs that its worker reads as they are.
    if (m_jobAlive)
        return;
    m_host.m_strSavePath = values.savePath;
    m_host.m_strOpenPath = values.openPath;
    m_host.m_bCompressed = values.compressed ? 1 : 0;
    m_host.m_bVerify = values.verifyAfterWrite ? 1 : 0;
}

void CDialogCommands::SetStatusText(const std::string& text)
{
    m_strStatus = text;
    UpdateData(false);
}

void CDialogCommands::SetBrowseControlsEnabled(bool on)
{
    for (int id : {kIdOpenPath, kIdSavePath, kIdBrowseOpen, kIdBrowseSave})
        m_host.EnableControl(id, on);
}

// Runs the file dialog with the Browse controls disabled.  A cancelled
// dialog gives an empty path, which clears the earlier choice; a bare name
// takes the extension of the filter the person chose.
FileChoice CDialogCommands::AskForPath(FileChoicePurpose purpose)
{
    const char* filter = purpose == FileChoicePurpose::NewImage ? kSaveFilter : kOpenFilter;
    SetBrowseControlsEnabled(false);
    FileChoice choice = m_host.RunFileDialog({purpose, filter, "img"});
    std::string extension = FilterExtension(filter, choice.filterIndex);
    if (extension.empty())
        extension = "img";
    choice.path = WithExtensionIfBare(choice.path, extension);
    return choice;
}

void CDialogCommands::OnBrowseSave()
{
    const FileChoice choice = AskForPath(FileChoicePurpose::NewImage);
    m_host.m_strSavePath = choice.path;
    ApplySaveExtensionRule(m_host, m_host.m_strSavePath);
    UpdateData(false);
    SetBrowseControlsEnabled(true);
    // Disabling the pressed button sent the focus elsewhere; it goes back
    // where it was, as in a Windows dialog.
    m_host.FocusControl(kIdBrowseSave);
}

void CDialogCommands::OnBrowseOpen()
{
    const FileChoice choice = AskForPath(FileChoicePurpose::ExistingImage);
    m_host.m_strOpenPath = choice.path;
    UpdateData(false);
    SetBrowseControlsEnabled(true);
    m_host.FocusControl(kIdBrowseOpen);
}

// The box is disabled while a job lives, so a click always finds the
// dialog idle.
void CDialogCommands::OnVerifyAfterWriteClicked()
{
    UpdateData(true);
    m_host.RememberVerifyAfterWrite(m_host.m_bVerify != 0);
}

void CDialogCommands::OnStart()
{
    UpdateData(true);
    OnJobButton(JobKind::Read, m_host.m_strSavePath);
}

void CDialogCommands::OnWrite()
{
    OnJobButton(JobKind::Write, m_host.m_strOpenPath);
}

// An empty path only shows a message; while a job is alive (also after an
// earlier Cancel) a click asks it to stop and starts nothing; otherwise the
// click launches the kind's job, a write only once the person has said Yes.
void CDialogCommands::OnJobButton(JobKind kind, const std::string& path)
{
    if (path.empty()) {
        m_host.ShowMessage(kEmptyPathText, kEmptyPathCaption);
        return;
    }
    if (m_host.m_bRunning != 0 || m_jobAlive) {
        m_host.m_bRunning = 0;
        return;
    }
    if (kind == JobKind::Write && !ConfirmWrite())
        return;
    LaunchJob(kind);
}

// No answer but Yes writes.
bool CDialogCommands::ConfirmWrite()
{
    return m_host.AskYesNo(ConfirmWriteText(m_host.m_strOpenPath, DrivePath()),
                           kConfirmWriteCaption);
}

// Disables the kind's lock set (its own button stays usable as "Cancel"),
// makes its button busy and disables the verify box, which is the worker's
// input until it ends; raises the running flag and starts the worker.  A
// worker that cannot start restores the dialog at once.
void CDialogCommands::LaunchJob(JobKind kind)
{
    const int ownButton = kind == JobKind::Read ? kIdStart : kIdWrite;
    for (int id : LockSetOf(kind))
        if (id != ownButton)
            m_host.EnableControl(id, false);
    m_host.SetJobButton(kind, JobButtonState::Busy);
    m_host.EnableControl(kIdVerifyAfterWrite, false);
    m_host.m_bRunning = 1;
    m_jobAlive = true;
    try {
        m_worker = std::thread([this, kind] {
            if (kind == JobKind::Read)
                ReadDiskThreadProc(&m_host);
            else
                WriteDiskThreadProc(&m_host);
            m_host.PostToDialogThread([this, kind] { OnWorkerEnded(kind); });
        });
    } catch (const std::system_error&) {
        m_jobAlive = false;
        m_host.RestoreAfterJob(kind);
        m_host.EnableControl(kIdVerifyAfterWrite, true);
    }
}

// The keyboard goes back to the job's own button: the job may have
// disabled it on the way, which sent the focus on to whatever came next
// (Homepage, where Enter opens a web page).  On Write, Enter asks first.
void CDialogCommands::OnWorkerEnded(JobKind kind)
{
    m_worker.join();
    m_jobAlive = false;
    m_host.EnableControl(kIdVerifyAfterWrite, true);
    m_host.OnJobEnded();
    if (m_pendingClose) {
        const int result = *m_pendingClose;
        m_pendingClose.reset();
        m_host.EndDialog(result);
        return;
    }
    m_host.FocusControl(kind == JobKind::Read ? kIdStart : kIdWrite);
}

// "&Done" reads the controls back first, as a dialog's OK does.  Closing
// while a job runs asks the job to stop and closes once it has
// ended, so the dialog never goes away under its worker.
bool CDialogCommands::RequestClose(int result)
{
    if (result == kDialogAccepted)
        UpdateData(true);
    if (!m_jobAlive)
        return true;
    m_host.m_bRunning = 0;
    m_pendingClose = result;
    return false;
}
